// The platform manager as scripts use it, through the real binding layer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "bindings/Bindings.h"
#include "core/ConfigManager.h"
#include "core/Logger.h"
#include "engine/android/JavaActivity.h"
#include "engine/android/standin/StandInActivity.h"
#include "engine/console/Console.h"
#include "engine/player/Application.h"
#include "engine/player/ObjectMessages.h"
#include "engine/render/sdl/LifecycleEvents.h"
#include "lua/LuaState.h"
#include "lua/ScriptError.h"
#include "platform/OVUtil.h"
#include "platform/OVZipUtil.h"
#include "platform/PlatformManager.h"
#include "support/ConsoleLines.h"
#include "support/TestPlayer.h"

namespace {

namespace fs = std::filesystem;
using engine::RuntimePlatform;
using Orvo::PlatformManager;

// An activity whose every call raises, as a Java method that throws does.
class ThrowingActivity : public engine::StandInActivity {
 public:
  void Call(const std::string& method, const std::string&) override { Throw(method); }
  std::optional<std::string> CallString(const std::string& method, const std::string&) override {
    Throw(method);
  }
  bool CallBool(const std::string& method, const std::string&) override { Throw(method); }
  int CallInt(const std::string& method, const std::string&) override { Throw(method); }

 private:
  // Being noreturn lets the overrides that return a value end without a return statement. The
  // method name goes into the message, so a test can tell which call raised it.
  [[noreturn]] static void Throw(const std::string& method) {
    throw engine::JavaCallError("java.lang.NoSuchMethodError: " + method);
  }
};

class PlatformManagerTest : public ::testing::Test {
 protected:
  // The setup script reads Orvo.PlatformManager.Instance, so the bindings must be installed before
  // it runs. The handlers of `bound` append to the global `log`, which Log() reads back;
  // onCallback adds ' ?' if it is called with a `self` other than `bound`.
  void SetUp() override {
    Orvo::Logger::LogLevel = 1;
    orvo::bindings::Install();
    state = std::make_unique<orvo::lua::LuaState>();
    state->DoString(R"(
      P = Orvo.PlatformManager.Instance
      log = {}
      bound = {}
      function bound:onCallback(text) log[#log + 1] = 'callback ' .. text .. (self == bound and '' or ' ?') end
      function bound:onAppPause(paused) log[#log + 1] = 'pause ' .. tostring(paused) end
      function bound:onAppFocus(focused) log[#log + 1] = 'focus ' .. tostring(focused) end
    )",
                    "setup");
  }
  // The log level, the current activity and the object messages are reached through statics and
  // outlive the fixture, so they are put back here for the next test. The members are destroyed
  // after this runs.
  void TearDown() override {
    Orvo::Logger::LogLevel = 0;
    engine::AndroidPlayer::SetCurrentActivity(nullptr);
    engine::ObjectMessages::Clear();
  }
  std::vector<std::string> Lines() const { return orvo::test::UnstampedLines(console); }
  // The entries are joined inside Lua, since only the resulting string is read from the globals.
  // An empty log gives "".
  std::string Log() {
    state->DoString("joined = table.concat(log, '|')", "join");
    return state->Globals().GetString("joined").value_or("");
  }
  // The expression is pasted into a chunk and passed through tostring, so nil arrives as "nil" and
  // false as "false". It runs again on each call, side effects included.
  std::string Eval(const std::string& expression) {
    state->DoString("result = tostring(" + expression + ")", "eval");
    return state->Globals().GetString("result").value_or("");
  }
  // Frames until the condition holds (the unpacking worker and the file read run on their own
  // threads); a wall-clock bound keeps a broken build from hanging.
  bool FramesUntil(const std::function<bool()>& done) {
    // The condition is tested before each frame, so one that already holds steps no frame. The
    // pause of 1 ms leaves the other threads time to work, and the steady clock keeps the limit
    // independent of changes to the system time.
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20); !done();
         std::this_thread::sleep_for(std::chrono::milliseconds(1))) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      player->Step();
    }
    return true;
  }

