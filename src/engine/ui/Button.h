#pragma once
#include <functional>

#include "engine/ui/ListenerList.h"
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
  int AddListener(Listener listener) { return onClick_.Add(std::move(listener)); }
  // False when no listener has the id.
  bool RemoveListener(int id) { return onClick_.Remove(id); }
  void RemoveAllListeners() { onClick_.Clear(); }
  int ListenerCount() const { return onClick_.Count(); }
  // Runs every listener (what a click does).
  void Invoke() { onClick_.Invoke(); }

  void OnPointerClick(PointerEventData& data) override;
  void OnSubmit(PointerEventData& data) override;

  static void DescribeFields(Fields<Button>& f);

 private:
  ListenerList<> onClick_{"button click listener"};
};

}  // namespace engine
