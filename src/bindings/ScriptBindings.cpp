// Orvo classes of the script host, and the resource manager's script and descriptor loaders.
#include "bindings/BindingList.h"
#include "lua/Class.h"
#include "lua/Routines.h"
#include "resources/ResourceManager.h"
#include "script/ForLua.h"
#include "script/LuaCSCoroutine.h"
#include "script/LuaManager.h"
#include "script/LuaMemory.h"

namespace orvo::bindings {
namespace {

// LuaMemory.data for scripts: the last check's figures, nil before LuaMemory.start.
const Orvo::LuaMemory::Record* MemoryData() {
  return Orvo::LuaMemory::data ? &*Orvo::LuaMemory::data : nullptr;
}
double PotentialLeakCount(const Orvo::LuaMemory::Record& r) {
  return static_cast<double>(r.potentialLeakCount);
}
double TotalMemory(const Orvo::LuaMemory::Record& r) {
  return static_cast<double>(r.totalMemory);
}

}  // namespace

void BindScript(lua::LuaState& state) {
  using lua::Class;
  using namespace Orvo;
  lua::BindRoutines(state);
  Class<ForLua>(state, "Orvo.ForLua")
      .Static<&ForLua::restartGame>("restartGame")
      .Static<&ForLua::startLuaLooper>("startLuaLooper")
      .Static<&ForLua::ConsoleWarn>("ConsoleWarn")
      .Static<&ForLua::ConsolePrint>("ConsolePrint")
      .Static<&ForLua::testCallback>("testCallback")
      .Static<&ForLua::testCallback2>("testCallback2");
  Class<LuaMemory::Record>(state, "Orvo.LuaMemory.Record")
      .Property<&PotentialLeakCount>("PotentialLeakCount")
      .Property<&TotalMemory>("TotalMemory");
  Class<LuaMemory>(state, "Orvo.LuaMemory")
      .StaticProperty<&MemoryData>("data")
      .Static<&LuaMemory::start>("start")
      .Static<&LuaMemory::total>("total")
      .Static<&LuaMemory::snapshot>("snapshot")
      .Static<&LuaMemory::WriteHeapSnapshot>("WriteHeapSnapshot");
  Class<LuaCSCoroutine>(state, "Orvo.LuaCSCoroutine").Base<engine::Behaviour>();
  // Dispose and run stay with the framework: closing the environment from inside a script call
  // would pull the state from under the running script.
  Class<LuaManager>(state, "Orvo.LuaManager")
      .Base<engine::Behaviour>()
      .StaticProperty<&LuaManager::Instance>("Instance")
      .Field<&LuaManager::HasGameStart>("HasGameStart")
      .Method<&LuaManager::StartHotfix>("StartHotfix")
      .Method<&LuaManager::SendEventToLua>("SendEventToLua")
      .Method<&LuaManager::NewLuaClass>("NewLuaClass")
      .Method<&LuaManager::AddSearchPath>("AddSearchPath")
      .Method<&LuaManager::RemoveSeachPath>("RemoveSeachPath");
  Class<ResourceManager>(state, "Orvo.ResourceManager")
      .Base<engine::Behaviour>()
      .StaticProperty<&ResourceManager::Instance>("Instance")
      .Static<&ResourceManager::CustomLoader>("CustomLoader")
      .Static<&ResourceManager::LoadProtoBuf>("LoadProtoBuf")
      .Static<&ResourceManager::IsLoadFromThisPath>("IsLoadFromThisPath")
      .Method<&ResourceManager::Dispose>("Dispose");
}

}  // namespace orvo::bindings
