#pragma once
#include "engine/math/Vector2.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"

namespace engine {
class CanvasScaler;
}

namespace Orvo {

// Fits the UI canvas to the screen once, when it is created: a screen as tall as the reference
// resolution's aspect or taller matches the width (and raises the block height to the screen's
// height in design units), a wider one matches the height and leaves side margins. Then the
// letterbox bars below the active objects "FitCanvasV" and "FitCanvasH" follow: images named
// "Top"/"Bottom" show on tall screens, "Left"/"Right" on wide ones and take the margin as their
// width. Lives on the canvas that carries the scaler. Main thread only.
// The bars are fitted once more before the first frame, for bars placed after the canvas in
// the same scene.
class CanvasScalerMatch : public engine::Behaviour {
 public:
  // What a screen of width × height pixels gets against the reference resolution.
  struct Fit {
    float match = 0;        // the scaler's match: 0 width, 1 height
    bool vertical = false;  // as tall as the reference aspect or taller
    float blockHeight = 0;  // the new block height on a vertical screen (else unchanged)
    float margin = 0;       // each side bar's width in screen pixels on a wide screen
  };
  static Fit Compute(engine::Vector2 reference, int width, int height);

  // The scaler of the same object, looked up on first use and kept.
  engine::CanvasScaler* Scaler();
  // Applies the fitting for a screen of width × height pixels (what creation does with the
  // current screen).
  void Match(int width, int height);

 protected:
  void Awake() override;
  // The bars again: those that come later in the same scene did not exist at creation.
  void Start() override;

 private:
  engine::Ref<engine::CanvasScaler> canvasScaler_;
  Fit fit_;
  bool fitted_ = false;
};

}  // namespace Orvo
