/*
 * Tests OVTcpClient over real sockets against a server in the same process. Connect does its work
 * in later player frames, and results, packets and faults queue up until Tick calls the callbacks,
 * so most tests pump frames and ticks until a condition holds. The connect callback gets 0. The
 * close callback gets 31 when the server ended the connection, 41 for a bad header or an unknown
 * host, 60 for a refused connection, 10 for a failed send and 50 for the client's own Close. A
 * fault is only reported; closing is left to the caller.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "NetTestSupport.h"
#include "core/Logger.h"
#include "engine/console/Console.h"
#include "net/NetworkManager.h"

namespace {

using namespace orvo::nettest;
using Orvo::OVSocketState;

class TcpClientTest : public ::testing::Test {
 protected:
  void SetUp() override { Orvo::Logger::LogLevel = 1; }
  void TearDown() override { Orvo::Logger::LogLevel = 0; }

  // Comes first so that the codec is reset before the client in `rig` is made.
  orvo::devserver::WireSettings wire = ResetCodec();
  ClientRig rig;
  engine::ConsoleCapture console;
  // Refers to the recorder inside `rig`, so `rig` must be declared above it. Assigning Recorder{}
  // to it clears that same object, and callbacks that hold its address stay valid.
  Recorder& seen = rig.Seen();
};

// A port on 127.0.0.1 that nothing listens on.
int ClosedPort() {
  // The address is zero-initialised, so bind asks for port 0 and the system picks a free one.
  // getsockname reads the number back, and closing the socket without ever listening leaves a port
  // that refuses connections.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  // The port is stored in network byte order and has to be turned into the host's.
  return ntohs(address.sin_port);
}

TEST_F(TcpClientTest, PacketsGoBothWaysThroughTheServer) {
  // Without a script the server echoes each packet, so every code and body must come back as sent,
  // in the order sent.
  auto server = StartServer(wire);
  ASSERT_TRUE(rig.ConnectAndWait(server->Port()));
  EXPECT_EQ(rig.Client().Status(), OVSocketState::Connected);
  for (int code = 1; code <= 20; ++code) {
    rig.Client().Send(static_cast<uint16_t>(code), Body("hello " + std::to_string(code)));
  }
  ASSERT_TRUE(rig.PumpUntil([&] { return seen.packets.size() == 20; }));
  for (int code = 1; code <= 20; ++code) {
    EXPECT_EQ(seen.packets[static_cast<size_t>(code - 1)].first, code);
    EXPECT_EQ(seen.packets[static_cast<size_t>(code - 1)].second,
              Body("hello " + std::to_string(code)));
  }
  EXPECT_EQ(seen.order.front(), "c0");
  EXPECT_TRUE(seen.closes.empty());
  EXPECT_TRUE(console.Errors().empty());
}

TEST_F(TcpClientTest, TheConnectionIsMadeTwoFramesLater) {
  auto server = StartServer(wire);
  rig.Connect(server->Port());
  EXPECT_EQ(rig.Client().Status(), OVSocketState::Connecting);
  // Step runs a frame without a Tick, which lets the test see the socket connect before any
  // callback has run.
  rig.Player().Step();
  EXPECT_EQ(rig.Client().Status(), OVSocketState::Connecting);
  rig.Player().Step();
  EXPECT_EQ(rig.Client().Status(), OVSocketState::Connected);
  EXPECT_TRUE(seen.connects.empty());  // the event waits for the next Tick
  rig.Client().Tick();
  EXPECT_EQ(seen.connects, std::vector<int>{0});
}

TEST_F(TcpClientTest, ALargeReplySplitOverManyWritesArrivesWhole) {
  // The packet of 307210 bytes leaves in pieces of 4000 and is larger than the receive buffer's
  // first 131072 bytes, so the buffer has to grow while the packet is still incomplete.
  auto server = StartServer(wire, "on 5 reply 6 fill:307200:a5 split=4000 gap=1");
  ASSERT_TRUE(rig.ConnectAndWait(server->Port()));
  rig.Client().Send(5, Body("big please"));
  ASSERT_TRUE(rig.PumpUntil([&] { return !seen.packets.empty(); }));
  EXPECT_EQ(seen.packets[0].first, 6);
  EXPECT_EQ(seen.packets[0].second, std::vector<uint8_t>(307200, 0xA5));
  EXPECT_TRUE(seen.closes.empty());
}

// Each body of 131062 bytes plus the 10-byte header makes exactly 131072. With no room left, a
// read of length 0 would return 0, the same value that means the peer has closed, so the test
// insists that no close is reported.
TEST_F(TcpClientTest, RepliesThatFillTheReceiveBufferExactlyAreNoError) {
  // 131072 bytes is the receive buffer's first size: a read can fill it to the last byte.
  auto server = StartServer(wire, "on 5 reply 6 fill:131062:11 ; reply 7 fill:131062:22");
  ASSERT_TRUE(rig.ConnectAndWait(server->Port()));
  rig.Client().Send(5, Body("fill it"));
  ASSERT_TRUE(rig.PumpUntil([&] { return seen.packets.size() == 2; }));
  EXPECT_EQ(seen.packets[0].second, std::vector<uint8_t>(131062, 0x11));
  EXPECT_EQ(seen.packets[1].second, std::vector<uint8_t>(131062, 0x22));
  EXPECT_TRUE(seen.closes.empty());
}

TEST_F(TcpClientTest, ServerFaultsArriveAsTheirEventCodes) {
  struct Case {
    const char* name;
    const char* script;
    int code;
    const char* logged;
  };
  // The second row ends the connection after 30 bytes of a 110-byte packet: that counts as a
  // close, 31, and the fragment is not delivered. The last three rows are header faults and share
  // code 41.
  const Case cases[] = {
      {"orderly close", "on 1 close", 31, "receive from server 0 bytes,closed it"},
      {"close mid-packet", "on 1 reply 2 fill:100:1 cut=30", 31,
       "receive from server 0 bytes,closed it"},
      {"wrong head token", "on 1 reply 2 text:x token=0x1111", 41, "Recv Error "},
      {"length below the header", "on 1 reply 2 text:x length=4", 41, "packet length 4"},
      {"huge length", "on 1 reply 2 text:x length=0xfffffff0", 41, "packet length 4294967280"},
  };
  Orvo::NetworkManager::SetPrintBytes(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every round starts a new server with its first keys, while the client's have moved on in the
    // round before, so the client must be reset too.
    wire = ResetCodec();
    auto server = StartServer(wire, c.script);
    // Clears the last round's events. Otherwise the wait for a close below would be satisfied at
    // once.
    seen = Recorder{};
    ASSERT_TRUE(rig.ConnectAndWait(server->Port()));
    rig.Client().Send(1, Body("go"));
    ASSERT_TRUE(rig.PumpUntil([&] { return !seen.closes.empty(); }));
    EXPECT_EQ(seen.closes.front(), c.code);
    EXPECT_TRUE(seen.packets.empty());
    // Reported once; the connection stays until the scripts close it.
    for (int i = 0; i < 20; ++i) {
      rig.Player().Step();
      rig.Client().Tick();
    }
    EXPECT_EQ(seen.closes.size(), 1u);
    // The client still holds its socket after the fault, so this Close does real work and adds a
    // 50 behind the fault's code.
    rig.Client().Close();
    rig.Client().Tick();
    EXPECT_EQ(seen.closes.back(), 50);
  }
}

TEST_F(TcpClientTest, EventMessagesAreLoggedWhilePrintBytesIsOn) {
  auto server = StartServer(wire, "on 1 close");
  // Set before connecting, so that the message of the successful connect, code 0, is logged as
  // well. It carries the same "CloseCallback" label as the close events.
  Orvo::NetworkManager::SetPrintBytes(true);
  ASSERT_TRUE(rig.ConnectAndWait(server->Port()));
  rig.Client().Send(1, Body("go"));
  ASSERT_TRUE(rig.PumpUntil([&] { return !seen.closes.empty(); }));
  // The flag is static and would outlast the test, so it is switched off before the checks.
  Orvo::NetworkManager::SetPrintBytes(false);
  EXPECT_TRUE(console.Contains("CloseCallback:  code 0, msg success connect socket"));
  EXPECT_TRUE(
      console.Contains("CloseCallback:  code 31, msg receive from server 0 bytes,closed it"));
  EXPECT_TRUE(console.Contains("Send Bef:"));
}

TEST_F(TcpClientTest, RefusedOrUnresolvableConnectionsFail) {
  rig.Connect(ClosedPort());
  ASSERT_TRUE(rig.PumpUntil([&] { return !seen.closes.empty(); }));
  // A refused connection is told through the close callback with 60; the connect callback is not
  // used for failures.
  EXPECT_EQ(seen.closes, std::vector<int>{60});
  EXPECT_EQ(rig.Client().Status(), OVSocketState::Closed);
  // The closed socket is still held: Close reports 50.
  rig.Client().Close();
  rig.Client().Tick();
  EXPECT_EQ(seen.closes, (std::vector<int>{60, 50}));

  seen = Recorder{};
  // Names under .invalid are reserved and don't resolve, so the attempt fails before there is a
  // socket to connect. That is why the Close below has nothing to report, unlike after the refusal
  // above.
  rig.Client().Connect("no-such-host.invalid", 1, seen.OnConnect(), seen.OnPacket(),
                       seen.OnClose());
  ASSERT_TRUE(rig.PumpUntil([&] { return !seen.closes.empty(); }));
  EXPECT_EQ(seen.closes, std::vector<int>{41});
  rig.Client().Close();  // nothing held: no event
  rig.Client().Tick();
  EXPECT_EQ(seen.closes, std::vector<int>{41});
}

TEST_F(TcpClientTest, CloseWithoutASocketDoesNothing) {
  rig.Client().Close();
  rig.Client().Tick();
  EXPECT_TRUE(seen.order.empty());
  // This line is logged when a held socket is being closed, so its absence shows that Close
  // stopped before doing anything.
  EXPECT_FALSE(console.Contains("Start to Close Socket ..."));
}

TEST_F(TcpClientTest, ConnectingAgainClosesFirstAndReportsItBeforeTheNewResult) {
  auto server = StartServer(wire);
  ASSERT_TRUE(rig.ConnectAndWait(server->Port()));
  // The new callbacks keep this recorder's address, so it has to live as long as the client may
  // still tick in this test.
  Recorder second;
  rig.Client().Connect("127.0.0.1", server->Port(), second.OnConnect(), second.OnPacket(),
                       second.OnClose());
  ASSERT_TRUE(rig.PumpUntil([&] { return !second.connects.empty(); }));
  // The 50 belongs to the first connection but reaches the second recorder, because Connect swaps
  // the callbacks before it closes the old socket.
  EXPECT_EQ(second.order, (std::vector<std::string>{"x50", "c0"}));
  EXPECT_EQ(seen.closes.size(), 0u);  // the old callbacks were replaced first
  EXPECT_TRUE(console.Contains("Start to Close Socket ..."));
  EXPECT_TRUE(console.Contains("Socket Closed "));
}

TEST_F(TcpClientTest, ANewerAttemptReplacesOneStillWaiting) {
  auto server = StartServer(wire);
  rig.Connect(server->Port());
  // No frame has run since the first call, so that attempt is still waiting and must be dropped
  // without an event or a connection of its own.
  rig.Connect(server->Port());
  ASSERT_TRUE(rig.PumpUntil([&] { return !seen.connects.empty(); }));
  // Gives a second connect event, if there were one, time to show up before the count is checked.
  for (int i = 0; i < 5; ++i) {
    rig.Player().Step();
    rig.Client().Tick();
  }
  EXPECT_EQ(seen.connects, std::vector<int>{0});
  // The system can complete a connection before the server's thread accepts it, so the client's
  // success alone doesn't mean the count is up to date.
  ASSERT_TRUE(rig.PumpUntil([&] { return server->ConnectionsAccepted() >= 1; }));
  EXPECT_EQ(server->ConnectionsAccepted(), 1u);
}

TEST_F(TcpClientTest, APacketSentBeforeConnectingIsWrittenOnceConnected) {
  auto server = StartServer(wire);
  // The packet waits in the send queue, so Connect must not empty that queue when it sets up the
  // new connection.
  rig.Client().Send(9, Body("early"));
  ASSERT_TRUE(rig.ConnectAndWait(server->Port()));
  ASSERT_TRUE(rig.PumpUntil([&] { return !seen.packets.empty(); }));
  EXPECT_EQ(seen.packets[0].second, Body("early"));
}

TEST_F(TcpClientTest, ReconnectingKeepsTheKeyStreams) {
  // The server carries its key streams across connections, as the client does.
  auto server = StartServer(wire, "", /*sharedKeys=*/true);
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(rig.ConnectAndWait(server->Port())) << round;
    rig.Client().Send(1, Body("round " + std::to_string(round)));
    // The recorder isn't cleared between rounds, so round 0 waits for 1 packet, round 1 for 2 and
    // round 2 for 3.
    ASSERT_TRUE(
        rig.PumpUntil([&] { return seen.packets.size() == static_cast<size_t>(round + 1); }));
    EXPECT_EQ(seen.packets.back().second, Body("round " + std::to_string(round)));
    // Closing leaves the codec alone. If it reset the keys, the server's continued streams would
    // no longer match in the next round.
    rig.Client().Close();
    rig.Client().Tick();
  }
  EXPECT_EQ(seen.closes, (std::vector<int>{50, 50, 50}));
}

