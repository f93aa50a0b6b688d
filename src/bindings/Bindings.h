#pragma once

namespace orvo::lua {
class LuaState;
}

namespace orvo::bindings {

// Registers every script-facing class (engine and framework) and the built-in modules in a
// state. The central list of bindings lives in Bindings.cpp.
void OpenAll(lua::LuaState& state);

// Makes OpenAll the opener of every script environment created from now on.
void Install();

}  // namespace orvo::bindings