  // Members are destroyed in reverse order: the Lua state goes first, then the player, and the
  // console capture last, so it still sees what the other two print while ending.
  engine::ConsoleCapture console;
  orvo::test::TestPlayer player;
  std::unique_ptr<orvo::lua::LuaState> state;
};

TEST_F(PlatformManagerTest, PlatformMessagesReachTheBoundTableOnTheMainThread) {
  ASSERT_NE(engine::GameObject::Find("OrvoBridge"), nullptr);
  EXPECT_EQ(Eval("P.ovBridge.gameObject.name"), "OrvoBridge");
  // With no table bound, this message is logged by the bridge and used up by the frame. It is not
  // kept for a later Bind, as the log checked below shows.
  engine::ObjectMessages::Post("OrvoBridge", "CallBack", "before bind");
  player.Frames(1);
  state->DoString("P:Bind(bound)", "bind");
  // The join ends the posting thread before the log is checked, so an empty log shows that
  // delivery waits for a frame and not that the thread was slow.
  std::thread([] {
    engine::ObjectMessages::Post("OrvoBridge", "CallBack", R"({"event":"paid"})");
  }).join();
  EXPECT_EQ(Log(), "") << "delivered by the next frame, not on the posting thread";
  player.Frames(1);
  EXPECT_EQ(Log(), R"(callback {"event":"paid"})");
  EXPECT_TRUE(console.Contains("BridgeCallBack:before bind"));
  EXPECT_TRUE(console.Contains(R"(BridgeCallBack:{"event":"paid"})"));

  // SendToLua calls the bound table at once, with no frame in between. After Dispose, direct sends
  // and bridge messages are both dropped without an error.
  state->DoString("P:SendToLua('direct'); P:Dispose(); P:SendToLua('dropped')", "dispose");
  engine::ObjectMessages::Post("OrvoBridge", "CallBack", "after dispose");
  player.Frames(1);
  EXPECT_EQ(Log(), R"(callback {"event":"paid"}|callback direct)");

  // A manager made again keeps the one bridge object the platform side knows.
  engine::GameObject* bridge = PlatformManager::Instance()->ovBridge->GetGameObject();
  // The frame leaves time for a destruction that is put off to take effect. The next Instance()
  // call must then return a manager with the same object, which is why pointers are compared and
  // not names.
  PlatformManager::Instance()->DestroySelf();
  player.Frames(1);
  EXPECT_EQ(PlatformManager::Instance()->ovBridge->GetGameObject(), bridge);
}

TEST_F(PlatformManagerTest, AFailingCallbackIsReportedAndLaterMessagesStillArrive) {
  state->DoString(R"(
    P:Bind({ onCallback = function(self, text)
      if text == 'bad' then error('cannot handle ' .. text) end
      log[#log + 1] = text
    end })
  )",
                  "bind");
  // Both texts are posted before the same frame, so an error raised for the first must not stop
  // the delivery of the second.
  for (const char* text : {"bad", "good"}) {
    engine::ObjectMessages::Post("OrvoBridge", "CallBack", text);
  }
  engine::ObjectMessages::Post("Nobody", "CallBack", "lost");
  player.Frames(1);
  EXPECT_EQ(Log(), "good");
  // The count is 1 for two faults: the Lua error counts, while the message to an unknown object
  // leaves just a console line.
  EXPECT_EQ(player->ErrorCount(), 1);
  EXPECT_TRUE(console.Contains("cannot handle bad"));
  EXPECT_TRUE(console.Contains("SendMessage: object Nobody not found!"));
}

