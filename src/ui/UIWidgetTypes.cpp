#include "ui/UIWidgetTypes.h"

#include "engine/object/TypeRegistry.h"
#include "ui/UIClickListener.h"
#include "ui/UIDoubleClickListener.h"
#include "ui/UIDownListener.h"
#include "ui/UIDragListener.h"
#include "ui/UIEnterListener.h"
#include "ui/UIMultiClickListener.h"

namespace Orvo {

void RegisterUIWidgetTypes() {
  using engine::TypeRegistry;
  TypeRegistry::Register<UIClickListener>();
  TypeRegistry::Register<UIDoubleClickListener>();
  TypeRegistry::Register<UIDownListener>();
  TypeRegistry::Register<UIDragListener>();
  TypeRegistry::Register<UIEnterListener>();
  TypeRegistry::Register<UIMultiClickListener>();
}

}  // namespace Orvo
