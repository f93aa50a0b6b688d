/*
 * Keeps a moving window of cells over a long list by turning a scroll position into a range of
 * indexes. ResetCount starts the list: it pools the live cells, binds to the scroll rect, sizes
 * the content and fills the first window. Each scroll event then computes a new range, pools the
 * cells outside it and fills the gaps from that pool. Both paths meet in FillWindow, whose script
 * callback may itself call ResetCount, so the reload counter tells an outer fill that its range is
 * out of date.
 */
#include "ui/UIScrollView.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>

#include "core/Logger.h"
#include "engine/object/Fields.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "lua/ScriptError.h"
#include "ui/CellPool.h"

namespace Orvo {
namespace {

using engine::RectTransform;
using engine::Vector2;

float AxisOf(Vector2 v, int axis) {
  return axis == 0 ? v.x : v.y;
}

// Line and index arithmetic runs in double and lands in the 32-bit range: a zero cell length
// or a huge offset gives infinities, which must not reach an integer conversion.
int32_t ToIndex(double value) {
  // NaN, as from 0 / 0 with an empty viewport and a zero cell length, passes through clamp
  // unchanged, and converting it to an integer is undefined.
  if (std::isnan(value)) return 0;
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(value, lo, hi));
}

}  // namespace

void UIScrollView::DescribeFields(engine::Fields<UIScrollView>& fields) {
  fields.Add("scrollRect", &UIScrollView::scrollRect)
      .Add("originalItem", &UIScrollView::originalItem)
      .Add("contentPadding", &UIScrollView::contentPadding)
      .Add("cellSize", &UIScrollView::cellSize)
      .Add("cellSpace", &UIScrollView::cellSpace)
      .Add("constraint", &UIScrollView::constraint)
      .Add("initCount", &UIScrollView::initCount);
}

void UIScrollView::Awake() {
  if (scrollRect.IsNull()) scrollRect = GetGameObject()->GetComponent<engine::ScrollRect>();
  if (scrollRect.IsNull())
    Logger::LogError("UIScrollView '" + ObjectName() + "': no scroll rect to drive");
  Bind();
  if (RectTransform* item = originalItem.Get()) item->GetGameObject()->SetActive(false);
  m_contentOffset = {};
}

// Scripts that add the component set its fields after it woke, so every reload takes the
// scroll rect, the viewport and the cell length from the fields as they are now.
void UIScrollView::Bind() {
  engine::ScrollRect* rect = scrollRect.Get();
  // Reloads come here again and again; comparing with the rect already subscribed to keeps one
  // listener instead of adding one per reload.
  if (rect != subscribed_.Get()) {
    if (engine::ScrollRect* old = subscribed_.Get()) old->RemoveValueChangedListener(listenerId_);
    subscribed_ = rect;
    listenerId_ = 0;
    if (rect != nullptr)
      listenerId_ = rect->AddValueChangedListener([this](Vector2 v) { OnScrollValueChanged(v); });
  }
  if (rect == nullptr) return;
  m_content = rect->Content();
  m_rectTransform = rect->GetGameObject()->GetRectTransform();
  m_horizontal = rect->horizontal;
  if (RectTransform* view = m_rectTransform.Get())
    m_visibleViewLength = AxisOf(view->GetRect().Size(), Axis());
  // The distance from one line to the next: cells 100 long with a space of 10 give 110.
  m_cellLength = AxisOf(cellSize, Axis()) + AxisOf(cellSpace, Axis());
}

void UIScrollView::Start() {
  // A positive count that a script set before Start stands; initCount fills in only while the
  // count is still 0.
  if (m_curCnt == 0) ResetCount(initCount);
}

void UIScrollView::OnDestroy() {
  // The listener captures this object, so it must be gone before the object is.
  if (engine::ScrollRect* rect = subscribed_.Get()) rect->RemoveValueChangedListener(listenerId_);
  subscribed_ = nullptr;
  forLuaEvent = {};
}

void UIScrollView::RegisterEvent(Callback<int, engine::GameObject*> callback) {
  // Cells that are already live are not reported to the new callback; it hears of an index at the
  // next fill that assigns one.
  forLuaEvent = std::move(callback);
}

int32_t UIScrollView::CellsPerLine() {
  if (constraint >= 1) return constraint;
  // Scroll steps call this too, so the last bad value is remembered: 0, 0, -1 logs two lines, not
  // three. The result is used as a divisor and must stay at 1 or more.
  if (constraint != loggedConstraint_) {
    loggedConstraint_ = constraint;
    Logger::LogError("UIScrollView '" + ObjectName() + "': constraint " +
                     std::to_string(constraint) + " is below 1; laying out 1 cell per line");
  }
  return 1;
}

