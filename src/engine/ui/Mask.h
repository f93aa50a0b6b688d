#pragma once
#include "engine/ui/ClipArea.h"

namespace engine {

class FieldReader;

// Clips the children to the rectangle of this object (which usually carries an image, the
// mask's look). With showMaskGraphic off the object's own graphic is not drawn.
class Mask final : public ClipArea {
 public:
  bool ShowMaskGraphic() const { return showMaskGraphic_; }
  void SetShowMaskGraphic(bool show);

  static void RegisterType();
  static void LoadFields(Mask& mask, const FieldReader& fields);

 private:
  bool showMaskGraphic_ = true;
};

// Clips the children to the rectangle of this object; draws nothing itself.
class RectMask final : public ClipArea {
 public:
  static void RegisterType();
};

}  // namespace engine
