#include "ui/UISet.h"

#include "engine/object/GameObject.h"
#include "lua/LuaState.h"

namespace Orvo {

UIBind* UISet::Bindings() const {
  // Looked up again while missing: a UIBind added later is still found.
  if (uiBind_.Get() == nullptr) uiBind_ = GetGameObject()->GetComponent<UIBind>();
  return uiBind_.Get();
}

engine::Object* UISet::GetWidget(std::string_view key) const {
  const UIBind* bind = Bindings();
  return bind != nullptr ? bind->GetWidget(key) : nullptr;
}

std::optional<std::string> UISet::GetInfo(std::string_view key) const {
  const UIBind* bind = Bindings();
  return bind != nullptr ? bind->GetInfo(key) : std::nullopt;
}

const orvo::lua::LuaTable& UISet::Bind(const orvo::lua::LuaTable& lua, bool bindInfo) {
  if (!lua.IsTable()) return lua;
  // Only `lua` keeps the infos table once this reference goes.
  orvo::lua::LuaTable infos;
  if (bindInfo) infos = orvo::lua::LuaState::Of(lua.State()).NewTable();
  if (const UIBind* bind = Bindings()) bind->BindTo(lua, bindInfo ? &infos : nullptr);
  lua.Set("gameObject", GetGameObject());
  lua.Set("transform", GetTransform());
  if (bindInfo) lua.Set("__infos", infos);
  return lua;
}

}  // namespace Orvo
