// The network manager as scripts use it: a Lua script against the local server.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "NetTestSupport.h"
#include "bindings/Bindings.h"
#include "lua/LuaState.h"
#include "lua/ScriptError.h"
#include "net/NetworkManager.h"

namespace {

using namespace orvo::nettest;

// The server's part: echo code 4464, a 300 KB reply written in many pieces, a close, a packet
// with a foreign head token.
constexpr const char* kServerScript = R"(
on 4464 echo
on 5 reply 6 fill:307200:a5 split=3000
on 7 close
on 8 reply 9 text:x token=0x1111
on * echo
)";

// Steps through a conversation, one stage per event; `stage` tells the test how far it got.
constexpr const char* kClientScript = R"(
local NM = Orvo.NetworkManager
stage, log, bodies = 0, {}, {}
local function on_connect(code)
  log[#log + 1] = 'c' .. code
  if stage == 0 then
    NM.Send(70000, 'hi\0there')           -- travels as code 4464, bytes kept exactly
    NM.Send(5, 'big')
  elseif stage == 3 then
    NM.Send(1, 'again')                   -- after reconnecting, key streams carried on
  end
end
local function on_packet(code, body)
  log[#log + 1] = 'p' .. code
  bodies[#bodies + 1] = body
  if code == 6 then
    assert(#body == 307200 and body:byte(1) == 0xa5 and body:byte(-1) == 0xa5)
    stage = 1
    NM.Send(7, 'bye')                     -- the server closes: 31
  elseif code == 1 then
    stage = 4
    NM.Send(8, 'bad')                     -- a reply with a foreign token: 41
  end
end
local function on_close(code)
  log[#log + 1] = 'x' .. code
  if code == 31 and stage == 1 then
    stage = 2
    NM.Close()                            -- 50 arrives next frame
  elseif code == 50 and stage == 2 then
    stage = 3
    NM.Connect('127.0.0.1', PORT, on_connect, on_packet, on_close)
  elseif code == 41 and stage == 4 then
    stage = 5
  end
end
assert(not NM.PrintBytes())
NM.SetHeadToken(TOKEN)
NM.SetEncodeKeys(3, 1, 4, 1, 5, 9, 2, 6)
NM.SetDecodeKeys(2 + 256, 7, 1, 8, 2, 8, 1, 8)   -- values keep their low 8 bits
NM.Close()                                      -- nothing to close: no callback
NM.Connect('127.0.0.1', PORT, on_connect, on_packet, on_close)
)";

// The script holds the whole conversation in its callbacks, and the test only runs frames until
// `stage` reaches 5. Each stage depends on the event before it, so a missing or misplaced event
// leaves `stage` at the point where things stopped.
TEST(ScriptNetTest, AScriptTalksToTheServerAndSeesEveryEvent) {
  const orvo::devserver::WireSettings wire = ResetCodec();
  // Shared keys are needed because the script connects twice: the client's key streams go on after
  // the reconnect, and the server's have to go on with them.
  auto server = StartServer(wire, kServerScript, /*sharedKeys=*/true);
  orvo::test::TestPlayer player;
  orvo::bindings::Install();
  orvo::lua::LuaState state;
  Orvo::NetworkManager::Instance();
  // PORT and TOKEN must be set before the script is loaded, since its top-level code already uses
  // them to configure and connect.
  state.Globals().Set("PORT", server->Port());
  state.Globals().Set("TOKEN", static_cast<int>(kToken));
  try {
    state.DoString(kClientScript, "@client.lua");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (state.Globals().GetNumber("stage").value_or(0) < 5 &&
           std::chrono::steady_clock::now() < deadline) {
      // The loop makes no call to the client's Tick: the frames and the Lua state's tick are what
      // drives the network here.
      player.Frames(1);
      state.Tick();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Reached on timeout too, and then the failure shows the last stage.
    EXPECT_EQ(state.Globals().GetNumber("stage").value_or(0), 5);
    // Code 70000 comes back as 4464 because the wire keeps 16 bits: 70000 - 65536. In the log x31
    // is the server's close, x50 the script's own Close and x41 the foreign token. The second body
    // is the 300 KB reply, so 'again' is the third. The raw string leaves \0 for Lua to turn into
    // a zero byte.
    state.DoString(R"(
      local seen = table.concat(log, ' ')
      assert(seen == 'c0 p4464 p6 x31 x50 c0 p1 x41', seen)
      assert(bodies[1] == 'hi\0there' and bodies[3] == 'again')
      assert(Orvo.NetworkManager.GetServerMode() == Orvo.ConfigManager.ServerMode)
      Orvo.NetworkManager.Instance:Dispose()
    )",
                   "@check.lua");
  } catch (const orvo::lua::ScriptError& e) {
    // A failed assert inside the Lua code arrives here as a ScriptError, so its message becomes
    // the test's failure text.
    FAIL() << e.what();
  }
  // Dispose closed the connection; its 50 waits for the next tick.
  EXPECT_EQ(Orvo::NetworkManager::TcpClient().Status(), Orvo::OVSocketState::Closed);
  // The waiting event calls a Lua function, so it is delivered here while `state` is still alive.
  Orvo::NetworkManager::TcpClient().Tick();
}

TEST(ScriptNetTest, BadArgumentsReachTheScript) {
  orvo::test::TestPlayer player;
  orvo::bindings::Install();
  orvo::lua::LuaState state;
  // Each call gives too few arguments: a code without a body, two keys out of eight, and a connect
  // without port or callbacks. The error has to come out of DoString as a ScriptError.
  for (const char* code :
       {"Orvo.NetworkManager.Send('x')", "Orvo.NetworkManager.SetEncodeKeys(1, 2)",
        "Orvo.NetworkManager.Connect(1)"}) {
    EXPECT_THROW(state.DoString(code, "@bad.lua"), orvo::lua::ScriptError) << code;
  }
}

}  // namespace
