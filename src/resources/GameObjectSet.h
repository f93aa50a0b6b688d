#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Fields.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"

namespace Orvo {

// Names scene objects of a template: a list of (key, object) entries assigned in the template
// ("objs": [{"key": "ok", "obj": {"$ref": "Buttons/Ok"}}]). Main thread only.
class GameObjectSet : public engine::Behaviour {
 public:
  struct ObjKey {
    std::string key;
    engine::Ref<engine::GameObject> obj;
    static void DescribeFields(engine::Fields<ObjKey>& fields);
  };

  // The object of the first entry whose key equals `key` exactly; null if none.
  engine::GameObject* getGameObject(std::string_view key) const;
  // Logs every key in list order, each followed by "," (an empty list logs an empty line).
  void printAllKeys() const;

  std::vector<ObjKey> objs;

  static void DescribeFields(engine::Fields<GameObjectSet>& fields);
};

}  // namespace Orvo
