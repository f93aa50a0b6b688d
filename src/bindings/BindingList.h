#pragma once

namespace orvo::lua {
class LuaState;
}

namespace orvo::bindings {

// One function per subsystem, each in its own file beside this one; Bindings.cpp calls them.
void BindEngine(lua::LuaState& state);     // Engine.*
void BindCore(lua::LuaState& state);       // Orvo classes of the application core
void BindNet(lua::LuaState& state);        // Orvo classes of networking
void BindPlatform(lua::LuaState& state);   // file utilities, saved settings
void BindScript(lua::LuaState& state);     // the script host, routines, the script loaders
void BindHttp(lua::LuaState& state);       // HTTP operations of the network manager (after BindNet)
void BindResources(lua::LuaState& state);  // resources and the engine's asset types
void BindUI(lua::LuaState& state);         // canvases, graphics, cameras (after BindResources)
void BindUIEvents(lua::LuaState& state);   // input, event system, tweens, buttons (after BindUI)
void BindScriptComponents(lua::LuaState& state);  // LuaMonoBehaviour, UISet
void BindPlatformBridge(lua::LuaState& state);    // platform manager, bridge, platform events
void BindScene(lua::LuaState& state);             // scene helpers: levels, animation events
void BindMedia(lua::LuaState& state);             // audio players, sound manager, video player
void BindUILayers(lua::LuaState& state);   // UI manager and root, windows, blocks (after BindUI)
void BindUIWidgets(lua::LuaState& state);  // pointer listeners, widgets, value tweens
void BindScroll(lua::LuaState& state);     // recycled lists, the carousel (after BindUIEvents)
void BindUIGuide(lua::LuaState& state);    // pass-through, guide, fitting, UIExtension (last)

}  // namespace orvo::bindings
