#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/BundleFormat.h"

namespace engine {

// Builds a bundle file in memory, assets in the order added. The same assets always give the
// same bytes, so a builder can tell whether a bundle changed by comparing them.
class BundleWriter {
 public:
  // Throws std::invalid_argument for an empty, over-long or repeated name, or one with NUL.
  void Add(std::string name, AssetType type, std::string_view data);
  void AddText(std::string name, std::string_view text) {
    Add(std::move(name), AssetType::Text, text);
  }

  std::vector<uint8_t> Build() const;

 private:
  struct Asset {
    std::string name;
    AssetType type;
    std::string data;
  };
  std::vector<Asset> assets_;
};

}  // namespace engine