TEST_F(PlatformManagerTest, PauseAndFocusReachTheBoundFunctions) {
  // With nothing bound, the pause change must pass without an error and leave nothing in the log.
  state->DoString("Engine.PlatformEvents.Pause(true)", "unbound");
  player.Frames(1);
  // The handler is borrowed from `bound` and so writes to the same log, where a wrongly routed
  // focus change would show up.
  state->DoString(R"(
    P:Bind({ onAppPause = bound.onAppPause })
    Engine.PlatformEvents.Focus(false)
  )",
                  "partial");
  player.Frames(1);
  EXPECT_EQ(Log(), "") << "a table without onAppFocus drops focus changes";
  state->DoString("P:Bind(bound)", "bind");
  // Changes posted through the player and changes raised from script end in the same handlers, in
  // the order they were made.
  player->PostApplicationPause(true);
  player->PostApplicationFocus(false);
  state->DoString("Engine.PlatformEvents.Pause(false); Engine.PlatformEvents.Focus(true)", "raise");
  player.Frames(1);
  EXPECT_EQ(Log(), "pause true|focus false|pause false|focus true");
}

TEST_F(PlatformManagerTest, WindowEventsBecomePauseAndFocus) {
  state->DoString("P:Bind(bound)", "bind");
  // The braces zero the whole event, so just the type and the kind of window change carry a value.
  const auto window = [](Uint8 change) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = change;
    return event;
  };
  for (const SDL_Event& event :
       {window(SDL_WINDOWEVENT_FOCUS_LOST), window(SDL_WINDOWEVENT_MINIMIZED),
        window(SDL_WINDOWEVENT_MOVED), window(SDL_WINDOWEVENT_RESTORED),
        window(SDL_WINDOWEVENT_FOCUS_GAINED)}) {
    engine::ForwardLifecycleEvent(*player, event);
  }
  // Five events give four entries, because moving a window changes neither pause nor focus. Focus
  // lost and gained map to focus false and true, minimized and restored to pause true and false.
  player.Frames(1);
  EXPECT_EQ(Log(), "focus false|pause true|pause false|focus true");
}

TEST_F(PlatformManagerTest, GetPlatformNamesEveryEmulatedPlatform) {
  const struct {
    RuntimePlatform platform;
    const char* name;
  } cases[] = {{RuntimePlatform::DesktopEditor, "Windows"},
               {RuntimePlatform::Android, "Android"},
               {RuntimePlatform::IPhonePlayer, "IOS"},
               {RuntimePlatform::LinuxPlayer, "NAN"}};
  for (const auto& c : cases) {
    engine::Application::SetPlatform(c.platform);
    EXPECT_EQ(Eval("P:GetPlatform()"), c.name);
  }
  // The list is compared whole, so the four queries together log exactly one error. The platform
  // with no name of its own still gets an answer, "NAN", and not an exception.
  EXPECT_EQ(console.Errors(), std::vector<std::string>{"Check The RuntimePlatform"});
  EXPECT_EQ(Eval("P:GetVersion()"), engine::Application::Version());
  state->DoString("P:OpenURL('https://example.org/help')", "open");
  EXPECT_EQ(engine::Application::OpenedURLs().back(), "https://example.org/help");
  // Quitting is a request that the player records; the test process goes on running.
  state->DoString("P:Quit()", "quit");
  EXPECT_TRUE(player->QuitRequested());
}

