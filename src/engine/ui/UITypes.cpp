/*
 * Puts the camera, canvas, graphic and mask component types into the TypeRegistry in one call,
 * with one Register per type.
 */
#include "engine/ui/UITypes.h"

#include "engine/object/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"

namespace engine {

// Interactive widgets such as Button and ScrollRect are not in this list; RegisterWidgetTypes adds
// them separately.
void RegisterUITypes() {
  TypeRegistry::Register<Camera>();
  TypeRegistry::Register<Canvas>();
  TypeRegistry::Register<CanvasScaler>();
  TypeRegistry::Register<CanvasGroup>();
  TypeRegistry::Register<EmptyGraphic>();
  TypeRegistry::Register<Image>();
  TypeRegistry::Register<RawImage>();
  TypeRegistry::Register<Text>();
  TypeRegistry::Register<Mask>();
  TypeRegistry::Register<RectMask>();
}

}  // namespace engine
