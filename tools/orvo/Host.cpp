/*
 * Runs one orvo command line from start to exit code. RunHost parses the arguments and hands pack,
 * new and heapdiff to their own runners, while run goes to RunGame, which checks the folder,
 * decides between bundles and loose files, and then builds player, audio, rendering, error
 * handling and input in that order before loading the first scene and looping. The bundle flag in
 * ConfigManager is shared state that the scene provider reads again at each load. Signals travel
 * through one atomic that a frame hook turns into a normal quit.
 */
#include "orvo/Host.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <memory>

#include "core/ConfigManager.h"
#include "core/DefaultScenes.h"
#include "core/Main.h"
#include "engine/player/Player.h"
#include "engine/scene/SceneFile.h"
#include "orvo/DevTools.h"
#include "orvo/HeapDiff.h"
#include "orvo/HostAndroid.h"
#include "orvo/HostAudio.h"
#include "orvo/HostErrors.h"
#include "orvo/HostInput.h"
#include "orvo/HostRender.h"
#include "orvo/NewGame.h"
#include "resources/SceneBundles.h"

#ifdef ORVO_HAS_SCRIPT_HOST
#include "bindings/Bindings.h"
#include "script/LuaManager.h"
#endif
#ifdef ORVO_HAS_PACK
#include "pack/PackCommand.h"
#endif

