#pragma once
#include "core/MonoSingleton.h"
#include "lua/LuaRef.h"

namespace Orvo {

// Video settings for scripts; every answer is fixed. Started by the boot after the script
// environment.
class MovieManager : public MonoSingleton<MovieManager> {
 public:
  // Takes the scripts' table of movie settings and keeps nothing of it.
  static void SearchAllMovieConfig(const orvo::lua::LuaTable& /*table*/) {}
  static bool IsSkipVideo() { return false; }

 protected:
  void Init() override {}
};

}  // namespace Orvo
