#pragma once
#include <functional>
#include <vector>

#include "engine/events/InputEvent.h"
#include "engine/events/InputModule.h"
#include "engine/events/PointerEventData.h"
#include "engine/object/Ref.h"
#include "engine/player/Player.h"

namespace engine {

class Raycaster;

// The UI event system of one Player: the live raycasters, raycasting across all of them front
// to back, the selected object, and the input module fed by a queue of raw input events. Events
// posted during a frame are delivered, in order, in the next Input phase; sources (an input file)
// are asked for their events at the start of it. Main thread only.
class EventSystem {
 public:
  static constexpr FramePhase kPhase = FramePhase::Input;

  // The current Player's system, made on first use (throws std::logic_error without a Player);
  // Find gives null instead of making one.
  static EventSystem& Current();
  static EventSystem* Find();

  explicit EventSystem(Player& player);
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  // The Input phase: sources, then the queued events, then the hover of a still mouse.
  void Tick();

  void AddRaycaster(Raycaster& raycaster);
  void RemoveRaycaster(Raycaster& raycaster);
  // Every pointer target under the screen point across every live raycaster, front to back:
  // by the drawing order of their canvases, then by drawing order inside a canvas. `results` is
  // cleared first; nothing is allocated once it has grown to the number of hits.
  void RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& results);

  // Queues an event for the next Input phase. Device events also go to the recorder.
  void Post(const InputEvent& event);
  // Called at the start of every Input phase with the frame number (Time::FrameCount), to post
  // that frame's events (an input file being replayed).
  void SetSource(std::function<void(int64_t frame)> source) { source_ = std::move(source); }
  // Called with every device event and the frame it was delivered in (a recording).
  void SetRecorder(std::function<void(int64_t frame, const InputEvent&)> recorder) {
    recorder_ = std::move(recorder);
  }

  // Asked about every event before the input module; an event it returns true for is kept from
  // the module (the overlay takes the presses on its windows).
  void SetFilter(std::function<bool(const InputEvent&)> filter) { filter_ = std::move(filter); }

  InputModule& Input() { return input_; }
  const InputModule& Input() const { return input_; }

  GameObject* CurrentSelected() const { return selected_.Get(); }
  void SetSelected(GameObject* object) { selected_ = Ref<GameObject>(object); }

 private:
  Player& player_;
  InputModule input_;
  std::vector<Raycaster*> raycasters_;
  std::vector<InputEvent> queue_, delivering_;
  std::function<void(int64_t)> source_;
  std::function<void(int64_t, const InputEvent&)> recorder_;
  std::function<bool(const InputEvent&)> filter_;
  Ref<GameObject> selected_;
};

}  // namespace engine
