/*
 * Makes the guide and screen-fitting components known to the engine's type registry, one call per
 * type. A new component of this group needs its own line here before scene files can name it.
 */
#include "ui/UIGuideTypes.h"

#include "engine/object/TypeRegistry.h"
#include "ui/CanvasScalerMatch.h"
#include "ui/ListenCanvasRebuild.h"
#include "ui/OVExtendScreen.h"
#include "ui/OVGuideHelper.h"
#include "ui/UIBlockEvent.h"
#include "ui/UIHighLightArea.h"

namespace Orvo {

void RegisterUIGuideTypes() {
  engine::TypeRegistry::Register<UIBlockEvent>();
  engine::TypeRegistry::Register<UIHighLightArea>();
  engine::TypeRegistry::Register<OVGuideHelper>();
  engine::TypeRegistry::Register<CanvasScalerMatch>();
  engine::TypeRegistry::Register<OVExtendScreen>();
  engine::TypeRegistry::Register<::ListenCanvasRebuild>();
}

}  // namespace Orvo
