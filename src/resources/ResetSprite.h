#pragma once
#include <string>

#include "engine/object/Behaviour.h"
#include "engine/object/Fields.h"

namespace Orvo {

class SpriteSet;

// Gives its object's image the sprite at `spritePath` from the UI manager's sprite set when the
// component is created. Authored field: "spritePath".
class ResetSprite : public engine::Behaviour {
 public:
  std::string spritePath;

  // The UI manager's sprite set: the SpriteSet on its child object "Set" (Orvo/UIManager/Set),
  // or null while there is none.
  static SpriteSet* UISpriteSet();
  static void DescribeFields(engine::Fields<ResetSprite>& fields);

 protected:
  void Awake() override;
};

}  // namespace Orvo