TEST_F(PlatformManagerTest, DoLuaStringStoresWhatTheChunkReturns) {
  // `fields` holds the expected table content as sorted key=value pairs. One result is stored
  // under the given name, several get an index from 0 added (res0, res1, res2), a nil name becomes
  // "key", and a chunk that returns nothing stores nothing.
  const struct {
    const char* call;
    const char* fields;
  } cases[] = {
      {"P:DoLuaString('return 1, 2, 3', 'res', env)", "res0=1 res1=2 res2=3"},
      {"P:DoLuaString('return 7', '', env)", "key=7"},
      {"P:DoLuaString('return 7', nil, env)", "key=7"},
      {"P:DoLuaString('return base * 2', 'double', env)", "base=21 double=42"},
      {"P:DoLuaString('local x = 1', 'k', env)", ""},
      {"P:DoLuaString('return 1', 'k', nil)", ""},
  };
  for (const auto& c : cases) {
    // The table is made anew for each case, so no stored result carries over. The loop leaves out
    // `base` while it is still 21 and sorts the rest, because pairs has no fixed order.
    state->DoString(std::string("env = { base = 21 }\n") + c.call + R"(
      local keys = {}
      for k, v in pairs(env or {}) do if k ~= 'base' or v ~= 21 then keys[#keys + 1] = k .. '=' .. tostring(v) end end
      table.sort(keys)
      fields = table.concat(keys, ' ')
    )",
                    "case");
    std::string expected = c.fields;
    // "base=21 " is eight characters long and is cut off because the loop above skips an unchanged
    // base: "base=21 double=42" becomes "double=42". The 42 also shows that the chunk reads its
    // variables from the table.
    if (expected.rfind("base=21 ", 0) == 0) expected = expected.substr(8);
    EXPECT_EQ(state->Globals().GetString("fields").value_or("?"), expected) << c.call;
  }
  EXPECT_EQ(Eval("_G.res0"), "nil") << "the chunk ran in the table, not in the globals";
  // An error inside the chunk is not swallowed: it passes through DoLuaString and leaves the outer
  // DoString as a ScriptError.
  EXPECT_THROW(state->DoString("P:DoLuaString('error(\"boom\")', 'k', {})", "raise"),
               orvo::lua::ScriptError);
}

TEST_F(PlatformManagerTest, ActivityCallsWithoutAnActivityFailAsTheTableSays) {
  engine::Application::SetPlatform(RuntimePlatform::Android);
  EXPECT_EQ(Eval("P:CallFunc('pay', '{}')"), "false");
  EXPECT_EQ(Eval("P:CallFuncString('name', '')"), "nil");
  EXPECT_EQ(Eval("P:CallFuncBool('ready', '')"), "false");
  EXPECT_EQ(Eval("P:CallFuncInt('level', '')"), "-1");
  EXPECT_EQ(Eval("P:HasPermission('android.permission.CAMERA')"), "false");
  // Five queries leave four errors, so not each of them reports the absent activity, though they
  // all answer with a default.
  EXPECT_EQ(console.Errors(), std::vector<std::string>(4, "currentActivity is null!!!"));

  console.Clear();
  // The same defaults must come back when the activity exists but its methods throw, so a script
  // can't tell the two cases apart by the result.
  engine::AndroidPlayer::SetCurrentActivity(std::make_shared<ThrowingActivity>());
  EXPECT_EQ(Eval("P:CallFunc('pay', '{}')"), "false");
  EXPECT_EQ(Eval("P:CallFuncString('name', '')"), "nil");
  EXPECT_EQ(Eval("P:CallFuncBool('ready', '')"), "false");
  EXPECT_EQ(Eval("P:CallFuncInt('level', '')"), "-1");
  // A Java exception is logged as an ordinary line with its own text, not as an error as an absent
  // activity is.
  EXPECT_TRUE(console.Errors().empty());
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{
                "java.lang.NoSuchMethodError: pay", "java.lang.NoSuchMethodError: name",
                "java.lang.NoSuchMethodError: ready", "java.lang.NoSuchMethodError: level"}));
}

TEST_F(PlatformManagerTest, OnOtherPlatformsThereIsNoActivity) {
  // An activity is set on purpose: the emulated platform decides, so on the iPhone it must be
  // treated as absent.
  engine::AndroidPlayer::SetCurrentActivity(std::make_shared<engine::StandInActivity>());
  engine::Application::SetPlatform(RuntimePlatform::IPhonePlayer);
  EXPECT_EQ(Eval("P:CallFunc('pay', '{}')"), "false");
  EXPECT_EQ(console.Errors(), std::vector<std::string>{"currentActivity is null!!!"});
}