void UIScrollView::ResetCount(int32_t count) {
  if (count < 0)
    throw std::invalid_argument("UIScrollView.ResetCount: the count must be 0 or more, got " +
                                std::to_string(count));
  // Raised before anything changes, so a FillWindow further up the call stack sees that its run
  // has been replaced.
  ++reloads_;
  const uint64_t reload = reloads_;
  ReturnAllToPool();
  m_curCnt = 0;
  Bind();
  if (RectTransform* item = originalItem.Get(); item && item->GetGameObject()->ActiveSelf())
    item->GetGameObject()->SetActive(false);

  m_curCnt = count;
  const int32_t perLine = CellsPerLine();
  const double lines = std::ceil(static_cast<double>(count) / perLine);
  const float contentLength = static_cast<float>(m_cellLength * lines);
  if (RectTransform* content = m_content.Get()) {
    content->SetSizeWithCurrentAnchors(Axis(), contentLength);
    content->SetAnchoredPosition({0, 0});
  }
  m_contentOffset = {};
  int32_t made = count;
  // When everything fits, all the cells are made at once and scroll events are ignored. Equal
  // lengths take the other branch, with a scroll distance of 0.
  if (m_visibleViewLength > contentLength) {
    m_bVisibleViewLengthEnough = true;
  } else {
    m_bVisibleViewLengthEnough = false;
    m_totalDisToScroll = contentLength - m_visibleViewLength;
    // One line more than the viewport holds, since a partly scrolled view cuts through a line at
    // both ends. For 100 items, 3 per line, cell length 110 and a viewport of 400: 34 lines,
    // content 3740, 4 view lines, so min(100, 3 * 5) = 15 cells.
    const double viewLines = std::ceil(static_cast<double>(m_visibleViewLength) / m_cellLength);
    made = std::min(count, ToIndex(perLine * (viewLines + 1)));
  }
  m_startIndex = 0;
  // A count of 0 gives an end of -1, an empty range that FillWindow leaves at once.
  m_endIndex = made - 1;
  m_cellsFirst = 0;
  FillWindow(0, made - 1, perLine, reload);
}

void UIScrollView::ReturnAllToPool() {
  for (size_t i = 0; i < m_cells.Size(); ++i) {
    if (RectTransform* cell = m_cells[i].Get()) {
      // Hidden here, unlike in PoolOutside, because a shorter list may not take every cell back
      // and the rest would stay in view.
      cell->GetGameObject()->SetActive(false);
      m_reUseCellList.PushBack(m_cells[i]);
    }
  }
  m_cells.Clear();
  m_cellsFirst = 0;
}

void UIScrollView::OnScrollValueChanged(Vector2 v) {
  if (m_bVisibleViewLengthEnough) return;
  // The normalised y is 1 at the top and 0 at the bottom, so it is turned round to measure the
  // distance from the start.
  m_contentOffset = {v.x * m_totalDisToScroll, (1 - v.y) * m_totalDisToScroll};
  const double offset = AxisOf(m_contentOffset, Axis());
  const int32_t perLine = CellsPerLine();
  // With 3 per line, cell length 110 and a viewport of 400, offset 250 starts in line floor(2.27)
  // = 2 and ends at 650, in ceil(5.91) = 6 lines: indexes 6 to 17.
  const double firstLine = std::floor(offset / m_cellLength);
  double windowEnd = offset + m_visibleViewLength;
  if (RectTransform* content = m_content.Get())
    windowEnd = std::min(windowEnd, static_cast<double>(AxisOf(content->GetRect().Size(), Axis())));
  const double endLines = std::ceil(windowEnd / m_cellLength);
  // An offset before the start gives a negative line, and one near the end may count places the
  // last line lacks; both ends are cut to real indexes.
  m_startIndex = std::max(0, ToIndex(firstLine * perLine));
  m_endIndex = std::min(ToIndex(endLines * perLine - 1), m_curCnt - 1);
  // Pooling comes first so that the fill can reuse the cells just released.
  PoolOutside(m_startIndex, m_endIndex);
  FillWindow(m_startIndex, m_endIndex, perLine, reloads_);
}

void UIScrollView::PoolOutside(int32_t start, int32_t end) {
  // Going from live 0..14 to window 6..17 pops 0 to 5 here and leaves the run starting at 6;
  // nothing lies above 17, so the fill adds 15 to 17.
  while (!m_cells.Empty() && m_cellsFirst < start) {
    engine::Ref<RectTransform> cell = m_cells.PopFront();
    ++m_cellsFirst;
    if (!cell.IsNull()) m_reUseCellList.PushBack(cell);
  }
  if (m_cells.Empty()) return;
  const int64_t last = int64_t(m_cellsFirst) + int64_t(m_cells.Size()) - 1;
  // How many live cells lie past the end. The inner max stops the count at the whole run when the
  // window lies entirely before it.
  const size_t above = static_cast<size_t>(std::clamp<int64_t>(
      last - std::max<int64_t>(end, m_cellsFirst - 1), 0, static_cast<int64_t>(m_cells.Size())));
  for (size_t i = m_cells.Size() - above; i < m_cells.Size(); ++i) {
    if (!m_cells[i].IsNull()) m_reUseCellList.PushBack(m_cells[i]);
  }
  for (size_t i = 0; i < above; ++i)
    m_cells.PopBack();
}

