/*
 * Places cells by angle, turns them, and reports focus changes to a script callback. Awake builds
 * the slot angles, which ResetCount uses to fill `cells`; dragging, coasting and the settling
 * tween then all move the row through UpdateCellAngle. Each turn adds the same delta to every
 * cell, so their angle order holds. The callback can call ResetCount while a load or turn is
 * running, which is why loads are numbered and cell items are copied before notifying.
 */
#include "ui/CircleScroll.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "core/Logger.h"
#include "engine/events/PointerEventData.h"
#include "engine/object/Fields.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/player/Time.h"
#include "engine/tween/Tweens.h"
#include "lua/ScriptError.h"
#include "ui/CellPool.h"

namespace Orvo {
namespace {

using engine::RectTransform;

constexpr double kDegToRad = 0.017453292;
const std::string kRefresh = "refresh";
const std::string kFocus = "focus";
const std::string kUnfocus = "unfocus";

// NaN (a zero step) counts as 0.
float Clamp01(float v) {
  return v > 0 ? (v < 1 ? v : 1) : 0;
}

float Cos(float degrees) {
  return static_cast<float>(std::cos(degrees * kDegToRad));
}

// The shortest decimal form that reads back as the same value ("-120", "-127.5").
std::string Decimal(float value) {
  char text[32];
  // to_chars writes no terminator, so the returned end pointer bounds the string.
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

}  // namespace

void CircleScroll::DescribeFields(engine::Fields<CircleScroll>& fields) {
  fields.Add("editorMode", &CircleScroll::editorMode)
      .Add("originalItem", &CircleScroll::originalItem)
      .Add("m_content", &CircleScroll::m_content)
      .Add("radius", &CircleScroll::radius)
      .Add("stepAngle", &CircleScroll::stepAngle)
      .Add("circleSteps", &CircleScroll::circleSteps)
      .Add("scaleSteps", &CircleScroll::scaleSteps)
      .Add("centerPos", &CircleScroll::centerPos)
      .Add("m_scale", &CircleScroll::m_scale)
      .Add("threshold", &CircleScroll::threshold)
      .Add("backSpeed", &CircleScroll::backSpeed)
      .Add("deceleration", &CircleScroll::deceleration)
      .Add("del2delAngle", &CircleScroll::del2delAngle);
}

void CircleScroll::Awake() {
  const int steps = std::max(0, circleSteps);
  // With stepAngle 30 and circleSteps 3 the sorted slots are -180, -150, -120, -90, -60, -30 and
  // 0, so beginAngle is -180 and endAngle 0. A negative circleSteps counts as 0 and leaves just
  // the front slot.
  posAngles.assign(1, -90.0f);
  for (int i = 1; i <= steps; ++i) {
    posAngles.push_back(-90 - stepAngle * i);
    posAngles.push_back(-90 + stepAngle * i);
  }
  std::sort(posAngles.begin(), posAngles.end());
  beginAngle = -90 - stepAngle * steps;
  endAngle = -90 + stepAngle * steps;
  BindTemplate();
}

// A script that adds the component sets the template after it woke: the first load after a
// change of template takes the row's height from it and hides it.
void CircleScroll::BindTemplate() {
  RectTransform* item = originalItem.Get();
  // An unchanged template is not read again, so moving it later does not change the row's height.
  if (item == nullptr || item == boundTemplate_.Get()) return;
  boundTemplate_ = item;
  m_posY = item->AnchoredPosition().y;
  item->GetGameObject()->SetActive(false);
}

void CircleScroll::Start() {
  if (editorMode) ResetCount(SlotCount(), -1);
}

void CircleScroll::OnDestroy() {
  // The tween's callbacks capture this object, so the tween is stopped before the object goes.
  StopSettling();
  forLuaEvent = {};
}

void CircleScroll::RegisterEvent(Callback<int, std::string, engine::GameObject*> callback) {
  forLuaEvent = std::move(callback);
}

float CircleScroll::BeginStepDis() {
  // Zero means not computed yet; once positive, the spacing is kept even if radius changes. Radius
  // 100, beginAngle -180 and step 30 give |-100 + 86.6| = 13.4.
  if (_beginStepDis > 0) return _beginStepDis;
  _beginStepDis = std::fabs(radius * Cos(beginAngle) - radius * Cos(beginAngle + stepAngle));
  return _beginStepDis;
}

float CircleScroll::PositionX(float a) {
  // Left of the arc, k counts whole steps past its end and the clamped term adds the fraction.
  // With radius 100, beginAngle -180, step 30 and centre 0, angle -225 gives k = 1 and fraction
  // 0.5, so x = -100 - 1.5 * 13.4, about -120.1.
  if (stepAngle != 0 && a < beginAngle) {
    const float k = std::floor((beginAngle - a) / stepAngle);
    return centerPos.x + radius * Cos(beginAngle) -
           (Clamp01((beginAngle - stepAngle * k - a) / stepAngle) + k) * BeginStepDis();
  }
  // The right side can use the left end's spacing because the arc is symmetric about -90.
  if (stepAngle != 0 && a > endAngle) {
    const float k = std::floor((a - endAngle) / stepAngle);
    return centerPos.x + radius * Cos(endAngle) +
           (Clamp01((a - endAngle - stepAngle * k) / stepAngle) + k) * BeginStepDis();
  }
  return centerPos.x + radius * Cos(a);
}

float CircleScroll::ScaleOf(float a) const {
  if (a < beginAngle || a > endAngle) return m_scale;
  // With step 30, scaleSteps 1 and m_scale 0.85, angle -75 is 15 degrees from the front: t is 0.5
  // and the scale 0.925.
  const float t = Clamp01(FrontDistance(a) / (stepAngle * static_cast<float>(scaleSteps)));
  return 1 + (m_scale - 1) * t;
}

float CircleScroll::FrontDistance(float a) {
  // Between -180 and 0 this is the distance in degrees from -90; -120 and -60 both give 30.
  return std::fabs(std::fabs(a) - 90);
}

float CircleScroll::BaseAngle(int32_t index) const {
  // Items fill the arc's slots from the left, and later ones continue past its right end: with
  // seven slots ending at 0 and step 30, index 7 gets 0 + 30 * (7 - 7 + 1) = 30.
  if (index < SlotCount()) return posAngles[static_cast<size_t>(index)];
  return endAngle + stepAngle * static_cast<float>(index - SlotCount() + 1);
}

void CircleScroll::ReturnAllToPool() {
  for (CellItem& item : cells) {
    // Cells that no longer exist are dropped here instead of being pooled.
    if (RectTransform* cell = item.cell.Get()) {
      cell->GetGameObject()->SetActive(false);
      m_reUseCellList.PushBack(item.cell);
    }
  }
  cells.clear();
  m_curCnt = 0;
}

void CircleScroll::ResetCount(int32_t count, int32_t startFocus) {
  if (count < 0)
    throw std::invalid_argument("CircleScroll.ResetCount: the count must be 0 or more, got " +
                                std::to_string(count));
  if (count > kMaxCount)
    throw std::invalid_argument("CircleScroll.ResetCount: a carousel makes one cell per item, " +
                                std::to_string(count) + " is more than " +
                                std::to_string(kMaxCount) + " (use a UIScrollView)");
  // A settle aimed at a cell of the old load must not turn the new one.
  StopSettling();
  BindTemplate();
  // A nested ResetCount raises the member again, so MakeCell can tell from the local copy that
  // this load is out of date.
  ++reloads_;
  const uint64_t reload = reloads_;
  ReturnAllToPool();
  m_curCnt = count;
  const int32_t f = startFocus < count ? startFocus : 0;
  float offset = 0;
  // Turns the whole row so that item f starts at the front: a base angle of -180 gives offset 90,
  // and its neighbour at -150 lands on -60.
  if (f >= 0) offset = -90 - BaseAngle(f);
  cells.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    // After a nested reload `cells` belongs to the newer load, so this one leaves without touching
    // it.
    if (!MakeCell(i, offset, reload)) return;
  }
  // The nearest cell is drawn on top.
  std::stable_sort(cells.begin(), cells.end(), [](const CellItem& a, const CellItem& b) {
    return FrontDistance(a.angle) > FrontDistance(b.angle);
  });
  for (CellItem& item : cells) {
    if (RectTransform* cell = item.cell.Get()) cell->SetAsLastSibling();
  }
  // Restores angle order, since ChooseTarget treats the first and last cells as the ends of the
  // row.
  std::stable_sort(cells.begin(), cells.end(),
                   [](const CellItem& a, const CellItem& b) { return a.angle < b.angle; });
}

RectTransform* CircleScroll::TakeCell(float baseAngle) {
  // A pooled cell keeps its earlier name, so GetFoucsName need not match the item's present base
  // angle.
  RectTransform* cell = TakeCellFrom(m_reUseCellList, originalItem.Get(), m_content.Get(),
                                     [baseAngle] { return "cell-" + Decimal(baseAngle); });
  if (cell == nullptr)
    Logger::LogError("CircleScroll '" + ObjectName() + "': no template cell (originalItem)");
  return cell;
}

bool CircleScroll::MakeCell(int32_t index, float offset, uint64_t reload) {
  const float base = BaseAngle(index);
  RectTransform* cell = TakeCell(base);
  if (cell == nullptr) return false;
  CellItem item{base + offset, cell, index};
  cell->SetParent(m_content.Get(), true);
  cell->SetLocalPosition({0, 0, 0});
  // An anchored position is relative to anchors and pivot, so these are set before Apply writes
  // it.
  cell->SetAnchorMin({0, 1});
  cell->SetAnchorMax({0, 1});
  cell->SetPivot({0.5f, 0});
  Apply(item);
  engine::GameObject* object = cell->GetGameObject();
  object->SetActive(true);
  // The tolerance absorbs rounding in base plus offset.
  const bool front = std::fabs(item.angle + 90) < 0.1f;
  if (front) {
    // Set before the callbacks, so a script asking GetFocus during "refresh" already gets this
    // item.
    focusId = index;
    focuseItem = item;
  }
  Notify(index, kRefresh, object);
  if (front && reloads_ == reload) Notify(index, kFocus, object);
  if (reloads_ != reload) {
    // The script reloaded from its callback: this cell belongs to no load any more.
    object->SetActive(false);
    // The nested load could not pool this cell itself, because it was not in `cells` yet.
    m_reUseCellList.PushBack(cell);
    return false;
  }
  cells.push_back(item);
  return true;
}

void CircleScroll::Apply(CellItem& item) {
  RectTransform* cell = item.cell.Get();
  if (cell == nullptr) return;
  cell->SetAnchoredPosition({PositionX(item.angle), m_posY});
  const float s = ScaleOf(item.angle);
  cell->SetLocalScale({s, s, s});
}

void CircleScroll::UpdateCellAngle(float delta) {
  int nearest = -1;
  for (size_t i = 0; i < cells.size(); ++i) {
    CellItem& item = cells[i];
    item.angle += delta;
    Apply(item);
    // Cells off the arc still move but cannot take the focus.
    if (item.angle < beginAngle || item.angle > endAngle) continue;
    if (nearest < 0 || FrontDistance(item.angle) < FrontDistance(cells[nearest].angle))
      nearest = static_cast<int>(i);
  }
  // With no cell on the arc, the focus stays as it was.
  if (nearest < 0) return;
  const CellItem item = cells[static_cast<size_t>(nearest)];
  if (RectTransform* cell = item.cell.Get()) cell->SetAsLastSibling();
  RefreshFocus(item);
}

void CircleScroll::RefreshFocus(CellItem item) {
  if (item.id == focusId) return;
  if (focusId >= 0) {
    RectTransform* old = focuseItem.cell.Get();
    // Reported before focusId changes, so GetFocus still returns the old item during "unfocus".
    Notify(focusId, kUnfocus, old != nullptr ? old->GetGameObject() : nullptr);
  }
  focuseItem = item;
  focusId = item.id;
  RectTransform* cell = item.cell.Get();
  Notify(focusId, kFocus, cell != nullptr ? cell->GetGameObject() : nullptr);
}

void CircleScroll::OnDrag(engine::PointerEventData& data) {
  isDraging = true;
  isCheckFocus = false;
  StopSettling();
  const float dx = data.delta.x;
  const float dt = static_cast<float>(engine::Time::DeltaTime());
  // A paused frame (no time) gives no speed rather than an infinite one.
  velocity = dt > 0 ? dx / dt : 0;
  // A 20-pixel move in a 0.02 s frame with factor 5 turns the row by 20 * 5 * 0.02 = 2 degrees.
  UpdateCellAngle(dx * del2delAngle * dt);
  // Speed is stored as a magnitude with its direction in `sign`, so one threshold test in Update
  // serves both directions.
  if (velocity < 0) {
    velocity = -velocity;
    sign = -1;
  } else {
    sign = 1;
  }
}

void CircleScroll::OnEndDrag(engine::PointerEventData& /*data*/) {
  isDraging = false;
  // This only requests the settle; Update starts it once the speed is no longer above the
  // threshold.
  isCheckFocus = true;
}

void CircleScroll::Update() {
  // The flag starts out true, so nothing below runs until a first drag has ended.
  if (isDraging) return;
  const float dt = static_cast<float>(engine::Time::DeltaTime());
  if (velocity > threshold) {
    UpdateCellAngle(dt * del2delAngle * (velocity * dt * static_cast<float>(sign)));
    // The loss is per frame, whatever its duration. From 1000 with deceleration 0.25 the speed
    // goes 750, 562.5 and so on, and drops below a threshold of 100 after nine frames.
    velocity -= velocity * deceleration;
  } else if (isCheckFocus) {
    isCheckFocus = false;
    const int target = ChooseTarget();
    if (target >= 0) Settle(target);
  }
}

int CircleScroll::ChooseTarget() const {
  if (cells.empty()) return -1;
  // A row turned wholly past one end of the arc comes back to the cell closest to it: the first
  // when it lies to the right, the last when it lies to the left.
  if (cells.front().angle >= endAngle) return 0;
  if (cells.back().angle <= beginAngle) return static_cast<int>(cells.size()) - 1;
  int nearest = -1;
  for (size_t i = 0; i < cells.size(); ++i) {
    const float a = cells[i].angle;
    if (a < beginAngle || a > endAngle) continue;
    if (nearest < 0 || FrontDistance(a) < FrontDistance(cells[nearest].angle))
      nearest = static_cast<int>(i);
  }
  // Cells on both sides of the arc with none on it fall back to the first.
  return nearest < 0 ? 0 : nearest;
}

void CircleScroll::StopSettling() {
  if (tweener.IsActive()) tweener.Kill(false);
  tweener = {};
  isFocusing = false;
  focusingItem = -1;
}

void CircleScroll::Settle(int target) {
  StopSettling();
  isFocusing = true;
  focusingItem = target;
  focusItemCurAngle = cells[static_cast<size_t>(target)].angle;
  tweener = engine::tweens::Float(
      focusItemCurAngle, -90, backSpeed,
      [this](float v) {
        // StopSettling clears the target, and without one there is no cell to measure from.
        if (focusingItem < 0) return;
        // The delta comes from the target's present angle, so the target lands exactly on v and
        // the row follows: from -75 to v = -80 everything turns by -5.
        UpdateCellAngle(v - cells[static_cast<size_t>(focusingItem)].angle);
        focusItemCurAngle = v;
      },
      this);
  tweener.OnComplete([this] {
    // The settling state is cleared before RefreshFocus, because its callback may start a new
    // settle that a later reset would wipe out.
    const int done = focusingItem;
    tweener = {};
    isFocusing = false;
    focusingItem = -1;
    if (done >= 0 && static_cast<size_t>(done) < cells.size()) RefreshFocus(cells[done]);
  });
}

void CircleScroll::SetFocus(int32_t id) {
  if (id == focusId) return;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (cells[i].id == id) {
      Settle(static_cast<int>(i));
      return;
    }
  }
}

std::optional<std::string> CircleScroll::GetFoucsName() const {
  const RectTransform* cell = focuseItem.cell.Get();
  if (cell == nullptr) return std::nullopt;
  return cell->GetGameObject()->Name();
}

// A failing callback must not stop the carousel half-way through a load or a turn; a script
// error is logged as a script exception, so the message box may show it.
void CircleScroll::Notify(int32_t index, const std::string& command, engine::GameObject* cell) {
  if (!forLuaEvent) return;
  // The message prefix is built only when a call fails.
  const auto where = [&] {
    return "CircleScroll '" + ObjectName() + "': the callback for index " + std::to_string(index) +
           " (" + command + ") failed: ";
  };
  try {
    forLuaEvent(index, command, cell);
  } catch (const orvo::lua::ScriptError& e) {
    Logger::LogException(where() + e.Message() + "\n" + e.Traceback());
  } catch (const std::exception& e) {
    Logger::LogError(where() + e.what());
  }
}

}  // namespace Orvo
