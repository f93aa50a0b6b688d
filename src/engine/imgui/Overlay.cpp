/*
 * Runs an immediate-mode gui on top of the game. Input passes through Take, which claims events
 * over overlay windows and queues pointer events; the next Tick calls the gui functions, whose
 * Window and Button calls read that queue and append draw commands. The render system's overlay
 * callback later paints those commands. Hit tests use the windows of the last finished Tick, while
 * the current one collects its own in building_.
 */
#include "engine/imgui/Overlay.h"

#include <algorithm>
#include <cmath>

#include "engine/events/EventSystem.h"
#include "engine/imgui/OverlayWindow.h"
#include "engine/imgui/glyph/GlyphPainter.h"
#include "engine/imgui/null/NullPainter.h"
#include "engine/player/PlayerService.h"
#include "engine/render/RenderSystem.h"

namespace engine {
namespace {

// Rectangles that don't meet give a size of zero, not a negative one: x spans 0 to 10 and 20 to 30
// give x0 = 20, x1 = 10, width 0.
PixelRect Intersect(PixelRect a, PixelRect b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.width, b.x + b.width);
  const int y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Rounds outward so that partly covered pixels stay inside: x 10.4 with width 5.2 spans 10.4 to
// 15.6 and becomes x 10, width 6.
PixelRect Pixels(Rect r) {
  const int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
  const int x1 = static_cast<int>(std::ceil(r.x + r.width));
  const int y1 = static_cast<int>(std::ceil(r.y + r.height));
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

Overlay& Overlay::Current() {
  return PlayerService<Overlay>::Get();
}

Overlay* Overlay::Find() {
  return PlayerService<Overlay>::Find();
}

Overlay::Overlay(Player& player) : player_(player), painter_(std::make_unique<NullPainter>()) {
  EventSystem::Current().SetFilter([this](const InputEvent& event) { return Take(event); });
  Attach();
}

Overlay::~Overlay() {
  if (EventSystem* events = EventSystem::Find()) events->SetFilter(nullptr);
  // Clears the callback, which captures this overlay, only if the renderer it was given to is
  // still the current one.
  if (attached_ != nullptr && RenderSystem::Current() == attached_) attached_->SetOverlay(nullptr);
}

void Overlay::SetPainter(std::unique_ptr<OverlayPainter> painter) {
  painter_ = std::move(painter);
  painterChosen_ = true;
}

// Drawing needs a renderer; one made after the overlay is picked up by the next pass.
void Overlay::Attach() {
  RenderSystem* render = RenderSystem::Current();
  if (render == attached_ || render == nullptr) return;
  attached_ = render;
  if (!painterChosen_) painter_ = std::make_unique<GlyphPainter>();
  // The callback reads painter_ and commands_ when it runs, so a painter set later is used without
  // attaching again.
  render->SetOverlay([this](DrawList& list) { painter_->Paint(commands_, list); });
}

int Overlay::AddGui(Gui gui) {
  guis_.emplace_back(nextGui_, std::move(gui));
  return nextGui_++;
}

// Only empties the entry, because Tick may be walking guis_ by index; Tick erases it after the
// walk.
void Overlay::RemoveGui(int id) {
  for (auto& [guiId, gui] : guis_) {
    if (guiId == id) gui = nullptr;
  }
}

const Overlay::WindowState* Overlay::FindWindow(int id) const {
  for (const WindowState& w : windows_) {
    if (w.id == id) return &w;
  }
  return nullptr;
}

Vector2 Overlay::TopLeft(Vector2 position) const {
  return {position.x, static_cast<float>(player_.ScreenValues().height) - position.y};
}

// Later windows are drawn over earlier ones, so the search runs from the back to find the topmost.
const Overlay::WindowState* Overlay::WindowAt(Vector2 point) const {
  for (auto w = windows_.rbegin(); w != windows_.rend(); ++w) {
    if (w->rect.Contains(point)) return &*w;
  }
  return nullptr;
}

// A press inside a window captures its pointer until release, so its moves and its release are
// claimed even outside the window. A press that began elsewhere is not claimed when it ends over a
// window. Key events are never claimed.
bool Overlay::Take(const InputEvent& event) {
  using Type = InputEvent::Type;
  if (event.type == Type::KeyDown || event.type == Type::KeyUp) return false;
  const Vector2 point = TopLeft(event.position);
  auto captured = std::find_if(captured_.begin(), captured_.end(),
                               [&](const auto& c) { return c.first == event.pointerId; });
  // Only the mouse, with its negative ids, updates the position used for hover; touches leave it
  // alone.
  if (event.pointerId < 0) mouse_ = point;
  switch (event.type) {
    case Type::PointerDown: {
      const WindowState* window = WindowAt(point);
      if (window == nullptr) return false;
      if (captured == captured_.end()) captured_.emplace_back(event.pointerId, window->id);
      pointers_.push_back({Pointer::Type::Down, event.pointerId, point, window->id});
      return true;
    }
    case Type::PointerUp: {
      if (captured == captured_.end()) return false;
      pointers_.push_back({Pointer::Type::Up, event.pointerId, point, captured->second});
      captured_.erase(captured);
      return true;
    }
    case Type::PointerMove:
      pointers_.push_back({Pointer::Type::Move, event.pointerId, point, -1});
      return captured != captured_.end();
    case Type::Scroll:
      return WindowAt(point) != nullptr;
    default:
      return false;
  }
}

void Overlay::Tick() {
  Attach();
  building_.clear();
  commands_.clear();
  // A gui function may add or remove others: walk by index, and drop removed ones afterwards.
  for (size_t i = 0; i < guis_.size(); ++i) {
    // Calls a copy, since the function may remove itself or add others and make guis_ reallocate.
    // The size is read again each step, so one added here still runs in this Tick.
    if (Gui gui = guis_[i].second) gui(*this);
  }
  std::erase_if(guis_, [](const auto& g) { return !g.second; });
  // The swap must come after the gui functions, which hit-test against the previous windows, and
  // before the clean-up below, which looks for ids in the new ones.
  windows_.swap(building_);
  pointers_.clear();
  // A window that is gone releases its pointers and its armed button.
  std::erase_if(captured_, [this](const auto& c) { return FindWindow(c.second) == nullptr; });
  if (armed_ && FindWindow(armed_->window) == nullptr) armed_.reset();
}

void Overlay::Window(int id, Rect rect, std::string_view caption,
                     const std::function<void(OverlayWindow&)>& contents) {
  const ScreenState& screen = player_.ScreenValues();
  // Fill and Text stamp clip_ on every command, so it has to be set before anything of this window
  // is drawn.
  clip_ = Intersect(Pixels(rect), {0, 0, screen.width, screen.height});
  building_.push_back({id, rect, std::string(caption)});
  Fill(rect, style_.window);
  const Rect bar{rect.x, rect.y, rect.width, std::min(style_.captionHeight, rect.height)};
  Fill(bar, style_.caption);
  Text(bar, caption, style_.captionTextSize, OverlayCommand::Align::Center);
  OverlayWindow window(*this, id, rect);
  if (contents) contents(window);
}

// A click needs a press and a release of the same pointer inside the rectangle; releasing outside
// only disarms. Queued events are replayed in order, so a press and release within one Tick still
// click: for a button at {10, 10, 100, 30}, Down at (20, 20) arms it and Up at (25, 22) returns
// true. Matching p.window keeps a button covered by another window from taking the press.
bool Overlay::Button(int window, int control, Rect rect, std::string_view text) {
  bool clicked = false;
  const auto mine = [&](const Pointer& p) {
    return armed_ && armed_->window == window && armed_->control == control &&
           armed_->pointer == p.id;
  };
  for (const Pointer& p : pointers_) {
    if (p.type == Pointer::Type::Down && p.window == window && rect.Contains(p.position)) {
      armed_ = Armed{window, control, p.id};
    } else if (p.type == Pointer::Type::Up && mine(p)) {
      clicked = clicked || rect.Contains(p.position);
      armed_.reset();
    }
  }
  const bool pressed = armed_ && armed_->window == window && armed_->control == control;
  const WindowState* top = mouse_ ? WindowAt(*mouse_) : nullptr;
  // A window in its first Tick is not in windows_ yet, so finding no window under the mouse still
  // allows hover.
  const bool hover = mouse_ && rect.Contains(*mouse_) && (top == nullptr || top->id == window);
  Fill(rect, pressed ? style_.buttonPressed : hover ? style_.buttonHover : style_.button);
  Text(rect, text, style_.textSize, OverlayCommand::Align::Center);
  return clicked;
}

void Overlay::Fill(Rect rect, Color color) {
  OverlayCommand& c = commands_.emplace_back();
  c.kind = OverlayCommand::Kind::Fill;
  c.rect = rect;
  c.color = color;
  c.clip = clip_;
}

void Overlay::Text(Rect rect, std::string_view text, float size, OverlayCommand::Align align) {
  if (text.empty()) return;
  OverlayCommand& c = commands_.emplace_back();
  c.kind = OverlayCommand::Kind::Text;
  c.rect = rect;
  c.color = style_.text;
  c.clip = clip_;
  c.text = std::string(text);
  c.size = size;
  c.align = align;
}

}  // namespace engine
