#pragma once
#include <string>
#include <string_view>

#include "engine/object/Behaviour.h"
#include "engine/player/ObjectMessages.h"

namespace Orvo {

// The receiver of the platform side's messages, on the root scene object "OrvoBridge". The
// platform side addresses its operation "CallBack" through the engine's object messages, which
// arrive on the main thread.
class OVBridge : public engine::Behaviour, public engine::MessageReceiver {
 public:
  // Writes "BridgeCallBack:" and the text to the engine console, then hands the text to the
  // platform manager's bound script function (SendToLua).
  void CallBack(const std::string& jsonOrStr);
  bool ReceiveMessage(std::string_view method, const std::string& text) override;
};

}  // namespace Orvo
