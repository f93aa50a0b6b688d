/*
 * Runs the client's receive path without a socket. A server-side packet stream enciphers packets,
 * the tests append the bytes to a loop buffer, DoReceive takes whole packets out of it, and Tick
 * hands them to the recorder's callbacks. DoReceive returns the number of bytes an incomplete
 * packet still lacks, or 0, and throws OVProtocolError for a bad header. The cipher state moves on
 * with the packets, so bytes must be fed in the order they were encoded, and the codec settings
 * are static, so each test starts by resetting them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>

#include "NetTestSupport.h"
#include "core/Logger.h"
#include "engine/console/Console.h"
#include "net/NetworkManager.h"
#include "net/OVBufferTool.h"
#include "net/OVLoopBuffer.h"

namespace {

using namespace orvo::nettest;
using Orvo::OVBytes;
using Orvo::OVLoopBuffer;

// Builds what a server sends: enciphered packets with the server's send state.
class ServerSide {
 public:
  explicit ServerSide(const orvo::devserver::WireSettings& wire) : stream_(wire) {}
  OVBytes Packet(uint16_t code, const OVBytes& body,
                 orvo::devserver::PacketStream::Overrides overrides = {}) {
    OVBytes out;
    stream_.Encode(code, body, out, overrides);
    return out;
  }

 private:
  // Carries the send state from packet to packet. A new ServerSide starts again from the first
  // keys and so matches only a client whose decode keys were just set as well.
  orvo::devserver::PacketStream stream_;
};

class ReceivePathTest : public ::testing::Test {
 protected:
  void SetUp() override { Orvo::Logger::LogLevel = 1; }
  void TearDown() override { Orvo::Logger::LogLevel = 0; }

  // Feeds `bytes` to the receive path in the given pieces, then delivers.
  void Feed(const OVBytes& bytes, const std::vector<size_t>& cuts) {
    // Cuts are ascending positions in `bytes`, not lengths: 27 bytes with the cut {5} arrive as
    // 0..5 and 5..27. The loop runs once more than there are cuts to feed the tail, so an empty
    // list feeds everything in one piece.
    size_t at = 0;
    for (size_t i = 0; i <= cuts.size(); ++i) {
      const size_t end = i < cuts.size() ? cuts[i] : bytes.size();
      loop.ApendBuf(
          OVBytes(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(end)));
      // Called after each piece, as after a socket read, so partial packets have to stay in `loop`
      // between calls.
      rig.Client().DoReceive(loop);
      at = end;
    }
    rig.Client().Tick();
  }

  // Members are initialised in this order: ResetCodec must set the client's codec and give `wire`
  // its value before `server` is built from it.
  orvo::devserver::WireSettings wire = ResetCodec();
  ServerSide server{wire};
  ClientRig rig;
  OVLoopBuffer loop{Orvo::OVSocketConst::maxRecvBufferSize};
  engine::ConsoleCapture console;

  void SetCallbacks() {
    // Used for its callbacks, which Connect stores at once. The attempt itself waits for player
    // frames, and these tests call only Tick, so no connection is made.
    rig.Client().Connect("", 0, rig.Seen().OnConnect(), rig.Seen().OnPacket(),
                         rig.Seen().OnClose());
  }
};

TEST_F(ReceivePathTest, APacketSplitAtEveryBytePositionArrivesOnceWhole) {
  SetCallbacks();
  const OVBytes body = Body("split me anywhere");
  // The packet is 10 header bytes plus 17 of body, so the cuts run from 1 to 26: the first ones
  // split the header, 10 falls between header and body, and the rest split the body. Every round
  // encodes a new packet because both cipher states have moved on.
  for (size_t cut = 1; cut < 10 + body.size(); ++cut) {
    rig.Seen().packets.clear();
    Feed(server.Packet(7, body), {cut});
    ASSERT_EQ(rig.Seen().packets.size(), 1u) << cut;
    EXPECT_EQ(rig.Seen().packets[0].first, 7);
    EXPECT_EQ(rig.Seen().packets[0].second, body) << cut;
  }
  EXPECT_EQ(loop.ReadableSize(), 0);
}

TEST_F(ReceivePathTest, ManyPacketsInOneReceiveAreDeliveredInOrderInOneTick) {
  SetCallbacks();
  OVBytes all;
  for (uint16_t code = 1; code <= 50; ++code) {
    // Packet N carries N bytes of value N, so a boundary found in the wrong place shows up as a
    // wrong size.
    const OVBytes p = server.Packet(code, OVBytes(code, static_cast<uint8_t>(code)));
    all.insert(all.end(), p.begin(), p.end());
  }
  Feed(all, {});
  ASSERT_EQ(rig.Seen().packets.size(), 50u);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(rig.Seen().packets[static_cast<size_t>(i)].first, i + 1);
    EXPECT_EQ(rig.Seen().packets[static_cast<size_t>(i)].second.size(), static_cast<size_t>(i + 1));
  }
}

TEST_F(ReceivePathTest, NineBytesWaitTenArePeeked) {
  SetCallbacks();
  const OVBytes p = server.Packet(3, {});
  ASSERT_EQ(p.size(), 10u);  // an empty body makes a 10-byte packet
  loop.ApendBuf(OVBytes(p.begin(), p.begin() + 9));
  // Nine bytes are one short of a header, so the length can't be known yet. The answer is 0, not
  // an amount still needed, and the bytes stay in the buffer.
  EXPECT_EQ(rig.Client().DoReceive(loop), 0);
  EXPECT_EQ(loop.ReadableSize(), 9);
  loop.ApendBuf(OVBytes(p.begin() + 9, p.end()));
  EXPECT_EQ(rig.Client().DoReceive(loop), 0);
  rig.Client().Tick();
  ASSERT_EQ(rig.Seen().packets.size(), 1u);
  EXPECT_TRUE(rig.Seen().packets[0].second.empty());
}

TEST_F(ReceivePathTest, AnIncompletePacketReportsWhatItStillNeeds) {
  const OVBytes p = server.Packet(3, OVBytes(100, 1));
  loop.ApendBuf(OVBytes(p.begin(), p.begin() + 30));
  // The header announces 10 + 100 = 110 bytes and 30 are here, which leaves 80.
  EXPECT_EQ(rig.Client().DoReceive(loop), 80);
}

TEST_F(ReceivePathTest, BadHeadersAreProtocolErrorsAndNothingIsTakenOut) {
  struct Case {
    const char* name;
    orvo::devserver::PacketStream::Overrides overrides;
    const char* message;
  };
  // The length is compared and printed as an unsigned number: 0xFFFFFFF0 must appear as
  // 4294967280, where a signed int would give -16 and could slip under an upper bound.
  const Case cases[] = {
      {"wrong token", {0x1111, std::nullopt}, "Recv Error "},
      {"length 0", {std::nullopt, 0u}, "Recv Error: packet length 0 is outside 10..16777216"},
      {"length 7", {std::nullopt, 7u}, "Recv Error: packet length 7 is outside 10..16777216"},
      {"length 9", {std::nullopt, 9u}, "Recv Error: packet length 9 is outside 10..16777216"},
      {"huge length",
       {std::nullopt, 0xFFFFFFF0u},
       "Recv Error: packet length 4294967280 is outside 10..16777216"},
      {"one above the maximum",
       {std::nullopt, 16777217u},
       "Recv Error: packet length 16777217 is outside 10..16777216"},
  };
  for (const Case& c : cases) {
    // Client and server both go back to their first keys, so no case depends on the one before.
    ResetCodec();
    ServerSide fresh(wire);
    OVLoopBuffer buffer(1024);
    buffer.ApendBuf(fresh.Packet(5, OVBytes(20, 2), c.overrides));
    const int before = buffer.ReadableSize();
    try {
      rig.Client().DoReceive(buffer);
      ADD_FAILURE() << c.name;
    } catch (const Orvo::OVProtocolError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.name;
    }
    EXPECT_EQ(buffer.ReadableSize(), before) << c.name;
    // The peek did not advance the decode state: a good packet from the same start decodes.
    EXPECT_EQ(Orvo::OVEncoderDecoder::DecodeKeys()[1], static_cast<uint8_t>(kDecodeKeys[1]));
  }
  // The log shows the foreign token in decimal, 0x1111 = 4369, followed by the packet's length of
  // 10 + 20 = 30.
  EXPECT_TRUE(console.Contains("Recv Error 4369  30"));
}

TEST_F(ReceivePathTest, ALengthAtTheConfiguredMaximumIsAccepted) {
  SetCallbacks();
  Orvo::OVEncoderDecoder::SetMaxPacketSize(60);
  // The limit counts the header: 50 + 10 = 60 is just accepted, and 51 + 10 = 61 below is refused.
  Feed(server.Packet(9, OVBytes(50, 3)), {});
  ASSERT_EQ(rig.Seen().packets.size(), 1u);
  OVLoopBuffer buffer(1024);
  buffer.ApendBuf(server.Packet(9, OVBytes(51, 3)));
  EXPECT_THROW(rig.Client().DoReceive(buffer), Orvo::OVProtocolError);
}

// The limit is where the receive buffer's arithmetic still holds; a larger one is refused
// with a clear error and the setting kept.
TEST_F(ReceivePathTest, TheMaximumPacketSizeIsCappedWhereTheBufferArithmeticHolds) {
  using Orvo::OVEncoderDecoder;
  const uint32_t limit = OVEncoderDecoder::kMaxPacketSizeLimit;
  OVEncoderDecoder::SetMaxPacketSize(limit);
  EXPECT_EQ(OVEncoderDecoder::MaxPacketSize(), limit);
  // The sizes are 64-bit on purpose. The low 32 bits of 1 << 40 are all zero, so a value narrowed
  // before the check would pass as 0.
  for (int64_t size : {int64_t{limit} + 1, int64_t{INT32_MAX}, int64_t{1} << 40}) {
    try {
      Orvo::NetworkManager::SetMaxPacketSize(size);
      ADD_FAILURE() << size;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("SetMaxPacketSize: " + std::to_string(size) +
                                           " bytes is above the limit of 1073741824"),
                std::string::npos)
          << e.what();
    }
    EXPECT_EQ(OVEncoderDecoder::MaxPacketSize(), limit);
  }
  EXPECT_THROW(OVEncoderDecoder::SetMaxPacketSize(limit + 1), std::invalid_argument);
  // Too small a value is not an error: it is raised to 10, the length of a packet without a body.
  Orvo::NetworkManager::SetMaxPacketSize(3);
  EXPECT_EQ(OVEncoderDecoder::MaxPacketSize(), 10u);
}

TEST_F(ReceivePathTest, AThrowingCallbackStopsTheBatchAndEveryArrayGoesBack) {
  int calls = 0;
  rig.Client().Connect(
      "", 0, [](int) {},
      [&](int code, std::span<const uint8_t>) {
        ++calls;
        // The exception must not leave Tick. It is logged, and packets 3 and 4 of the same batch
        // are dropped without a callback.
        if (code == 2) throw std::runtime_error("script failed");
      },
      [](int) {});
  OVBytes all;
  for (uint16_t code = 1; code <= 4; ++code) {
    const OVBytes p = server.Packet(code, OVBytes(91, 1));
    all.insert(all.end(), p.begin(), p.end());
  }
  // Taken before the packets are decoded, because the pool is shared and only the difference
  // counts.
  const int pooled = Orvo::OVBufferTool::BufferCount();
  Feed(all, {});
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(console.Contains("Got exception :script failed"));
  // The four packet arrays (of a length no other test uses) were made and went back.
  EXPECT_EQ(Orvo::OVBufferTool::BufferCount(), pooled + 4);
  loop.ApendBuf(server.Packet(5, OVBytes(91, 1)));
  rig.Client().DoReceive(loop);
  rig.Client().Tick();
  // Two calls before plus packet 5 make 3. Had packets 3 and 4 been kept for this tick, the count
  // would be 5.
  EXPECT_EQ(calls, 3);  // the next frame delivers again
}

TEST_F(ReceivePathTest, NewDecodeKeysTakeEffectAtThePacketBoundary) {
  SetCallbacks();
  // The server restarts its send stream from new keys after the first packet, and the client
  // sets the same keys between the two packets' arrival.
  const OVBytes first = server.Packet(1, Body("old"));
  orvo::devserver::WireSettings rekeyed = wire;
  rekeyed.outKeys = {9, 9, 9, 9, 9, 9, 9, 9};
  // Encodes from the new keys' starting state, so the client can read it only if SetDecodeKeys
  // also restarts its stream.
  ServerSide restarted(rekeyed);
  const OVBytes second = restarted.Packet(2, Body("new"));
  Feed(first, {});
  const int nines[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  // Has to come after the first Feed, which decodes the old packet completely; set earlier, the
  // new keys would garble it.
  Orvo::OVEncoderDecoder::SetDecodeKeys(nines);
  Feed(second, {});
  ASSERT_EQ(rig.Seen().packets.size(), 2u);
  EXPECT_EQ(rig.Seen().packets[1].second, Body("new"));
}

}  // namespace
