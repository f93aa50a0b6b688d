#pragma once
#include "engine/object/Behaviour.h"

namespace Orvo {

// A component kept for authored scenes that still carry it; it does nothing.
class OVSocketClient : public engine::Behaviour {};

}  // namespace Orvo
