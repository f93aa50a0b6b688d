#include "scene/OVLevelEffects.h"

#include "engine/content/FieldReader.h"

namespace Orvo {}  // namespace Orvo