TEST_F(PlatformManagerTest, TheStandInActivityLogsCallsAndKeepsPermissions) {
  engine::Application::SetPlatform(RuntimePlatform::Android);
  engine::AndroidPlayer::SetCurrentActivity(std::make_shared<engine::StandInActivity>());
  state->DoString(R"(
    P:Bind(bound)
    local camera, mic = 'android.permission.CAMERA', 'android.permission.RECORD_AUDIO'
    answers = tostring(P:HasPermission(camera))
    P:RequestPermission(camera)
    answers = answers .. ' ' .. tostring(P:HasPermission(camera))
    P:CallFunc('revokePermission', mic)
    P:RequestPermission(mic)
    answers = answers .. ' ' .. tostring(P:HasPermission(mic))
    calls = tostring(P:CallFunc('pay', '{"id":3}')) .. ' ' .. P:CallFuncString('name', 'x') .. '|' ..
      tostring(P:CallFuncBool('ready', '')) .. ' ' .. P:CallFuncInt('level', '')
    P:CallFunc('sendMessage', 'from java')
  )",
                  "standin");
  EXPECT_EQ(state->Globals().GetString("answers"), "false true false");
  // Nothing stands between the space and the bar because CallFuncString returned an empty string,
  // unlike the nil returned when there is no activity.
  EXPECT_EQ(state->Globals().GetString("calls"), "true |false 0");
  EXPECT_TRUE(console.Contains(R"(Activity.pay({"id":3}))"));
  // The text sent by sendMessage comes back through the bridge and needs a frame to reach the
  // bound table.
  player.Frames(1);
  EXPECT_EQ(Log(), "callback from java");
}

class ObbTest : public PlatformManagerTest {
 protected:
  fs::path Writable() const { return Orvo::ConfigManager::WriteablePath(); }
  // Zips two small files from a staging folder into the expansion file. Each temporary stream
  // closes at the end of its statement, so the content is written out before CreateZip reads it.
  // The folder for the archive is made first, since it may not exist yet.
  void MakeObb(const std::string& name) {
    const fs::path source = player.Game().Path() / "obb-source";
    fs::create_directories(source / "bundles");
    std::ofstream(source / "bundles" / "ui.ov") << "bundle bytes";
    std::ofstream(source / "movie.txt") << "frames";
    const fs::path obb = Orvo::ConfigManager::ObbPath() + "/" + name;
    fs::create_directories(obb.parent_path());
    Orvo::OVZipUtil::CreateZip(obb.string(), source.string(), true, std::nullopt);
  }
  // Starts unpacking and steps frames until the newest code is 1, which comes last after success
  // and after failure alike. Before the first event, events[#events] is events[0], which is nil,
  // so the wait goes on. A failed ASSERT leaves just this helper, and the calling test continues.
  void UnZip() {
    state->DoString("events = {}; P:UnZipObb(function(code) events[#events + 1] = code end)",
                    "unzip");
    ASSERT_TRUE(FramesUntil([&] {
      state->DoString("last = events[#events]", "last");
      return state->Globals().GetNumber("last") == 1;
    }));
  }
  std::string Events() {
    state->DoString("joinedEvents = table.concat(events, ' ')", "events");
    return state->Globals().GetString("joinedEvents").value_or("");
  }
};

TEST_F(ObbTest, BeforeANameIsSetNothingIsChecked) {
  EXPECT_EQ(Eval("P:CheckObb('d41d8cd98f00b204e9800998ecf8427e')"), "false");
  EXPECT_EQ(Eval("P:GetObbMd5()"), "nil");
  // Both queries answer without printing anything when no name is set.
  EXPECT_TRUE(console.Messages().empty());
}

