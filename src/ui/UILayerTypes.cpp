/*
 * Registers the window components in one pass; a component added to this group needs its own
 * Register line here.
 */
#include "ui/UILayerTypes.h"

#include "engine/object/TypeRegistry.h"
#include "ui/EventPanel.h"
#include "ui/OVEffect.h"
#include "ui/UIBlock.h"
#include "ui/UILayer.h"
#include "ui/UIRoot.h"

namespace Orvo {

void RegisterUILayerTypes() {
  engine::TypeRegistry::Register<UIRoot>();
  engine::TypeRegistry::Register<UILayer>();
  engine::TypeRegistry::Register<UIBlock>();
  engine::TypeRegistry::Register<EventPanel>();
  engine::TypeRegistry::Register<OVEffect>();
}

}  // namespace Orvo
