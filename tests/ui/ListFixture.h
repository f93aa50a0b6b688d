#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Logger.h"
#include "engine/console/Console.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/null/NullOutput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "support/TestPlayer.h"
#include "ui/ScrollTypes.h"

namespace orvo::test {

// A headless player on virtual time (a thirtieth of a second per frame) with an overlay canvas
// filling a 720 x 1280 screen, and helpers that build list objects the way a template does:
// inactive while their components and fields are set, then activated so that they wake.
class ListFixture {
 public:
  ListFixture() : player(1.0 / 30.0) {
    Orvo::RegisterScrollTypes();
    Orvo::Logger::LogLevel = 1;
    player->ScreenValues().width = 720;
    player->ScreenValues().height = 1280;
    render = std::make_unique<engine::RenderSystem>(player.Get(),
                                                    std::make_unique<engine::NullOutput>());
    canvas = engine::GameObject::Create("Canvas", engine::GameObject::TransformKind::Rect);
    canvas->AddComponent<engine::Canvas>();
  }
  ~ListFixture() { Orvo::Logger::LogLevel = 0; }

  // A rect object under `parent` (the canvas when null), anchored and pivoted at its parent's
  // top-left corner when topLeft is set, else centred.
  engine::GameObject* Rect(const std::string& name, engine::Vector2 size,
                           engine::GameObject* parent = nullptr, bool topLeft = false) {
    auto* o = engine::GameObject::Create(name, engine::GameObject::TransformKind::Rect);
    o->GetTransform()->SetParent((parent ? parent : canvas)->GetTransform(), false);
    engine::RectTransform* r = o->GetRectTransform();
    if (topLeft) {
      r->SetAnchorMin({0, 1});
      r->SetAnchorMax({0, 1});
      r->SetPivot({0, 1});
    }
    r->SetSizeDelta(size);
    return o;
  }

  // A scroll rect of `view` size with a top-left content, and a 100 x 100 template cell with an
  // image, all inactive: the caller adds the list component, sets its fields and activates.
  struct ListObjects {
    engine::GameObject* list = nullptr;
    engine::ScrollRect* scroll = nullptr;
    engine::RectTransform* content = nullptr;
    engine::RectTransform* item = nullptr;
  };
  template <class Scroll = engine::ScrollRect>
  ListObjects ScrollList(engine::Vector2 view, bool horizontal) {
    ListObjects l;
    l.list = Rect("List", view);
    l.list->SetActive(false);
    auto* scroll = l.list->AddComponent<Scroll>();
    scroll->horizontal = horizontal;
    scroll->vertical = !horizontal;
    scroll->movementType = engine::ScrollRect::MovementType::Unrestricted;
    l.scroll = scroll;
    l.content = Rect("Content", view, l.list, true)->GetRectTransform();
    scroll->SetContent(l.content);
    l.item = Rect("Item", {100, 100}, l.list)->GetRectTransform();
    l.item->GetGameObject()->AddComponent<engine::Image>();
    return l;
  }

  TestPlayer player;
  std::unique_ptr<engine::RenderSystem> render;
  engine::GameObject* canvas = nullptr;
};

}  // namespace orvo::test
