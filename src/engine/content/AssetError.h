#pragma once
#include <stdexcept>

namespace engine {

// A damaged or unusable asset (undecodable image or audio, malformed data, a broken reference).
// The message names the file or bundle entry the asset came from.
class AssetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace engine
