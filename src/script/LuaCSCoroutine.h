#pragma once
#include "engine/object/Behaviour.h"

namespace Orvo {

// The component on which scripts run frame-stepped routines (see the runtime's routine helper,
// Engine.Routine); it has no data or operations of its own. Its routines stop when it is
// destroyed.
class LuaCSCoroutine : public engine::Behaviour {};

}  // namespace Orvo
