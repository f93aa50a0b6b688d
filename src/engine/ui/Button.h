#pragma once
#include <functional>
#include <vector>

#include "engine/ui/Selectable.h"

namespace engine {

// A selectable that runs its click listeners when it is clicked with the primary button or
// submitted, while it is live and interactable. Listeners run in the order they were added; a
// listener may add or remove listeners (the change applies from the next click) and an
// exception that escapes one is reported, the others still run.
class Button : public Selectable, public PointerClickHandler, public SubmitHandler {
 public:
  using Listener = std::function<void()>;

  // Returns an id for RemoveListener.
  int AddListener(Listener listener);
  // False when no listener has the id.
  bool RemoveListener(int id);
  void RemoveAllListeners();
  int ListenerCount() const { return static_cast<int>(listeners_.size()); }
  // Runs every listener (what a click does).
  void Invoke();

  void OnPointerClick(PointerEventData& data) override;
  void OnSubmit(PointerEventData& data) override;

  static void RegisterType();

 private:
  struct Entry {
    int id;
    Listener listener;
  };
  std::vector<Entry> listeners_;
  int nextId_ = 1;
};

}  // namespace engine
