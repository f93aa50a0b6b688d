#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/math/Vector2.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "lua/Callback.h"
#include "ui/CellRing.h"
#include "ui/IEventClear.h"
#include "ui/Padding.h"

namespace engine {
class GameObject;
class RectTransform;
class ScrollRect;
template <class T>
class Fields;
}  // namespace engine

namespace Orvo {

// Turns a scroll rect into a list or grid of any length that keeps only the visible cells
// alive. Cells are copies of one template cell, laid out from the content's top-left corner in
// lines along the scroll axis (x for a horizontal scroll rect, y otherwise), `constraint` cells
// per line, `cellSpace` before each cell. As the content scrolls, the cells whose indexes left
// the visible window go to a pool (they stay active where they are, out of view) and are reused
// for the indexes that entered it; the script's callback (index, cell) runs for every cell that
// receives an index, and only then. Cells are never destroyed here: the pool grows to the
// largest number of cells ever live at once.
//
// The live cells always cover one run of consecutive indexes, so they are kept as a ring with
// the run's first index: a scroll step costs the cells that changed, whatever the item count,
// and once the pool has grown it allocates nothing.
//
// A `constraint` below 1 counts as 1 (with one error line naming the object).
// Main thread only.
class UIScrollView : public engine::Behaviour, public IEventClear {
 public:
  // Authored (and script-visible) fields.
  engine::Ref<engine::ScrollRect> scrollRect;
  engine::Ref<engine::RectTransform> originalItem;
  Padding contentPadding;  // kept for scripts; the layout does not use it
  engine::Vector2 cellSize{1, 1};
  engine::Vector2 cellSpace{1, 1};
  int32_t constraint = 1;
  int32_t initCount = 10;

  void RegisterEvent(Callback<int, engine::GameObject*> callback);
  void RemoveEvent() { forLuaEvent = {}; }
  void Clear() override { forLuaEvent = {}; }
  // Shows `count` items from the first one: every live cell goes back to the pool (deactivated)
  // and the first lines are made again, the content at its start. Throws on a negative count.
  void ResetCount(int32_t count);
  // The name of the live cell showing `index`, or nullopt when that index is not live. Reused
  // cells keep their first names, so the name tells the cell, not the index.
  std::optional<std::string> GetItem(int32_t index) const;
  // Resizes the viewport; takes effect at the next ResetCount.
  void ResetSize(engine::Vector2 size);

  // State, for tests and tools.
  int32_t CurrentCount() const { return m_curCnt; }
  int32_t StartIndex() const { return m_startIndex; }
  int32_t EndIndex() const { return m_endIndex; }
  bool AllVisible() const { return m_bVisibleViewLengthEnough; }
  float TotalDistanceToScroll() const { return m_totalDisToScroll; }
  engine::Vector2 ContentOffset() const { return m_contentOffset; }
  size_t LiveCount() const { return m_cells.Size(); }
  size_t PoolSize() const { return m_reUseCellList.Size(); }
  // The live cell showing `index`, or null.
  engine::RectTransform* CellAt(int32_t index) const;
  // Recomputes the live window for a normalised scroll position (what the scroll rect's
  // value-changed event delivers; each axis 0 to 1).
  void OnScrollValueChanged(engine::Vector2 normalized);

  static void DescribeFields(engine::Fields<UIScrollView>& fields);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  // Cells per line: `constraint`, or 1 (logged once per bad value) when it is below 1.
  int32_t CellsPerLine();
  int Axis() const { return m_horizontal ? 0 : 1; }
  void ReturnAllToPool();
  // Takes a pooled cell or makes a new one, places it for `index`, activates it and calls the
  // script. Null when the template is gone.
  engine::RectTransform* MakeLive(int32_t index, int32_t perLine);
  engine::RectTransform* TakeCell(int32_t index);
  void Place(engine::RectTransform& cell, int32_t index, int32_t perLine) const;
  void Notify(int32_t index, engine::GameObject* cell);
  // Pools the live cells outside [start, end], in ascending index order.
  void PoolOutside(int32_t start, int32_t end);
  // Makes live every index of [start, end] that has no live cell, ascending; false when the
  // script reloaded the list meanwhile (reload: the reload count when the step began).
  bool FillWindow(int32_t start, int32_t end, int32_t perLine, uint64_t reload);
  // Takes the scroll rect, its content and viewport, the axis and the cell length from the
  // fields, (re)subscribing to the scroll rect's value changes.
  void Bind();

  engine::Ref<engine::RectTransform> m_rectTransform;
  engine::Ref<engine::RectTransform> m_content;
  bool m_horizontal = false;
  CellRing<engine::Ref<engine::RectTransform>> m_cells;  // index m_cellsFirst + i at i
  int32_t m_cellsFirst = 0;
  CellRing<engine::Ref<engine::RectTransform>> m_reUseCellList;
  engine::Vector2 m_contentOffset;
  float m_visibleViewLength = 0;
  float m_cellLength = 0;
  float m_totalDisToScroll = 0;
  bool m_bVisibleViewLengthEnough = false;
  int32_t m_startIndex = 0;
  int32_t m_endIndex = 0;
  int32_t m_curCnt = 0;
  Callback<int, engine::GameObject*> forLuaEvent;

  engine::Ref<engine::ScrollRect> subscribed_;
  int listenerId_ = 0;
  // Counts reloads, so that a scroll step notices a script that reloaded from its callback.
  uint64_t reloads_ = 0;
  int32_t loggedConstraint_ = 1;
};

}  // namespace Orvo
