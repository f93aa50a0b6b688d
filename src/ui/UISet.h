#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "lua/LuaRef.h"
#include "ui/UIBind.h"

namespace Orvo {

// Hands the widgets that the UIBind on the same scene object names to a script table. Without
// a UIBind there are no widgets. Main thread only.
class UISet : public engine::Behaviour {
 public:
  // Forwarded to the UIBind of the same scene object; null without one.
  engine::Object* GetWidget(std::string_view key) const;
  std::optional<std::string> GetInfo(std::string_view key) const;

  // Sets lua[key] = widget for every record (a later record with the same key wins), then
  // lua.gameObject and lua.transform to this object and its transform (hiding widgets of those
  // keys); with bindInfo also lua.__infos, a new table key -> info (empty without widgets).
  // Returns `lua`; an empty reference is returned unchanged.
  const orvo::lua::LuaTable& Bind(const orvo::lua::LuaTable& lua, bool bindInfo = false);

  // The UIBind on the same scene object, looked up on first use and then kept.
  UIBind* Bindings() const;

 private:
  mutable engine::Ref<UIBind> uiBind_;
};

}  // namespace Orvo
