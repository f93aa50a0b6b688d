#pragma once

namespace Orvo {

struct AppConst {
  // The target frame rate the boot sets.
  static constexpr int GameFrameRate = 30;
};

}  // namespace Orvo
