#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/Asset.h"

namespace engine {

// Bytes stored as they are (scripts, descriptors, any text or binary file).
class TextAsset final : public Asset {
 public:
  explicit TextAsset(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }
  std::string TypeName() const override { return "TextAsset"; }
  bool ReloadFrom(Asset& fresh) override {
    auto* text = dynamic_cast<TextAsset*>(&fresh);
    if (text == nullptr) return false;
    bytes_ = text->bytes_;
    return true;
  }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace engine
