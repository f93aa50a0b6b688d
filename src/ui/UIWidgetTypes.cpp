/*
 * Enters the pointer listeners and small widgets in the engine's type registry, one call per
 * class, so another such class needs both its header and a Register line here before scenes and
 * templates can name it.
 */
#include "ui/UIWidgetTypes.h"

#include "engine/object/TypeRegistry.h"
#include "ui/ButtonEffect.h"
#include "ui/ButtonGroup.h"
#include "ui/ButtonText.h"
#include "ui/FrameImage.h"
#include "ui/OVSlider.h"
#include "ui/TweenImage.h"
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
  TypeRegistry::Register<ButtonGroup>();
  TypeRegistry::Register<ButtonText>();
  // The leading :: picks the class from the global namespace, where this one lives, unlike its
  // neighbours in Orvo.
  TypeRegistry::Register<::ButtonEffect>();
  TypeRegistry::Register<OVSlider>();
  TypeRegistry::Register<FrameImage>();
  TypeRegistry::Register<TweenImage>();
}

}  // namespace Orvo
