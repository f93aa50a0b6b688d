/*
 * Gives event tests a small scene, a way to post pointer input and a text trace of what the
 * handlers received. A test adds images, posts events to the current EventSystem, runs Frame so
 * that they are dispatched, and then compares the trace. Recorders placed by AddImage all append
 * to the fixture's one trace, so it shows the order of events across objects.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/events/EventHandlers.h"
#include "engine/events/EventSystem.h"
#include "engine/events/GraphicRaycaster.h"
#include "engine/events/PointerEventData.h"
#include "engine/math/Rect.h"
#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "support/TestPlayer.h"

namespace orvo::test {

// Writes every event it receives as "<object>:<Kind>" into a shared trace.
class EventRecorder : public engine::Behaviour,
                      public engine::PointerEnterHandler,
                      public engine::PointerExitHandler,
                      public engine::PointerDownHandler,
                      public engine::PointerUpHandler,
                      public engine::PointerClickHandler {
 public:
  // Not owned. While it is null the recorder writes nothing but still counts clicks.
  std::vector<std::string>* trace = nullptr;
  int clicks = 0;
  // Taken from the latest click: 1 for a single click, 2 for the second of a double click.
  int lastClickCount = 0;
  void OnPointerEnter(engine::PointerEventData&) override { Add("Enter"); }
  void OnPointerExit(engine::PointerEventData&) override { Add("Exit"); }
  void OnPointerDown(engine::PointerEventData&) override { Add("Down"); }
  void OnPointerUp(engine::PointerEventData&) override { Add("Up"); }
  void OnPointerClick(engine::PointerEventData& data) override {
    ++clicks;
    lastClickCount = data.clickCount;
    Add("Click");
  }

 protected:
  // Protected so that derived recorders add their own kinds in the same form, such as
  // "D:BeginDrag".
  void Add(const std::string& what) {
    if (trace != nullptr) trace->push_back(ObjectName() + ":" + what);
  }
};

// A headless player on virtual time with an overlay canvas that fills a 720 x 1280 screen, one
// canvas unit per pixel, and helpers to place images by their screen rectangle and to post input.
class EventFixture {
 public:
  // The step is the virtual time of one frame in seconds, so Frame(4) advances 0.4 s by default.
  explicit EventFixture(double step = 0.1) : player(step) {
    player->ScreenValues().width = 720;
    player->ScreenValues().height = 1280;
    canvas = NewCanvas("Canvas", 0);
  }

  engine::Canvas* NewCanvas(const std::string& name, int sortingOrder) {
    auto* object = engine::GameObject::Create(name, engine::GameObject::TransformKind::Rect);
    auto* c = object->AddComponent<engine::Canvas>();
    c->SetSortingOrder(sortingOrder);
    // Without an enabled raycaster the images of this canvas receive no pointer input.
    object->AddComponent<engine::GraphicRaycaster>();
    return c;
  }

  // An image covering the screen rectangle (pixels, origin bottom-left) with a recorder.
  engine::Image* AddImage(const std::string& name, engine::Rect screen,
                          engine::Transform* parent = nullptr) {
    auto* object = engine::GameObject::Create(name, engine::GameObject::TransformKind::Rect);
    auto* rect = object->GetRectTransform();
    // Parent first, placement second: PlaceAt sets the final position, which a later change of
    // parent could shift.
    rect->SetParent(parent != nullptr ? parent : canvas->GetTransform(), false);
    PlaceAt(*rect, screen);
    auto* image = object->AddComponent<engine::Image>();
    object->AddComponent<EventRecorder>()->trace = &trace;
    return image;
  }

  // Places a rect transform by its screen rectangle, whatever its parent's placement.
  static void PlaceAt(engine::RectTransform& rect, engine::Rect screen) {
    // With both anchors on one point the size delta is the full size, and with the pivot at the
    // bottom-left corner the position is that corner. {200, 200, 200, 200} therefore covers 200 to
    // 400 on both axes.
    rect.SetAnchorMin({0.5f, 0.5f});
    rect.SetAnchorMax({0.5f, 0.5f});
    rect.SetPivot({0, 0});
    rect.SetSizeDelta({screen.width, screen.height});
    rect.SetPosition({screen.x, screen.y, 0});
  }

  // The default id -1 is the mouse; tests use ids from 0 for fingers. The event waits for the next
  // Frame.
  void Post(engine::InputEvent::Type type, engine::Vector2 at, int id = -1) {
    engine::InputEvent e;
    e.type = type;
    e.position = at;
    e.pointerId = id;
    engine::EventSystem::Current().Post(e);
  }
  void Down(engine::Vector2 at, int id = -1) {
    Post(engine::InputEvent::Type::PointerDown, at, id);
  }
  void Up(engine::Vector2 at, int id = -1) { Post(engine::InputEvent::Type::PointerUp, at, id); }
  void Move(engine::Vector2 at, int id = -1) {
    Post(engine::InputEvent::Type::PointerMove, at, id);
  }
  // Press and release are both posted before a frame runs, so one frame handles the two in order.
  void Click(engine::Vector2 at) {
    Down(at);
    Up(at);
  }
  void Frame(int count = 1) { player.Frames(count); }

  TestPlayer player;
  engine::Canvas* canvas = nullptr;
  std::vector<std::string> trace;
};

}  // namespace orvo::test
