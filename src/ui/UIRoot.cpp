#include "ui/UIRoot.h"

namespace Orvo {

// Sibling indices clamp to the number of siblings: Normal goes right after what is authored
// first (a background), then Top and Toast each become the last.
void UIRoot::Awake() {
  if (engine::RectTransform* set = normalSet.Get()) set->SetSiblingIndex(1);
  if (engine::RectTransform* set = topSet.Get()) set->SetSiblingIndex(1001);
  if (engine::RectTransform* set = toastSet.Get()) set->SetSiblingIndex(2001);
}

void UIRoot::DescribeFields(engine::Fields<UIRoot>& fields) {
  fields.Add("canvas", &UIRoot::canvas)
      .Add("fitCanvas", &UIRoot::fitCanvas)
      .Add("normalSet", &UIRoot::normalSet)
      .Add("topSet", &UIRoot::topSet)
      .Add("toastSet", &UIRoot::toastSet)
      .Add("cacheSet", &UIRoot::cacheSet);
}

}  // namespace Orvo
