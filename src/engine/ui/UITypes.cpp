#include "engine/ui/UITypes.h"

#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

namespace engine {

void RegisterUITypes() {
  Camera::RegisterType();
  Canvas::RegisterType();
  CanvasScaler::RegisterType();
  CanvasGroup::RegisterType();
  EmptyGraphic::RegisterType();
  Image::RegisterType();
  RawImage::RegisterType();
  Text::RegisterType();
  Mask::RegisterType();
  RectMask::RegisterType();
}

}  // namespace engine
