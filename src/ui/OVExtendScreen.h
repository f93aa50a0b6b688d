#pragma once
#include "engine/object/Behaviour.h"
#include "engine/object/Fields.h"

namespace Orvo {

// Fits one UI element to a screen taller than its design aspect, once, when the component is
// created (nothing on screens as wide as the design or wider, nothing without a rect transform):
//   Full         scale uniformly by (designWidth × H / W) / designHeight;
//   FullNoScale  size (designWidth, designWidth × H / W);
//   Top, Bottom  move up / down by half the extra height, (designWidth × H / W − designHeight) / 2;
//   Left, Right  stay where they are.
// The four edge kinds also set the local z to 0. Main thread only.
class OVExtendScreen : public engine::Behaviour {
 public:
  enum class ExtendDir : int {
    Top = 0,
    Bottom = 1,
    Left = 2,
    Right = 3,
    Full = 4,
    FullNoScale = 5
  };

  ExtendDir extendDir = ExtendDir::Top;
  float designWidth = 720;
  float designHeight = 1280;

  // Applies the fitting for a screen of width × height pixels (what creation does with the
  // current screen).
  void Extend(int width, int height);

  static void DescribeFields(engine::Fields<OVExtendScreen>& fields);

 protected:
  void Awake() override;
};

}  // namespace Orvo