bool UIScrollView::FillWindow(int32_t start, int32_t end, int32_t perLine, uint64_t reload) {
  if (start > end) return true;
  if (m_cells.Empty()) m_cellsFirst = start;
  // Indexes before the live run get empty slots first, so the ring stays one run.
  for (; m_cellsFirst > start; --m_cellsFirst)
    m_cells.PushFront({});
  for (int32_t index = start; index <= end; ++index) {
    const size_t slot = static_cast<size_t>(int64_t(index) - m_cellsFirst);
    // An index inside the run is skipped only if its cell still exists; an empty slot gets a new
    // one.
    if (slot < m_cells.Size() && !m_cells[slot].IsNull()) continue;
    RectTransform* cell = MakeLive(index, perLine);
    // The slot was worked out before the callback ran. After a reload the ring holds another run,
    // and storing the cell there would put it under the wrong index.
    if (reloads_ != reload) {
      // The script reloaded from its callback: this cell belongs to no run any more.
      if (cell != nullptr) {
        cell->GetGameObject()->SetActive(false);
        m_reUseCellList.PushBack(cell);
      }
      return false;
    }
    if (cell == nullptr) return true;
    if (slot < m_cells.Size()) {
      m_cells[slot] = cell;
    } else {
      m_cells.PushBack(cell);
    }
  }
  return true;
}

RectTransform* UIScrollView::TakeCell(int32_t index) {
  RectTransform* cell = TakeCellFrom(m_reUseCellList, originalItem.Get(), m_content.Get(),
                                     [index] { return "cell-" + std::to_string(index); });
  if (cell == nullptr)
    Logger::LogError("UIScrollView '" + ObjectName() + "': no template cell (originalItem)");
  return cell;
}

RectTransform* UIScrollView::MakeLive(int32_t index, int32_t perLine) {
  RectTransform* cell = TakeCell(index);
  if (cell == nullptr) return nullptr;
  // Anchors and pivot are set before Place, as the anchored position is measured from them; the
  // top-left corner makes x grow right and y fall downwards.
  cell->SetParent(m_content.Get(), true);
  cell->SetLocalPosition({0, 0, 0});
  cell->SetLocalScale({1, 1, 1});
  cell->SetAnchorMin({0, 1});
  cell->SetAnchorMax({0, 1});
  cell->SetPivot({0, 1});
  Place(*cell, index, perLine);
  engine::GameObject* object = cell->GetGameObject();
  object->SetActive(true);
  cell->SetAsLastSibling();
  // Runs last, so the script gets a placed, active cell. The ring does not hold that cell yet:
  // CellAt for this index still gives null during the callback.
  Notify(index, object);
  return cell;
}

void UIScrollView::Place(RectTransform& cell, int32_t index, int32_t perLine) const {
  const double line = index / perLine;
  const double place = index % perLine;
  double x, y;
  if (m_horizontal) {
    x = cellSpace.x + (cellSpace.x + cellSize.x) * line;
    y = cellSpace.y + (cellSpace.y + cellSize.y) * place;
  } else {
    y = cellSpace.y + (cellSpace.y + cellSize.y) * line;
    x = cellSpace.x + (cellSpace.x + cellSize.x) * place;
  }
  cell.SetAnchoredPosition({static_cast<float>(x), static_cast<float>(-std::fabs(y))});
}

// A failing callback must not leave a cell half-recycled: the error is logged (a script error
// as a script exception, so the message box may show it) and the list carries on. The text is
// made only on failure: recycling a cell allocates nothing.
void UIScrollView::Notify(int32_t index, engine::GameObject* cell) {
  if (!forLuaEvent) return;
  const auto where = [&] {
    return "UIScrollView '" + ObjectName() + "': the callback for index " + std::to_string(index) +
           " failed: ";
  };
  try {
    forLuaEvent(index, cell);
  } catch (const orvo::lua::ScriptError& e) {
    Logger::LogException(where() + e.Message() + "\n" + e.Traceback());
  } catch (const std::exception& e) {
    Logger::LogError(where() + e.what());
  }
}

RectTransform* UIScrollView::CellAt(int32_t index) const {
  // Widened to 64 bits so that an extreme index from a caller cannot overflow the subtraction.
  const int64_t slot = int64_t(index) - m_cellsFirst;
  if (slot < 0 || slot >= static_cast<int64_t>(m_cells.Size())) return nullptr;
  return m_cells[static_cast<size_t>(slot)].Get();
}

std::optional<std::string> UIScrollView::GetItem(int32_t index) const {
  const RectTransform* cell = CellAt(index);
  if (cell == nullptr) return std::nullopt;
  return cell->GetGameObject()->Name();
}

void UIScrollView::ResetSize(Vector2 size) {
  RectTransform* view = m_rectTransform.Get();
  if (view == nullptr) return;
  view->SetSizeWithCurrentAnchors(0, size.x);
  view->SetSizeWithCurrentAnchors(1, size.y);
  m_visibleViewLength = AxisOf(size, Axis());
}

}  // namespace Orvo
