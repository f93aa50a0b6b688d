/*
 * Makes the scroll components known to the engine's type registry in one call, which must come
 * before anything looks them up by name.
 */
#include "ui/ScrollTypes.h"

#include "engine/object/TypeRegistry.h"
#include "ui/CircleScroll.h"
#include "ui/OVScrollRect.h"
#include "ui/UIScrollView.h"

namespace Orvo {

void RegisterScrollTypes() {
  engine::TypeRegistry::Register<UIScrollView>();
  engine::TypeRegistry::Register<OVScrollRect>();
  engine::TypeRegistry::Register<CircleScroll>();
}

}  // namespace Orvo
