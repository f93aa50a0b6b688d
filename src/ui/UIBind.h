#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Fields.h"
#include "engine/object/Ref.h"
#include "lua/LuaRef.h"

namespace Orvo {

// One named widget of a UI template: the key scripts see it under, free text from the author,
// and the widget itself (a scene object, a component of one, or an asset).
struct UIBindWidget {
  std::string key;
  std::string info;
  engine::Ref<engine::Object> widget;
  static void DescribeFields(engine::Fields<UIBindWidget>& fields);
};

// Names the widgets of a UI template, in authoring order:
//   {"type": "UIBind", "fields": {"widgets": [
//     {"key": "ok", "info": "confirm", "widget": {"$ref": "Buttons/Ok", "component": "Image"}}]}}
// Keys are meant to be unique; lookups take the first match. prefabPath and bindPath pair the
// templates' folder with the folder of their binding scripts for authoring tools: kept with the
// component, never read at run time. Main thread only.
class UIBind : public engine::Behaviour {
 public:
  std::vector<UIBindWidget> widgets;
  std::string prefabPath = "Assets/OVAssets/UI/Prefabs/";
  std::string bindPath = "Lua/Game/uibind/";

  // The widget of the first record whose key equals `key` exactly (null when there is none or
  // its widget is gone).
  engine::Object* GetWidget(std::string_view key) const;
  // The info of the first record whose key equals `key` exactly; nullopt when there is none.
  std::optional<std::string> GetInfo(std::string_view key) const;

  // Sets target[key] to each record's widget (nil when gone) and, when `infos` is set,
  // infos[key] to its info, in array order: a later record with the same key wins.
  void BindTo(const orvo::lua::LuaTable& target, const orvo::lua::LuaTable* infos) const;

  static void DescribeFields(engine::Fields<UIBind>& fields);

 private:
  const UIBindWidget* Find(std::string_view key) const;
};

}  // namespace Orvo
