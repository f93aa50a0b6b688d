#pragma once
// A headless game on virtual time (a tenth of a second a frame) with the framework's types
// registered, the standard UIRoot of the built-in launch scene and the UI manager, and windows
// made in code the way a template would make them.
#include <string>
#include <vector>

#include "core/DefaultScenes.h"
#include "core/Logger.h"
#include "engine/console/Console.h"
#include "engine/events/GraphicRaycaster.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/scene/SceneSystem.h"
#include "engine/ui/Canvas.h"
#include "support/TestPlayer.h"
#include "ui/IEventClear.h"
#include "ui/StandardUIRoot.h"
#include "ui/UIBind.h"
#include "ui/UILayer.h"
#include "ui/UIManager.h"

namespace orvo::test {

class WindowFixture {
 public:
  explicit WindowFixture(bool withRoot = true) : player(0.1) {
    Orvo::RegisterFrameworkTypes();
    Orvo::Logger::LogLevel = 1;
    if (withRoot) {
      engine::SceneDescription scene;
      scene.name = "LaunchScene";
      scene.roots.push_back(Orvo::StandardUIRoot());
      player->Scenes().LoadDescriptionNow(scene);
    }
  }

  ~WindowFixture() { Orvo::Logger::LogLevel = 0; }

  Orvo::UIManager& Manager() { return *Orvo::UIManager::Instance(); }
  Orvo::UIRoot& Root() { return *Manager().UIRoot(); }

  // A window root: rect transform, canvas, raycaster, UIBind and UILayer with the given kinds.
  Orvo::UILayer* Window(const std::string& name, int32_t blockType = 0,
                        Orvo::UILayer::LayerTween open = Orvo::UILayer::LayerTween::NONE,
                        Orvo::UILayer::LayerTween close = Orvo::UILayer::LayerTween::NONE) {
    auto* object = engine::GameObject::Create(name, engine::GameObject::TransformKind::Rect);
    object->GetRectTransform()->SetSizeDelta({600, 800});
    object->AddComponent<engine::Canvas>();
    object->AddComponent<engine::GraphicRaycaster>();
    object->AddComponent<Orvo::UIBind>();
    auto* layer = object->AddComponent<Orvo::UILayer>();
    layer->blockType = blockType;
    layer->layerTween = open;
    layer->closeTween = close;
    return layer;
  }

  // The engine console's ordinary and error lines so far.
  std::vector<std::string> Lines() const { return console.Messages(); }

  engine::ConsoleCapture console;
  TestPlayer player;
};

// Notes each Clear in a shared trace: shows when the clear pass reaches a window.
class ClearProbe : public engine::Behaviour, public Orvo::IEventClear {
 public:
  std::vector<std::string>* trace = nullptr;
  void Clear() override {
    if (trace != nullptr) trace->push_back("clear " + ObjectName());
  }
};

}  // namespace orvo::test
