#pragma once
#include "engine/math/Vector2.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Fields.h"

namespace engine {

// Sets the scale factor of the canvas on its object. Constant pixel size: a fixed factor.
// Scale with screen size: the screen compared with a reference resolution, matching its width
// (match 0), its height (match 1) or a blend between them on a logarithmic scale, so that a
// screen twice as wide and half as tall keeps the factor 1 at match 0.5.
class CanvasScaler final : public Behaviour {
 public:
  enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

  ScaleMode UiScaleMode() const { return mode_; }
  void SetUiScaleMode(ScaleMode mode);
  // The factor of constant pixel size mode; positive.
  float ScaleFactor() const { return scaleFactor_; }
  void SetScaleFactor(float factor);
  Vector2 ReferenceResolution() const { return reference_; }
  // Both sides positive (std::invalid_argument otherwise).
  void SetReferenceResolution(Vector2 resolution);
  float MatchWidthOrHeight() const { return match_; }
  // Clamped into 0..1.
  void SetMatchWidthOrHeight(float match);
  float ReferencePixelsPerUnit() const { return referencePixelsPerUnit_; }

  // The canvas scale factor for a screen of width × height pixels.
  float ComputeScaleFactor(int width, int height) const;

  static void DescribeFields(Fields<CanvasScaler>& f);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  ScaleMode mode_ = ScaleMode::ConstantPixelSize;
  float scaleFactor_ = 1;
  Vector2 reference_{720, 1280};
  float match_ = 0;
  float referencePixelsPerUnit_ = 100;
};

}  // namespace engine