TEST_F(TcpClientTest, ACallbackThatClosesGetsItsEventNextFrame) {
  auto server = StartServer(wire);
  std::vector<int> closes;
  bool closedInCallback = false;
  rig.Client().Connect(
      "127.0.0.1", server->Port(),
      [&](int) {
        // Close runs inside Tick here. Its 50 has to wait for the next Tick and not join the
        // delivery in progress.
        rig.Client().Close();
        closedInCallback = true;
      },
      [](int, std::span<const uint8_t>) {}, [&](int code) { closes.push_back(code); });
  ASSERT_TRUE(rig.PumpUntil([&] { return closedInCallback; }));
  // PumpUntil checks its condition before it runs another frame, so no further Tick has happened
  // since the callback.
  EXPECT_TRUE(closes.empty());
  rig.Client().Tick();
  EXPECT_EQ(closes, std::vector<int>{50});
}

// A server that speaks first and then hangs up: connect event, packets and close event all
// wait for one tick, which delivers them in the order they happened.
TEST_F(TcpClientTest, OneTickDeliversConnectPacketsAndCloseInArrivalOrder) {
  auto server = StartServer(wire, "connect reply 7 text:hi ; reply 8 text:there ; close");
  rig.Connect(server->Port());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Frames without ticks: everything queues until the receive thread has seen the end (the
  // close event comes after the packets it read).
  while (rig.Client().QueuedEventCount() < 2) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    rig.Frames(1);
  }
  EXPECT_TRUE(seen.order.empty());
  rig.Client().Tick();
  ASSERT_EQ(seen.order.size(), 4u);
  EXPECT_EQ(seen.order[0], "c0");
  EXPECT_EQ(seen.order[1], "p7");
  EXPECT_EQ(seen.order[2], "p8");
  // Only the kind of event is checked here, not its code.
  EXPECT_EQ(seen.order[3][0], 'x');
}

