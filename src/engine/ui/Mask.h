#pragma once
#include "engine/object/Fields.h"
#include "engine/ui/ClipArea.h"

namespace engine {

// Clips the children to the rectangle of this object (which usually carries an image, the
// mask's look). With showMaskGraphic off the object's own graphic is not drawn.
class Mask final : public ClipArea {
 public:
  bool ShowMaskGraphic() const { return showMaskGraphic_; }
  void SetShowMaskGraphic(bool show);

  static void DescribeFields(Fields<Mask>& f);

 private:
  bool showMaskGraphic_ = true;
};

}  // namespace engine