namespace orvo::host {
namespace {

namespace fs = std::filesystem;

// Zero means that no signal has come. It is a global because a signal handler receives no context
// of its own.
std::atomic<int> g_signal{0};

// Just stores the number, since little else is allowed inside a signal handler; the FrameEnd hook
// in RunGame does the quitting.
extern "C" void OnSignal(int signal) {
  g_signal.store(signal);
}

// In asset-bundle mode the scene's bundle first; then the game's scene files; the defaults for
// the two boot scenes otherwise.
engine::SceneProvider GameScenes(const fs::path& assets) {
  // Captures its own copy of the folder path, because the player keeps the provider after this
  // function has returned.
  return [scenes = assets /
                   "Scenes"](const std::string& name) -> std::optional<engine::SceneDescription> {
    if (Orvo::ConfigManager::IsUseAssetBundle) {
      if (auto scene = Orvo::SceneBundles::Find(name)) return scene;
    }
    // Also reached in bundle mode when no bundle holds the scene, so a loose scene file can still
    // supply it.
    const fs::path file = scenes / (name + ".scene");
    std::error_code ec;
    if (fs::is_regular_file(file, ec)) {
      engine::SceneDescription scene = engine::SceneFile::Load(file.string(), name);
      // Loose-file games read referenced assets as files: check them with the scene file.
      if (!Orvo::ConfigManager::IsUseAssetBundle) {
        engine::SceneFile::CheckAssets(scene.roots, engine::Player::Current()->Assets(),
                                       file.string());
      }
      return scene;
    }
    return Orvo::DefaultScenes::Find(name);
  };
}

// Without --fixed-dt the clock is left as PlayerSettings sets it up.
engine::PlayerSettings SettingsFor(const HostOptions& options, const fs::path& game) {
  engine::PlayerSettings settings;
  if (options.fixedDt) {
    settings.clock = std::make_unique<engine::VirtualClock>(*options.fixedDt);
  }
  settings.application.dataPath = (game / "Assets").string();
  settings.application.persistentDataPath = (game / "files").string();
  settings.application.streamingAssetsPath = (game / "Assets" / "StreamingAssets").string();
  settings.application.platform = options.platform;
  settings.application.version = ORVO_VERSION;
  settings.headless = options.headless;
  return settings;
}

// A usable game folder is a folder with an Assets folder in it.
bool CheckGameFolder(const fs::path& game, std::ostream& err) {
  std::error_code ec;
  if (!fs::exists(game, ec)) {
    err << "orvo: no such game folder: " << game.string() << "\n";
    return false;
  }
  if (!fs::is_directory(game, ec)) {
    err << "orvo: not a folder: " << game.string() << "\n";
    return false;
  }
  if (!fs::is_directory(game / "Assets", ec)) {
    err << "orvo: " << game.string()
        << " is not a game folder: it has no Assets/ folder (see 'orvo --help')\n";
    return false;
  }
  return true;
}

// A process carries only 0..255 as its exit code: anything else would wrap (256 would read as
// success, -1 as 255), so such a code ends the run with 1 and says why.
int ProcessExitCode(int code, std::ostream& err) {
  if (code >= 0 && code <= 255) return code;
  err << "orvo: the exit code " << code << " does not fit 0..255; exiting with 1\n";
  return 1;
}

}  // namespace

int RunGame(const HostOptions& options, std::ostream& err) {
  std::error_code ec;
  // Resolving the path first gives "." a real last component, which later becomes the window
  // title.
  const fs::path game = fs::weakly_canonical(fs::absolute(options.game, ec), ec);
  if (!CheckGameFolder(game, err)) return 2;
  Orvo::RegisterFrameworkTypes();
#ifdef ORVO_HAS_SCRIPT_HOST
  orvo::bindings::Install();
  // The script arguments become the global `arg` before main runs.
  Orvo::LuaManager::SetScriptArguments(options.scriptArgs);
#endif
  // A game folder without built bundles is a loose-file game: run it as one.
  const bool built = fs::is_directory(game / "Assets" / "StreamingAssets" / "android", ec);
  // The notice is for runs that did not ask for loose mode; with --loose the missing bundles are
  // expected.
  if (!options.loose && !built) {
    err << "orvo: " << (game / "Assets" / "StreamingAssets" / "android").string()
        << " holds no built bundles; running in loose-file mode (scripts and descriptors only:"
           " templates, sprites and scenes load from bundles, which `orvo pack` builds)\n";
  }
  // Set before the scene provider and the loose folder below, which both depend on it.
  Orvo::ConfigManager::IsUseAssetBundle = !options.loose && built;

  engine::Player player(SettingsFor(options, game));
  if (options.platform == engine::RuntimePlatform::Android) {
    try {
      orvo::host::InstallAndroidActivity(game);
    } catch (const std::exception& e) {
      err << "orvo: cannot start the game's activity: " << e.what() << "\n";
      return 2;
    }
  }
  player.Scenes().SetProvider(GameScenes(game / "Assets"));
  StartAudio(options);
  // Loose-file games reference their assets as files (scenes showing sprites, for example).
  if (!Orvo::ConfigManager::IsUseAssetBundle)
    player.Assets().SetLooseFolder((game / "Assets").string());
  // Locals declared after player are destroyed before it, so the objects that were handed a
  // reference to it do not outlive it. The same holds for errorWindow, whose named local keeps the
  // window alive for the error handler.
  const auto rendering = StartRendering(options, player, game.filename().string(), err);
  const auto errorWindow = HandleRunErrors(player, *rendering);
  // Needs the finished rendering, because its output tells whether there is a window to take input
  // from.
  if (!InstallHostInput(options, *rendering, err)) return 2;

  // Clears a signal left by an earlier run in this process, which would otherwise end this one at
  // its first frame.
  g_signal.store(0);
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // Follows the shell's convention: SIGINT is 2, so Ctrl+C ends the run with 130.
  player.AddPhaseHook(engine::FramePhase::FrameEnd, [&player] {
    if (const int signal = g_signal.load()) player.Quit(128 + signal);
  });

  DevTools devTools(options, player, err, [] { return g_signal.load() != 0; });
  try {
    player.Scenes().LoadSceneNow(options.scene);
  } catch (const std::exception& e) {
    err << "orvo: cannot load the scene '" << options.scene << "': " << e.what() << "\n";
    return 2;
  }
  Orvo::Main::Initialize();
  const int code = player.Run(options.frames);
  // Gets the code as the player returned it, before it is checked against 0..255.
  devTools.Finish(code);
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  return ProcessExitCode(code, err);
}

int RunHost(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  HostOptions options;
  try {
    options = ParseHostOptions(args);
  } catch (const std::invalid_argument& e) {
    err << "orvo: " << e.what() << "\n";
    return 2;
  }
  switch (options.command) {
    case Command::Help:
      out << HostUsage();
      return 0;
    case Command::Version:
      out << "orvo " << ORVO_VERSION << "\n";
      return 0;
    case Command::Pack:
#ifdef ORVO_HAS_PACK
      return orvo::pack::RunPackCommand(options.packArgs, out, err);
#else
      err << "orvo: this build has no bundle builder\n";
      return 2;
#endif
    case Command::New:
      return RunNewCommand(options.newArgs, out, err);
    case Command::HeapDiff:
      return RunHeapDiffCommand(options.heapDiffArgs, out, err);
    case Command::Run:
      return RunGame(options, err);
  }
  // Each case above returns, so this is reached only by a value outside the enum.
  return 2;
}

}  // namespace orvo::host
