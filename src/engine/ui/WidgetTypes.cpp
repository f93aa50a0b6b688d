#include "engine/ui/WidgetTypes.h"

#include "engine/events/GraphicRaycaster.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"

namespace engine {

void RegisterWidgetTypes() {
  GraphicRaycaster::RegisterType();
  Button::RegisterType();
  ScrollRect::RegisterType();
}

}  // namespace engine
