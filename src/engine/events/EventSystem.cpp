#include "engine/events/EventSystem.h"

#include <algorithm>

#include "engine/events/Raycaster.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/player/PlayerService.h"
#include "engine/player/Time.h"

namespace engine {

namespace {

int Depth(const Transform* t) {
  int depth = 0;
  for (; t != nullptr; t = t->Parent())
    ++depth;
  return depth;
}

// Whether `a` comes after `b` in hierarchy order (depth first, parents before children): under
// one root canvas, what comes later is drawn in front. Walks the two parent chains in place, so
// a pointer move allocates nothing.
bool DrawnAfter(const GameObject* a, const GameObject* b) {
  if (a == nullptr || b == nullptr) return a != nullptr;
  const Transform* x = a->GetTransform();
  const Transform* y = b->GetTransform();
  int dx = Depth(x);
  int dy = Depth(y);
  for (; dx > dy; --dx)
    x = x->Parent();
  if (x == y) return true;  // b is an ancestor of a
  for (; dy > dx; --dy)
    y = y->Parent();
  if (x == y) return false;  // a is an ancestor of b
  while (x->Parent() != y->Parent()) {
    x = x->Parent();
    y = y->Parent();
  }
  return x->GetSiblingIndex() > y->GetSiblingIndex();
}

}  // namespace

EventSystem& EventSystem::Current() {
  return PlayerService<EventSystem>::Get();
}

EventSystem* EventSystem::Find() {
  return PlayerService<EventSystem>::Find();
}

EventSystem::EventSystem(Player& player) : player_(player), input_(*this) {}

void EventSystem::AddRaycaster(Raycaster& raycaster) {
  if (std::find(raycasters_.begin(), raycasters_.end(), &raycaster) == raycasters_.end())
    raycasters_.push_back(&raycaster);
}

void EventSystem::RemoveRaycaster(Raycaster& raycaster) {
  std::erase(raycasters_, &raycaster);
}

void EventSystem::RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& results) {
  results.clear();
  for (Raycaster* raycaster : raycasters_) {
    if (raycaster->IsActiveAndEnabled()) raycaster->Raycast(screenPoint, results);
  }
  // Each raycaster gives its hits front to back already; std::sort keeps the work in place
  // (no buffer), and the keys are distinct within one canvas.
  std::sort(results.begin(), results.end(), [](const RaycastResult& a, const RaycastResult& b) {
    if (a.sortingRank != b.sortingRank) return a.sortingRank > b.sortingRank;
    // Depths count within one raycaster; nested raycasters of one root canvas (a window inside
    // a window) are ordered by where their targets sit in the hierarchy, which is the same
    // order the depths follow.
    if (a.module != b.module && a.gameObject.Get() != b.gameObject.Get())
      return DrawnAfter(a.gameObject.Get(), b.gameObject.Get());
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.distance < b.distance;
  });
}

void EventSystem::Post(const InputEvent& event) {
  queue_.push_back(event);
}

void EventSystem::Tick() {
  input_.BeginFrame();
  const int64_t frame = player_.TimeValues().frameCount;
  if (source_) source_(frame);
  // Handlers may post events of their own: those wait for the next frame.
  delivering_.swap(queue_);
  for (const InputEvent& event : delivering_) {
    if (event.origin == InputEvent::Origin::Device && recorder_) recorder_(frame, event);
    if (filter_ && filter_(event)) continue;
    input_.Handle(event);
  }
  delivering_.clear();
  input_.UpdateHover();
}

}  // namespace engine
