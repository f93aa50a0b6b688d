#include "net/DownloadManager.h"

namespace Orvo {

// Reserved for downloads of game content; the boot does not start this manager.
void DownloadManager::Init() {}

void DownloadManager::Dispose() {}

}  // namespace Orvo