TEST_F(TcpClientTest, WritingToAConnectionTheServerEndedReportsASendError) {
  auto server = StartServer(wire, "on 1 close");
  ASSERT_TRUE(rig.ConnectAndWait(server->Port()));
  rig.Client().Send(1, Body("go"));
  ASSERT_TRUE(rig.PumpUntil([&] { return !seen.closes.empty(); }));
  // The peer is gone: writes fail with a closed-socket error (possibly after one that the
  // system still accepts).
  ASSERT_TRUE(rig.PumpUntil([&] {
    // The condition itself sends, so a new packet goes out on every round until one of the writes
    // fails.
    rig.Client().Send(2, Body("anyone?"));
    return seen.closes.size() > 1;
  }));
  // Entry 0 is the server's close from the first wait; the failed write comes after it as 10.
  EXPECT_EQ(seen.closes[1], 10);
}

TEST_F(TcpClientTest, IPv6LoopbackWorksWhenTheMachineHasIt) {
  orvo::devserver::ServerSettings settings;
  settings.host = "::1";
  settings.wire = wire;
  orvo::devserver::DevServer server(std::move(settings));
  try {
    // Start throws when ::1 can't be used, and GTEST_SKIP then leaves the test, so a machine
    // without IPv6 counts as skipped and not failed.
    server.Start();
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no IPv6 loopback: " << e.what();
  }
  rig.Connect(server.Port(), "::1");
  // Waits for any event and not just a connect, so a failed attempt ends the wait at once and is
  // reported by the next check.
  ASSERT_TRUE(rig.PumpUntil([&] { return !seen.order.empty(); }));
  ASSERT_EQ(seen.connects, std::vector<int>{0});
  rig.Client().Send(3, Body("six"));
  ASSERT_TRUE(rig.PumpUntil([&] { return !seen.packets.empty(); }));
  EXPECT_EQ(seen.packets[0].second, Body("six"));
}

}  // namespace
