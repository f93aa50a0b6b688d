// Script-driven components and the widget hand-over of UI templates.
#include <optional>
#include <string>

#include "bindings/BindingList.h"
#include "lua/Class.h"
#include "script/LuaMonoBehaviour.h"
#include "ui/UISet.h"

namespace orvo::bindings {
namespace {

using Orvo::LuaMonoBehaviour;
using Orvo::UISet;

// Properties take a const getter; reading ScriptEnv initialises the component.
lua::LuaTable ScriptEnv(LuaMonoBehaviour& mono) {
  return mono.ScriptEnv();
}
// Bound as a method while ScriptEnv is a property, so scripts call this one and read the other.
lua::LuaTable GetLuaTable(LuaMonoBehaviour& mono) {
  return mono.GetLuaTable();
}

engine::Object* GetWidget(UISet& set, const std::string& key) {
  return set.GetWidget(key);
}
// An empty optional stands for no value, which keeps that case distinct from an info that is an
// empty string.
std::optional<std::string> GetInfo(UISet& set, const std::string& key) {
  return set.GetInfo(key);
}
// Bind is called with one or two arguments, while a template argument has to be one exact
// function, so each form has its own wrapper.
lua::LuaTable Bind(UISet& set, lua::LuaTable lua) {
  return set.Bind(lua);
}
lua::LuaTable BindWithInfo(UISet& set, lua::LuaTable lua, bool bindInfo) {
  return set.Bind(lua, bindInfo);
}

}  // namespace

void BindScriptComponents(lua::LuaState& state) {
  using lua::Class;
  Class<LuaMonoBehaviour>(state, "Orvo.LuaMonoBehaviour")
      .Base<engine::Behaviour>()
      .Field<&LuaMonoBehaviour::luaPath>("luaPath")
      .Field<&LuaMonoBehaviour::info>("info")
      .Property<&ScriptEnv>("ScriptEnv")
      .Method<&GetLuaTable>("GetLuaTable")
      .Method<&LuaMonoBehaviour::AttachToParent>("AttachToParent")
      .Method<&LuaMonoBehaviour::RemoveFromParent>("RemoveFromParent");
  // Both Bind wrappers go under one script name, so set:Bind(t) and set:Bind(t, true) each have a
  // function of matching arity.
  Class<UISet>(state, "Orvo.UISet")
      .Base<engine::Behaviour>()
      .Method<&GetWidget>("GetWidget")
      .Method<&GetInfo>("GetInfo")
      .Method<&Bind, &BindWithInfo>("Bind");
}

}  // namespace orvo::bindings
