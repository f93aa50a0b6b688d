/*
 * Routes a message by operation name: only the exact text "CallBack" is consumed, and any other
 * name returns false with nothing logged or forwarded.
 */
#include "platform/OVBridge.h"

#include "engine/console/Console.h"
#include "platform/PlatformManager.h"

namespace Orvo {

void OVBridge::CallBack(const std::string& jsonOrStr) {
  engine::Console::Log("BridgeCallBack:" + jsonOrStr);
  PlatformManager::Instance()->SendToLua(jsonOrStr);
}

bool OVBridge::ReceiveMessage(std::string_view method, const std::string& text) {
  if (method != "CallBack") return false;
  CallBack(text);
  return true;
}

}  // namespace Orvo
