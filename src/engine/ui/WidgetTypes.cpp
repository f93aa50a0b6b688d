/*
 * Adds the graphic raycaster, button and scroll rectangle to the TypeRegistry, alongside the types
 * from RegisterUITypes.
 */
#include "engine/ui/WidgetTypes.h"

#include "engine/events/GraphicRaycaster.h"
#include "engine/object/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"

namespace engine {

void RegisterWidgetTypes() {
  TypeRegistry::Register<GraphicRaycaster>();
  TypeRegistry::Register<Button>();
  TypeRegistry::Register<ScrollRect>();
}

}  // namespace engine
