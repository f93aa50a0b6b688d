/*
 * Turns a screen size into a canvas scale factor, either fixed or from a reference resolution. The
 * setters check or clamp their input so that ComputeScaleFactor can divide and take logarithms
 * without checking again, and they bump the ChangeStamp. ComputeScaleFactor just returns the
 * number; the one write to the canvas here is the reset on disable.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/content/FieldReader.h"
#include "engine/object/ChangeStamp.h"
#include "engine/object/GameObject.h"
#include "engine/object/TypeRegistry.h"
#include "engine/ui/Canvas.h"

namespace engine {

void CanvasScaler::SetUiScaleMode(ScaleMode mode) {
  mode_ = mode;
  ChangeStamp::Bump();
}

void CanvasScaler::SetScaleFactor(float factor) {
  // Checked before the store, so a refused value leaves the old factor in place.
  if (!std::isfinite(factor) || factor <= 0)
    throw std::invalid_argument("a canvas scaler's scale factor must be a positive number");
  scaleFactor_ = factor;
  ChangeStamp::Bump();
}

void CanvasScaler::SetReferenceResolution(Vector2 resolution) {
  if (!(resolution.x > 0) || !(resolution.y > 0) || !std::isfinite(resolution.x) ||
      !std::isfinite(resolution.y)) {
    throw std::invalid_argument("a reference resolution needs a positive width and height");
  }
  reference_ = resolution;
  ChangeStamp::Bump();
}

void CanvasScaler::SetMatchWidthOrHeight(float match) {
  // A value that is not finite falls back to 0, which matches the width.
  match_ = std::isfinite(match) ? std::clamp(match, 0.0f, 1.0f) : 0.0f;
  ChangeStamp::Bump();
}

float CanvasScaler::ComputeScaleFactor(int width, int height) const {
  // A screen without area has no usable logarithm, so the fixed factor serves in both modes.
  if (mode_ == ScaleMode::ConstantPixelSize || width <= 0 || height <= 0) return scaleFactor_;
  const float logWidth = std::log2(static_cast<float>(width) / reference_.x);
  const float logHeight = std::log2(static_cast<float>(height) / reference_.y);
  // Blends the logarithms and raises 2 to the result. A 1440 × 1280 screen against 720 × 1280 has
  // logarithms 1 and 0: match 0 gives 2, match 0.5 about 1.41 and match 1 gives 1.
  return std::exp2(logWidth + (logHeight - logWidth) * match_);
}

void CanvasScaler::OnEnable() {
  ChangeStamp::Bump();
}
// Without its scaler a canvas is drawn at one pixel a unit again.
void CanvasScaler::OnDisable() {
  if (auto* canvas = GetGameObject()->GetComponent<Canvas>()) canvas->SetScaleFactor(1);
  ChangeStamp::Bump();
}

void CanvasScaler::DescribeFields(Fields<CanvasScaler>& f) {
  f.Add("uiScaleMode", &CanvasScaler::UiScaleMode, &CanvasScaler::SetUiScaleMode)
      .Add("scaleFactor", &CanvasScaler::ScaleFactor, &CanvasScaler::SetScaleFactor)
      .Add("referenceResolution", &CanvasScaler::ReferenceResolution,
           &CanvasScaler::SetReferenceResolution)
      .Add("matchWidthOrHeight", &CanvasScaler::MatchWidthOrHeight,
           &CanvasScaler::SetMatchWidthOrHeight);
}

}  // namespace engine
