#pragma once
#include <memory>
#include <string>

#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/null/NullOutput.h"
#include "engine/ui/Canvas.h"
#include "support/TestPlayer.h"

namespace orvo::test {

// A Player with a screen of the given size, an overlay canvas filling it and a render system
// that draws off-screen on request (Capture).
class UIFixture {
 public:
  UIFixture(int width = 100, int height = 200) {
    player->ScreenValues().width = width;
    player->ScreenValues().height = height;
    render = std::make_unique<engine::RenderSystem>(player.Get(),
                                                    std::make_unique<engine::NullOutput>());
    canvasObject = engine::GameObject::Create("Canvas", engine::GameObject::TransformKind::Rect);
    canvas = canvasObject->AddComponent<engine::Canvas>();
  }

  // A UI object under `parent` (the canvas when null) at a rectangle of the parent given by
  // its centre and size in canvas units.
  engine::GameObject* Ui(const std::string& name, engine::Vector2 centre, engine::Vector2 size,
                         engine::GameObject* parent = nullptr) {
    engine::GameObject* o =
        engine::GameObject::Create(name, engine::GameObject::TransformKind::Rect);
    o->GetTransform()->SetParent((parent ? parent : canvasObject)->GetTransform(), false);
    engine::RectTransform* r = o->GetRectTransform();
    r->SetAnchoredPosition(centre);
    r->SetSizeDelta(size);
    return o;
  }

  TestPlayer player;
  std::unique_ptr<engine::RenderSystem> render;
  engine::GameObject* canvasObject = nullptr;
  engine::Canvas* canvas = nullptr;
};

}  // namespace orvo::test
