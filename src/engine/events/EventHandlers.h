#pragma once
#include <cstdint>

namespace engine {

struct PointerEventData;

// The kinds of event the event system delivers, each to components that implement its handler
// interface below.
enum class EventKind : uint8_t {
  PointerEnter,
  PointerExit,
  PointerDown,
  PointerUp,
  PointerClick,
  InitializePotentialDrag,
  BeginDrag,
  Drag,
  EndDrag,
  Drop,
  Scroll,
  Submit,
};

// Handler interfaces. A component (usually a Behaviour) implements the ones it wants; the event
// system calls them on the main thread while the component is active and enabled.
class PointerEnterHandler {
 public:
  virtual void OnPointerEnter(PointerEventData& data) = 0;

 protected:
  ~PointerEnterHandler() = default;
};
class PointerExitHandler {
 public:
  virtual void OnPointerExit(PointerEventData& data) = 0;

 protected:
  ~PointerExitHandler() = default;
};
class PointerDownHandler {
 public:
  virtual void OnPointerDown(PointerEventData& data) = 0;

 protected:
  ~PointerDownHandler() = default;
};
class PointerUpHandler {
 public:
  virtual void OnPointerUp(PointerEventData& data) = 0;

 protected:
  ~PointerUpHandler() = default;
};
class PointerClickHandler {
 public:
  virtual void OnPointerClick(PointerEventData& data) = 0;

 protected:
  ~PointerClickHandler() = default;
};
class InitializePotentialDragHandler {
 public:
  virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;

 protected:
  ~InitializePotentialDragHandler() = default;
};
class BeginDragHandler {
 public:
  virtual void OnBeginDrag(PointerEventData& data) = 0;

 protected:
  ~BeginDragHandler() = default;
};
class DragHandler {
 public:
  virtual void OnDrag(PointerEventData& data) = 0;

 protected:
  ~DragHandler() = default;
};
class EndDragHandler {
 public:
  virtual void OnEndDrag(PointerEventData& data) = 0;

 protected:
  ~EndDragHandler() = default;
};
class DropHandler {
 public:
  virtual void OnDrop(PointerEventData& data) = 0;

 protected:
  ~DropHandler() = default;
};
class ScrollHandler {
 public:
  virtual void OnScroll(PointerEventData& data) = 0;

 protected:
  ~ScrollHandler() = default;
};
// Submit (the confirm key, or a pass-through that presses a widget on purpose) carries the
// pointer data of the event that caused it, if any.
class SubmitHandler {
 public:
  virtual void OnSubmit(PointerEventData& data) = 0;

 protected:
  ~SubmitHandler() = default;
};

}  // namespace engine
