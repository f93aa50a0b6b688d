/*
 * Fills a script state by running the subsystem binders in a fixed order, followed by the built-in
 * modules when their header was found at build time. Install only hands this routine to LuaState
 * as the default opener, so it binds nothing itself.
 */
#include "bindings/Bindings.h"

#include "bindings/BindingList.h"
#include "lua/LuaState.h"

#if __has_include("modules/BuiltinModules.h")
#include "modules/BuiltinModules.h"
#define ORVO_HAS_BUILTIN_MODULES 1
#endif

namespace orvo::bindings {

void OpenAll(lua::LuaState& state) {
  // Bases before the classes derived from them.
  BindEngine(state);
  BindCore(state);
  BindNet(state);
  BindHttp(state);
  BindPlatform(state);
  BindScript(state);
  BindResources(state);
  BindUI(state);
  BindUIEvents(state);
  BindScriptComponents(state);
  BindPlatformBridge(state);
  BindScene(state);
  BindMedia(state);
  BindUILayers(state);
  BindUIWidgets(state);
  BindScroll(state);
  BindUIGuide(state);
#ifdef ORVO_HAS_BUILTIN_MODULES
  orvo::modules::RegisterBuiltinModules(state.L());
#endif
}

void Install() {
  lua::LuaState::SetDefaultOpener(&OpenAll);
}

}  // namespace orvo::bindings
