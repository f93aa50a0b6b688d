#pragma once
#include "engine/content/DataAsset.h"
#include "engine/content/Sprite.h"

namespace engine {

// The data asset every shipped sprite is wrapped in: one field, `sprite`.
class OVSpriteObj final : public DataAsset {
 public:
  Sprite* sprite() const { return sprite_.Get(); }
  void SetSprite(Sprite* sprite) { sprite_ = AssetRef<Sprite>(sprite); }

  std::string TypeName() const override { return "OVSpriteObj"; }
  void Load(const FieldReader& fields) override {
    SetSprite(fields.AssetRefOf<Sprite>("sprite", "Sprite"));
  }

 private:
  AssetRef<Sprite> sprite_;
};

}  // namespace engine
