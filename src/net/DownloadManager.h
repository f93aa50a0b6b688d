#pragma once
#include "core/MonoSingleton.h"

namespace Orvo {

// A manager with nothing to do yet: Init and Dispose do nothing. It comes into being the first
// time its Instance is read.
class DownloadManager : public MonoSingleton<DownloadManager> {
 public:
  void Dispose() override;

 protected:
  void Init() override;
};

}  // namespace Orvo
