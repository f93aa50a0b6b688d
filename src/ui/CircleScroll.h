#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/events/EventHandlers.h"
#include "engine/math/Vector2.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/tween/Tween.h"
#include "lua/Callback.h"
#include "ui/CellRing.h"
#include "ui/IEventClear.h"

namespace engine {
class GameObject;
class RectTransform;
template <class T>
class Fields;
}  // namespace engine

namespace Orvo {

// A horizontal carousel: one cell per item, laid out as if on a circle seen from the front.
// Angles are degrees; -90 is the front, smaller angles lie left of it. The slots of the arc are
// -90 and `circleSteps` slots of `stepAngle` on each side; cells beyond the arc continue on a
// straight line with the spacing of the arc's ends. The front cell is drawn on top at full size;
// the scale falls to `m_scale` over `scaleSteps` slots. A swipe turns the row, it coasts with
// decaying speed after release, then settles over `backSpeed` seconds so that one cell sits at
// the front. The script's callback gets (index, command, cell) with the commands "refresh" (fill
// the cell for this index), "focus" (the cell is now at the front) and "unfocus" (it left).
//
// A drag stops coasting and settling at once; focus changes are reported while dragging and
// coasting too, whenever the nearest cell on the arc changes. Main thread only.
class CircleScroll : public engine::Behaviour,
                     public engine::DragHandler,
                     public engine::EndDragHandler,
                     public IEventClear {
 public:
  struct CellItem {
    float angle = 0;
    engine::Ref<engine::RectTransform> cell;
    int32_t id = -1;
  };

  // Authored (and script-visible) fields. The arc is built from stepAngle and circleSteps when
  // the component wakes; later changes to them do not rebuild it.
  bool editorMode = false;  // before the first frame, show one cell per slot (a preview)
  engine::Ref<engine::RectTransform> originalItem;
  engine::Ref<engine::RectTransform> m_content;
  float radius = 1;
  float stepAngle = 30;
  int32_t circleSteps = 3;
  int32_t scaleSteps = 1;
  engine::Vector2 centerPos;  // only x is used
  float m_scale = 0.85f;
  float threshold = 100;       // pixels per second below which coasting stops
  float backSpeed = 0.15f;     // seconds of the settling animation
  float deceleration = 0.25f;  // fraction of the speed lost per coasting frame
  float del2delAngle = 5;      // degrees per pixel of swipe per second of frame time

  void RegisterEvent(Callback<int, std::string, engine::GameObject*> callback);
  void RemoveEvent() { forLuaEvent = {}; }
  void Clear() override { forLuaEvent = {}; }
  // Shows `count` items with item `startFocus` at the front (0 when startFocus >= count; the
  // unturned arc when it is negative). Every item has a cell of its own, so a count above
  // kMaxCount (or a negative one) throws instead of building millions of objects.
  static constexpr int32_t kMaxCount = 100000;
  void ResetCount(int32_t count, int32_t startFocus);
  // Settles on the cell of item `id`; nothing when it is already the focus or there is none.
  void SetFocus(int32_t id);
  int32_t GetFocus() const { return focusId; }
  std::optional<std::string> GetFoucsName() const;

  void OnDrag(engine::PointerEventData& data) override;
  void OnEndDrag(engine::PointerEventData& data) override;

  // The layout as functions of an angle.
  float PositionX(float angle);
  float ScaleOf(float angle) const;
  static float FrontDistance(float angle);

  // State, for tests and tools.
  const std::vector<CellItem>& Cells() const { return cells; }
  const std::vector<float>& SlotAngles() const { return posAngles; }
  size_t PoolSize() const { return m_reUseCellList.Size(); }
  bool IsSettling() const { return isFocusing; }
  float Velocity() const { return velocity; }

  static void DescribeFields(engine::Fields<CircleScroll>& fields);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void BindTemplate();
  float BeginStepDis();
  int SlotCount() const { return static_cast<int>(posAngles.size()); }
  float BaseAngle(int32_t index) const;
  void ReturnAllToPool();
  engine::RectTransform* TakeCell(float baseAngle);
  // Makes the cell of item `index`; false when the script reloaded from its callback.
  bool MakeCell(int32_t index, float offset, uint64_t reload);
  void Apply(CellItem& item);
  void UpdateCellAngle(float delta);
  void RefreshFocus(CellItem item);  // a copy: the script may reload meanwhile
  // The cell to settle on after coasting (an index into cells), -1 for none.
  int ChooseTarget() const;
  void Settle(int target);
  void StopSettling();
  void Notify(int32_t index, const std::string& command, engine::GameObject* cell);

  float velocity = 0;
  int32_t sign = 1;
  std::vector<float> posAngles;
  float m_posY = 0;
  std::vector<CellItem> cells;  // ascending angle order
  CellRing<engine::Ref<engine::RectTransform>> m_reUseCellList;
  float beginAngle = 0;
  float endAngle = 0;
  bool isDraging = true;
  bool isCheckFocus = false;
  bool isFocusing = false;
  int focusingItem = -1;  // index into cells of the settling target
  int32_t m_curCnt = 0;
  int32_t focusId = -1;
  CellItem focuseItem;
  Callback<int, std::string, engine::GameObject*> forLuaEvent;
  float _beginStepDis = 0;
  float focusItemCurAngle = 0;
  engine::Tween tweener;
  uint64_t reloads_ = 0;
  engine::Ref<engine::RectTransform> boundTemplate_;
};

}  // namespace Orvo
