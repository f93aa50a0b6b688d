// Engine.Input, Engine.EventSystem, Engine.Tween and Engine.Tweens, Engine.Selectable,
// Engine.Button, Engine.ScrollRect for scripts: build a button, listen to it, tween it, and
// drive the UI with injected input.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bindings/BindingList.h"
#include "engine/events/EventSystem.h"
#include "engine/events/GraphicRaycaster.h"
#include "engine/events/InputEvent.h"
#include "engine/object/RectTransform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "lua/Class.h"

namespace orvo::bindings {
namespace {

using engine::InputEvent;
using engine::Tween;
using engine::Vector2;
using lua::Class;
using TweenHandle = std::shared_ptr<Tween>;

// ---- Engine.Input ----
engine::Key KeyNamed(const std::string& name) {
  // KeyFromName reports a name it doesn't know by returning Key::Unknown. Turning that into an
  // exception here means a misspelt name fails in the script's own call, for posting and for the
  // GetKey queries alike, and Unknown is never posted or asked about.
  const engine::Key key = engine::KeyFromName(name);
  if (key == engine::Key::Unknown) throw std::invalid_argument("unknown key '" + name + "'");
  return key;
}

// The number is cast straight to the enum, so PointerButton must keep left, right and middle at 0,
// 1 and 2. The check comes first because the cast itself would accept a number that names no
// button, such as 3.
engine::PointerButton ButtonNumbered(int button) {
  if (button < 0 || button > 2)
    throw std::invalid_argument("a mouse button is 0 (left), 1 (right) or 2 (middle)");
  return static_cast<engine::PointerButton>(button);
}

// Shared by the pointer and touch functions; scroll and key events are filled in elsewhere because
// they carry other fields. The default pointerId of -1 stands for the mouse and is the same id
// that IsPointerOverGameObject asks about. The event goes to whichever EventSystem is current at
// the moment of the call.
void Post(InputEvent::Type type, Vector2 at, int pointerId = -1,
          engine::PointerButton button = engine::PointerButton::Left) {
  InputEvent e;
  e.type = type;
  e.origin = InputEvent::Origin::Script;
  e.position = at;
  e.pointerId = pointerId;
  e.button = button;
  engine::EventSystem::Current().Post(e);
}

void PointerDown(float x, float y) {
  Post(InputEvent::Type::PointerDown, {x, y});
}
// ButtonNumbered runs while the arguments are being evaluated, so a bad button number throws
// before anything is posted.
void PointerDownButton(float x, float y, int button) {
  Post(InputEvent::Type::PointerDown, {x, y}, -1, ButtonNumbered(button));
}
void PointerUp(float x, float y) {
  Post(InputEvent::Type::PointerUp, {x, y});
}
void PointerUpButton(float x, float y, int button) {
  Post(InputEvent::Type::PointerUp, {x, y}, -1, ButtonNumbered(button));
}
void PointerMove(float x, float y) {
  Post(InputEvent::Type::PointerMove, {x, y});
}
// The press and the release share one position, pointer id and button, with no move between them.
// Click(10, 20) posts PointerDown at (10, 20) and then PointerUp at (10, 20), both for pointer -1
// and the left button. The order matters: the release has to follow its press.
void Click(float x, float y) {
  PointerDown(x, y);
  PointerUp(x, y);
}
// Builds its own event because Post has no parameter for the scroll amount. x and y say where the
// pointer is, dx and dy how far to scroll.
void Scroll(float x, float y, float dx, float dy) {
  InputEvent e;
  e.type = InputEvent::Type::Scroll;
  e.position = {x, y};
  e.scroll = {dx, dy};
  engine::EventSystem::Current().Post(e);
}
// Touch ids start at 0, so a touch can never be mistaken for the mouse, whose id is -1.
// TouchDown(3, x, y) posts pointer 3, while TouchDown(-1, x, y) throws instead of acting as a
// mouse press.
int TouchId(int id) {
  if (id < 0 || id > 1000) throw std::invalid_argument("a touch id is 0..1000");
  return id;
}
// A script must use the same id for the down, move and up of one finger, since the id is all that
// links the three events. They carry the default left button.
void TouchDown(int id, float x, float y) {
  Post(InputEvent::Type::PointerDown, {x, y}, TouchId(id));
}
void TouchMove(int id, float x, float y) {
  Post(InputEvent::Type::PointerMove, {x, y}, TouchId(id));
}
void TouchUp(int id, float x, float y) {
  Post(InputEvent::Type::PointerUp, {x, y}, TouchId(id));
}
// The name is resolved before Post is reached, so an unknown key throws and leaves the event
// system untouched.
void PostKey(const std::string& name, InputEvent::Type type) {
  InputEvent e;
  e.type = type;
  e.key = KeyNamed(name);
  engine::EventSystem::Current().Post(e);
}
void KeyDown(const std::string& name) {
  PostKey(name, InputEvent::Type::KeyDown);
}
void KeyUp(const std::string& name) {
  PostKey(name, InputEvent::Type::KeyUp);
}
// An unknown name already throws in KeyDown, so a lone KeyUp is never posted. Both events are
// posted within this one call, the press first.
void KeyPress(const std::string& name) {
  KeyDown(name);
  KeyUp(name);
}
// Like the two queries after it, this throws on an unknown key name instead of answering false, so
// a typo can't pass for a key that isn't pressed.
bool GetKey(const std::string& name) {
  return engine::EventSystem::Current().Input().GetKey(KeyNamed(name));
}
bool GetKeyDown(const std::string& name) {
  return engine::EventSystem::Current().Input().GetKeyDown(KeyNamed(name));
}
bool GetKeyUp(const std::string& name) {
  return engine::EventSystem::Current().Input().GetKeyUp(KeyNamed(name));
}
Vector2 MousePosition() {
  return engine::EventSystem::Current().Input().MousePosition();
}
int TouchCount() {
  return engine::EventSystem::Current().Input().TouchCount();
}
// Asks about the mouse, pointer -1. For a finger, scripts use the overload with an id and pass the
// one given to TouchDown.
bool IsPointerOverGameObject() {
  return engine::EventSystem::Current().Input().IsPointerOverTarget(-1);
}
bool IsPointerOverGameObjectId(int id) {
  return engine::EventSystem::Current().Input().IsPointerOverTarget(id);
}

// ---- Engine.EventSystem ----
std::vector<engine::GameObject*> RaycastAll(Vector2 at) {
  std::vector<engine::RaycastResult> hits;
  engine::EventSystem::Current().RaycastAll(at, hits);
  std::vector<engine::GameObject*> objects;
  for (const auto& h : hits)
    objects.push_back(h.gameObject.Get());
  return objects;
}
engine::GameObject* Selected() {
  return engine::EventSystem::Current().CurrentSelected();
}
void SetSelected(engine::GameObject* object) {
  engine::EventSystem::Current().SetSelected(object);
}
float DragThreshold() {
  return engine::EventSystem::Current().Input().dragThreshold;
}
void SetDragThreshold(float pixels) {
  // Written as a negated comparison so that NaN is refused too: NaN >= 0 is false, whereas a test
  // for pixels < 0 would let it through. Zero is allowed.
  if (!(pixels >= 0)) throw std::invalid_argument("the drag threshold is 0 or more pixels");
  engine::EventSystem::Current().Input().dragThreshold = pixels;
}

// ---- Engine.Tween ----
TweenHandle Handle(const Tween& t) {
  // Copies the Tween into shared ownership, so the script's handle doesn't depend on the lifetime
  // of the reference or temporary passed in. The setters and the tween factories below all return
  // through here, which is what lets scripts chain calls such as SetEase(...).SetLoops(...).
  return std::make_shared<Tween>(t);
}
// Accepts 0 up to kEaseCount - 1, exactly the numbers BindTweens publishes in Engine.Ease. An ease
// added to the engine is covered by both as soon as kEaseCount grows.
engine::Ease EaseNumbered(int ease) {
  if (ease < 0 || ease >= engine::kEaseCount)
    throw std::invalid_argument("no ease numbered " + std::to_string(ease) + " (see Engine.Ease)");
  return static_cast<engine::Ease>(ease);
}
// A script callback as a tween callback: errors reach the tween system, which reports them.
std::function<void()> Calls(Callback<> callback) {
  // The result is a non-empty function even when the script passed no callback; the test inside
  // then makes the call do nothing. The callback is moved into the lambda, so the caller's copy
  // must not be used afterwards. Because std::function needs a copyable target, Callback has to
  // stay copyable.
  return [callback = std::move(callback)] {
    if (callback) callback();
  };
}
TweenHandle SetEase(Tween& t, int ease) {
  return Handle(t.SetEase(EaseNumbered(ease)));
}
// The count goes to the engine unchanged, so what a special value means is decided there. This
// form also leaves the loop type to the engine.
TweenHandle SetLoops(Tween& t, int count) {
  return Handle(t.SetLoops(count));
}
// The numbers are the constants of Engine.LoopType, and the cast relies on LoopType having Restart
// at 0 and Yoyo at 1. A type of 2 throws before the tween is touched.
TweenHandle SetLoopsType(Tween& t, int count, int type) {
  if (type != 0 && type != 1) throw std::invalid_argument("a loop type is 0 (Restart) or 1 (Yoyo)");
  return Handle(t.SetLoops(count, static_cast<engine::LoopType>(type)));
}
TweenHandle SetDelay(Tween& t, float seconds) {
  return Handle(t.SetDelay(seconds));
}
TweenHandle SetUnscaled(Tween& t, bool unscaled) {
  return Handle(t.SetUnscaled(unscaled));
}
TweenHandle SetAutoKill(Tween& t, bool autoKill) {
  return Handle(t.SetAutoKill(autoKill));
}
TweenHandle OnStart(Tween& t, Callback<> f) {
  return Handle(t.OnStart(Calls(std::move(f))));
}
TweenHandle OnUpdate(Tween& t, Callback<> f) {
  return Handle(t.OnUpdate(Calls(std::move(f))));
}
TweenHandle OnStepComplete(Tween& t, Callback<> f) {
  return Handle(t.OnStepComplete(Calls(std::move(f))));
}
TweenHandle OnComplete(Tween& t, Callback<> f) {
  return Handle(t.OnComplete(Calls(std::move(f))));
}
TweenHandle OnKill(Tween& t, Callback<> f) {
  return Handle(t.OnKill(Calls(std::move(f))));
}
// Kill() from a script is the same as Kill(false). Unlike the setters, this and the playback
// controls below return nothing, so they end a chain.
void Kill0(Tween& t) {
  t.Kill(false);
}
void Kill1(Tween& t, bool complete) {
  t.Kill(complete);
}
void Complete(Tween& t) {
  t.Complete();
}
void Pause(Tween& t) {
  t.Pause();
}
void Play(Tween& t) {
  t.Play();
}
void Restart(Tween& t) {
  t.Restart();
}
bool IsActive(Tween& t) {
  return t.IsActive();
}
bool IsPlaying(Tween& t) {
  return t.IsPlaying();
}
int CompletedLoops(Tween& t) {
  return t.CompletedLoops();
}

// ---- Engine.Tweens ----
engine::RectTransform& Rect(engine::RectTransform* r) {
  // The engine's tween functions take references, so a null pointer has to be stopped here, before
  // it is dereferenced. Plain and GraphicOf do the same for their types, each with a message
  // naming what was expected.
  if (r == nullptr) throw std::invalid_argument("tweening needs a RectTransform");
  return *r;
}
engine::Transform& Plain(engine::Transform* t) {
  if (t == nullptr) throw std::invalid_argument("tweening needs a Transform");
  return *t;
}
TweenHandle AnchoredX(engine::RectTransform* r, float to, float duration) {
  return Handle(engine::tweens::AnchoredX(Rect(r), to, duration));
}
TweenHandle AnchoredY(engine::RectTransform* r, float to, float duration) {
  return Handle(engine::tweens::AnchoredY(Rect(r), to, duration));
}
TweenHandle AnchoredXY(engine::RectTransform* r, Vector2 to, float duration) {
  return Handle(engine::tweens::AnchoredXY(Rect(r), to, duration));
}
TweenHandle LocalX(engine::Transform* t, float to, float duration) {
  return Handle(engine::tweens::LocalX(Plain(t), to, duration));
}
TweenHandle LocalY(engine::Transform* t, float to, float duration) {
  return Handle(engine::tweens::LocalY(Plain(t), to, duration));
}
TweenHandle LocalXY(engine::Transform* t, Vector2 to, float duration) {
  return Handle(engine::tweens::LocalXY(Plain(t), to, duration));
}
// Shares the script name Scale with VectorScale; the type of the second argument tells them apart.
// Scale(t, 2, 0.5) lands here, while a Vector3 in place of the 2 selects the other.
TweenHandle UniformScale(engine::Transform* t, float to, float duration) {
  return Handle(engine::tweens::UniformScale(Plain(t), to, duration));
}
TweenHandle VectorScale(engine::Transform* t, engine::Vector3 to, float duration) {
  return Handle(engine::tweens::Scale(Plain(t), to, duration));
}
engine::Graphic& GraphicOf(engine::Graphic* graphic) {
  if (graphic == nullptr) throw std::invalid_argument("tweening a colour needs a graphic");
  return *graphic;
}
TweenHandle ColorOf(engine::Graphic* graphic, engine::Color to, float duration) {
  return Handle(engine::tweens::ColorOf(GraphicOf(graphic), to, duration));
}
TweenHandle AlphaOf(engine::Graphic* graphic, float to, float duration) {
  return Handle(engine::tweens::AlphaOf(GraphicOf(graphic), to, duration));
}
// Tweens a bare number and hands each value to the script's function. The lambda owns the callback
// for as long as the engine keeps the lambda. With no callback the tween still runs, and its
// values are dropped. IntValue and VectorValue work the same way.
TweenHandle FloatValue(float from, float to, float duration, Callback<float> set) {
  return Handle(engine::tweens::Float(from, to, duration, [set = std::move(set)](float v) {
    if (set) set(v);
  }));
}
TweenHandle IntValue(int from, int to, float duration, Callback<int> set) {
  return Handle(engine::tweens::Int(from, to, duration, [set = std::move(set)](int v) {
    if (set) set(v);
  }));
}
TweenHandle VectorValue(Vector2 from, Vector2 to, float duration, Callback<Vector2> set) {
  return Handle(engine::tweens::Vector(from, to, duration, [set = std::move(set)](Vector2 v) {
    if (set) set(v);
  }));
}
// Returns the engine's count to the script. This form leaves the choice about completing to the
// engine, while the overload below lets the script make it.
int KillTweensOf(engine::Object* target) {
  return engine::TweenSystem::Current().KillTweensOf(target);
}
int KillTweensOfCompleting(engine::Object* target, bool complete) {
  return engine::TweenSystem::Current().KillTweensOf(target, complete);
}
void KillAll() {
  engine::TweenSystem::Current().KillAll();
}

// ---- Engine.Selectable, Engine.Button ----
bool Interactable(engine::Selectable& s) {
  return s.Interactable();
}
void SetInteractable(engine::Selectable& s, bool value) {
  s.SetInteractable(value);
}
int Transition(engine::Selectable& s) {
  return static_cast<int>(s.GetTransition());
}
// Checked before the cast for the same reason as the other numbered enums here: the engine should
// see only values it defines. The getter above returns the same numbers.
void SetTransition(engine::Selectable& s, int t) {
  if (t != 0 && t != 1) throw std::invalid_argument("a transition is 0 (None) or 1 (ColorTint)");
  s.SetTransition(static_cast<engine::Selectable::Transition>(t));
}
std::shared_ptr<engine::ColorBlock> Colors(engine::Selectable& s) {
  return std::make_shared<engine::ColorBlock>(s.Colors());
}
void SetColors(engine::Selectable& s, std::shared_ptr<engine::ColorBlock> colors) {
  // The pointer is dereferenced on the next line, so assigning an empty value must be refused
  // first.
  if (!colors) throw std::invalid_argument("colors needs an Engine.ColorBlock");
  s.SetColors(*colors);
}
engine::Graphic* TargetGraphic(engine::Selectable& s) {
  return s.TargetGraphic();
}
void SetTargetGraphic(engine::Selectable& s, engine::Graphic* graphic) {
  s.SetTargetGraphic(graphic);
}
int State(engine::Selectable& s) {
  return static_cast<int>(s.CurrentState());
}
// SetOwner has to come before the move, because f is handed over to the listener on the next line.
// The returned id is the only way for a script to remove this one listener later, so it must be
// kept if RemoveListener is to be used.
int AddListener(engine::Button& b, Callback<> f) {
  f.SetOwner(&b);
  return b.AddListener(Calls(std::move(f)));
}
bool RemoveListener(engine::Button& b, int id) {
  return b.RemoveListener(id);
}
void RemoveAllListeners(engine::Button& b) {
  b.RemoveAllListeners();
}
void Invoke(engine::Button& b) {
  b.Invoke();
}

// ---- Engine.ScrollRect ----
engine::RectTransform* Content(engine::ScrollRect& s) {
  return s.Content();
}
void SetContent(engine::ScrollRect& s, engine::RectTransform* r) {
  s.SetContent(r);
}
engine::RectTransform* Viewport(engine::ScrollRect& s) {
  return s.Viewport();
}
void SetViewport(engine::ScrollRect& s, engine::RectTransform* r) {
  s.SetViewport(r);
}
int MovementType(engine::ScrollRect& s) {
  return static_cast<int>(s.movementType);
}
// Keep the range, the message and the enum in step: 0, 1 and 2 are cast directly to MovementType.
// The field is public in the engine, so this setter is where a script's number gets checked.
void SetMovementType(engine::ScrollRect& s, int t) {
  if (t < 0 || t > 2)
    throw std::invalid_argument("a movement type is 0 (Unrestricted), 1 (Elastic) or 2 (Clamped)");
  s.movementType = static_cast<engine::ScrollRect::MovementType>(t);
}
Vector2 Velocity(engine::ScrollRect& s) {
  return s.Velocity();
}
void SetVelocity(engine::ScrollRect& s, Vector2 v) {
  s.SetVelocity(v);
}
Vector2 Normalized(engine::ScrollRect& s) {
  return s.NormalizedPosition();
}
void SetNormalized(engine::ScrollRect& s, Vector2 v) {
  s.SetNormalizedPosition(v);
}
float HorizontalNormalized(engine::ScrollRect& s) {
  return s.HorizontalNormalizedPosition();
}
void SetHorizontalNormalized(engine::ScrollRect& s, float v) {
  s.SetHorizontalNormalizedPosition(v);
}
float VerticalNormalized(engine::ScrollRect& s) {
  return s.VerticalNormalizedPosition();
}
void SetVerticalNormalized(engine::ScrollRect& s, float v) {
  s.SetVerticalNormalizedPosition(v);
}
void StopMovement(engine::ScrollRect& s) {
  s.StopMovement();
}
// Wraps the callback itself because Calls only suits callbacks without arguments. As with
// AddListener, the owner is set before f is moved away, and the returned id is what
// RemoveValueChangedListener expects.
int AddValueChanged(engine::ScrollRect& s, Callback<Vector2> f) {
  f.SetOwner(&s);
  return s.AddValueChangedListener([f = std::move(f)](Vector2 v) {
    if (f) f(v);
  });
}
bool RemoveValueChanged(engine::ScrollRect& s, int id) {
  return s.RemoveValueChangedListener(id);
}
void RemoveAllValueChanged(engine::ScrollRect& s) {
  s.RemoveAllValueChangedListeners();
}

// Empty types that are never instantiated. Class needs a type argument, and these script tables
// hold only static functions, static properties or constants with no engine object behind them, so
// each gets a distinct tag.
struct InputTag {};
struct EventSystemTag {};
struct TweensTag {};
struct EaseTag {};
struct LoopTypeTag {};

// Where two functions share a name, the overloads differ in argument count: PointerDown takes (x,
// y) or (x, y, button). KeyPress is published as Key. mousePosition and touchCount have a getter
// only.
void BindInput(lua::LuaState& state) {
  Class<InputTag>(state, "Engine.Input")
      .Static<&PointerDown, &PointerDownButton>("PointerDown")
      .Static<&PointerUp, &PointerUpButton>("PointerUp")
      .Static<&PointerMove>("PointerMove")
      .Static<&Click>("Click")
      .Static<&Scroll>("Scroll")
      .Static<&TouchDown>("TouchDown")
      .Static<&TouchMove>("TouchMove")
      .Static<&TouchUp>("TouchUp")
      .Static<&KeyDown>("KeyDown")
      .Static<&KeyUp>("KeyUp")
      .Static<&KeyPress>("Key")
      .Static<&GetKey>("GetKey")
      .Static<&GetKeyDown>("GetKeyDown")
      .Static<&GetKeyUp>("GetKeyUp")
      .Static<&IsPointerOverGameObject, &IsPointerOverGameObjectId>("IsPointerOverGameObject")
      .StaticProperty<&MousePosition>("mousePosition")
      .StaticProperty<&TouchCount>("touchCount");
  Class<EventSystemTag>(state, "Engine.EventSystem")
      .Static<&RaycastAll>("RaycastAll")
      .StaticProperty<&Selected, &SetSelected>("currentSelectedGameObject")
      .StaticProperty<&DragThreshold, &SetDragThreshold>("dragThreshold");
}

// The methods take Tween& while the factories return shared handles, so both sides must keep
// agreeing on Engine.Tween as the type scripts hold.
void BindTweens(lua::LuaState& state) {
  Class<Tween>(state, "Engine.Tween")
      .Method<&SetEase>("SetEase")
      .Method<&SetLoops, &SetLoopsType>("SetLoops")
      .Method<&SetDelay>("SetDelay")
      .Method<&SetUnscaled>("SetUnscaled")
      .Method<&SetAutoKill>("SetAutoKill")
      .Method<&OnStart>("OnStart")
      .Method<&OnUpdate>("OnUpdate")
      .Method<&OnStepComplete>("OnStepComplete")
      .Method<&OnComplete>("OnComplete")
      .Method<&OnKill>("OnKill")
      .Method<&Kill0, &Kill1>("Kill")
      .Method<&Complete>("Complete")
      .Method<&Pause>("Pause")
      .Method<&Play>("Play")
      .Method<&Restart>("Restart")
      .Method<&IsActive>("IsActive")
      .Method<&IsPlaying>("IsPlaying")
      .Property<&CompletedLoops>("completedLoops");
  Class<TweensTag>(state, "Engine.Tweens")
      .Static<&AnchoredX>("AnchoredX")
      .Static<&AnchoredY>("AnchoredY")
      .Static<&AnchoredXY>("AnchoredXY")
      .Static<&LocalX>("LocalX")
      .Static<&LocalY>("LocalY")
      .Static<&LocalXY>("LocalXY")
      .Static<&UniformScale, &VectorScale>("Scale")
      .Static<&ColorOf>("Color")
      .Static<&AlphaOf>("Alpha")
      .Static<&FloatValue>("Float")
      .Static<&IntValue>("Int")
      .Static<&VectorValue>("Vector2")
      .Static<&KillTweensOf, &KillTweensOfCompleting>("Kill")
      .Static<&KillAll>("KillAll");
  // Kept in a variable because the constants are added in a loop. Names come from the engine and
  // values are the enum's own numbers, so whatever a script reads from Engine.Ease passes the
  // check in EaseNumbered.
  Class<EaseTag> ease(state, "Engine.Ease");
  for (int i = 0; i < engine::kEaseCount; ++i)
    ease.Constant(engine::EaseName(static_cast<engine::Ease>(i)), i);
  // These two numbers are repeated in the check in SetLoopsType; change them together.
  Class<LoopTypeTag>(state, "Engine.LoopType").Constant("Restart", 0).Constant("Yoyo", 1);
}

// Base classes bound here come before the classes that name them: Raycaster before
// GraphicRaycaster, Selectable before Button.
void BindWidgets(lua::LuaState& state) {
  Class<engine::Raycaster>(state, "Engine.Raycaster").Base<engine::Behaviour>();
  Class<engine::GraphicRaycaster>(state, "Engine.GraphicRaycaster").Base<engine::Raycaster>();
  // The constructor lets scripts build a block from scratch, as an alternative to changing the
  // copy they get from a control's colors.
  Class<engine::ColorBlock>(state, "Engine.ColorBlock")
      .Constructor<>()
      .Field<&engine::ColorBlock::normalColor>("normalColor")
      .Field<&engine::ColorBlock::highlightedColor>("highlightedColor")
      .Field<&engine::ColorBlock::pressedColor>("pressedColor")
      .Field<&engine::ColorBlock::selectedColor>("selectedColor")
      .Field<&engine::ColorBlock::disabledColor>("disabledColor")
      .Field<&engine::ColorBlock::colorMultiplier>("colorMultiplier")
      .Field<&engine::ColorBlock::fadeDuration>("fadeDuration");
  // currentState has no setter, so scripts can read the state but not assign it.
  Class<engine::Selectable>(state, "Engine.Selectable")
      .Base<engine::Behaviour>()
      .Property<&Interactable, &SetInteractable>("interactable")
      .Property<&Transition, &SetTransition>("transition")
      .Property<&Colors, &SetColors>("colors")
      .Property<&TargetGraphic, &SetTargetGraphic>("targetGraphic")
      .Property<&State>("currentState");
  Class<engine::Button>(state, "Engine.Button")
      .Base<engine::Selectable>()
      .Method<&AddListener>("AddListener")
      .Method<&RemoveListener>("RemoveListener")
      .Method<&RemoveAllListeners>("RemoveAllListeners")
      .Method<&Invoke>("Invoke");
  // Plain settings are bound directly as fields and take what the script assigns. movementType is
  // a property instead so that its number is checked, and the remaining properties go through the
  // engine's own getters and setters.
  Class<engine::ScrollRect>(state, "Engine.ScrollRect")
      .Base<engine::Behaviour>()
      .Property<&Content, &SetContent>("content")
      .Property<&Viewport, &SetViewport>("viewport")
      .Field<&engine::ScrollRect::horizontal>("horizontal")
      .Field<&engine::ScrollRect::vertical>("vertical")
      .Property<&MovementType, &SetMovementType>("movementType")
      .Field<&engine::ScrollRect::elasticity>("elasticity")
      .Field<&engine::ScrollRect::inertia>("inertia")
      .Field<&engine::ScrollRect::decelerationRate>("decelerationRate")
      .Field<&engine::ScrollRect::scrollSensitivity>("scrollSensitivity")
      .Property<&Velocity, &SetVelocity>("velocity")
      .Property<&Normalized, &SetNormalized>("normalizedPosition")
      .Property<&HorizontalNormalized, &SetHorizontalNormalized>("horizontalNormalizedPosition")
      .Property<&VerticalNormalized, &SetVerticalNormalized>("verticalNormalizedPosition")
      .Method<&StopMovement>("StopMovement")
      .Method<&AddValueChanged>("AddValueChangedListener")
      .Method<&RemoveValueChanged>("RemoveValueChangedListener")
      .Method<&RemoveAllValueChanged>("RemoveAllValueChangedListeners");
}

}  // namespace

void BindUIEvents(lua::LuaState& state) {
  BindInput(state);
  BindTweens(state);
  BindWidgets(state);
}

}  // namespace orvo::bindings