TEST_F(ObbTest, TheExpansionFileIsNamedCheckedUnpackedAndCleared) {
  MakeObb("main.7.org.orvo.game.obb");
  // The script passes the bare file name, and the manager puts the expansion folder in front of
  // it, as the logged path shows.
  state->DoString("P:SetObbName('main.7.org.orvo.game.obb')", "name");
  const std::string full = Orvo::ConfigManager::ObbPath() + "/main.7.org.orvo.game.obb";
  EXPECT_EQ(Lines().back(), "this.obbName: " + full);
  const std::string md5 = Orvo::OVUtil::FileMd5(full);
  EXPECT_EQ(Eval("P:GetObbMd5()"), md5);
  EXPECT_EQ(Eval("P:CheckObb('" + md5 + "')"), "true");
  std::string upper = md5;
  for (char& c : upper)
    c = static_cast<char>(std::toupper(c));
  // The digest is compared letter by letter, so the same value in upper case is refused. Servers
  // must send it in lower case, as FileMd5 returns it.
  EXPECT_EQ(Eval("P:CheckObb('" + upper + "')"), "false");
  EXPECT_EQ(Lines().back(), "obbName: " + full);

  fs::create_directories(Writable());
  // An older file under a name the archive also holds shows that unpacking replaces what is there.
  std::ofstream(Writable() / "movie.txt") << "an older movie";
  UnZip();
  // Code 0 marks the start and 1 the end; with no -1 between them, the unpacking succeeded.
  EXPECT_EQ(Events(), "0 1");
  std::ifstream movie(Writable() / "movie.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(movie), {}), "frames");
  EXPECT_TRUE(fs::exists(Writable() / "bundles" / "ui.ov"));
  const auto lines = console.Messages();
  // Each code is logged once, in a line that begins with the code, so the counts would also catch
  // an event raised twice.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("0  id:", 0) == 0; }),
            1);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("1  id:", 0) == 0; }),
            1);

  state->DoString("P:ClearFolder0()", "clear");
  // The writable folder itself is removed, not just its content, so later code has to create it
  // before writing.
  EXPECT_FALSE(fs::exists(Writable()));
  EXPECT_TRUE(fs::exists(full)) << "the expansion file lives outside the writable folder";
}

TEST_F(ObbTest, AMissingOrHostileArchiveEndsWithAFailureThenTheEnd) {
  state->DoString("P:SetObbName('missing.obb')", "name");
  UnZip();
  // A failure sends -1 and then still 1. Code 1 therefore means finished, not succeeded, and a
  // script has to remember whether a -1 came before it.
  EXPECT_EQ(Events(), "0 -1 1");
  EXPECT_TRUE(console.Contains("cannot open zip archive"));
  EXPECT_TRUE(console.Contains("-1  id:"));
}

TEST_F(PlatformManagerTest, ReadAssetsFileFetchesFromThePackagedAssets) {
  // The script names the file relative to StreamingAssets, without the folder.
  player.Game().Write("Assets/StreamingAssets/notice.txt", "welcome");
  state->DoString(R"(
    read = {}
    P:ReadAssetsFile('notice.txt', function(code, text) read.notice = code .. ' ' .. text end)
    P:ReadAssetsFile('absent.txt', function(code, text) read.absent = code end)
  )",
                  "read");
  // The two reads may finish in either order, so the wait covers both callbacks before anything is
  // compared.
  ASSERT_TRUE(
      FramesUntil([&] { return Eval("read.notice") != "nil" && Eval("read.absent") != "nil"; }));
  // Code 1 comes with the text of the file; code 0 reports a failed read, so the callback is also
  // called when there is nothing to read.
  EXPECT_EQ(Eval("read.notice"), "1 welcome");
  EXPECT_EQ(Eval("read.absent"), "0");

  // The same name must work once the platform is Android, where the packaged assets are reached by
  // another path.
  engine::Application::SetPlatform(RuntimePlatform::Android);
  state->DoString(
      "P:ReadAssetsFile('notice.txt', function(code, text) read.phone = code .. ' ' .. text end)",
      "phone");
  ASSERT_TRUE(FramesUntil([&] { return Eval("read.phone") != "nil"; }));
  EXPECT_EQ(Eval("read.phone"), "1 welcome") << "the emulated phone's package path";
}

}  // namespace
