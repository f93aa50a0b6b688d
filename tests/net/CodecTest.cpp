/*
 * Checks the packet cipher, its checksum and the static encoder and decoder built on them. Simple
 * reference versions serve as the measure for the real cipher over many lengths, and fixed byte
 * vectors pin the format itself. The cipher changes its eight key bytes as it runs, so tests
 * compare key states as well as data, and both ends must process the same packets in the same
 * order. The encoder's keys, checksum settings and token are static, so the fixture and tests set
 * them before use.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "core/Logger.h"
#include "engine/console/Console.h"
#include "net/NetworkManager.h"
#include "net/OVBufferTool.h"
#include "net/OVCipher.h"
#include "net/OVEncoderDecoder.h"
#include "net/OVTcpClient.h"

namespace {

using Orvo::OVBytes;
using Orvo::OVCipher;
using Orvo::OVEncoderDecoder;
using Orvo::OVKeyState;

// The cipher written exactly as its definition reads, byte by byte.
void ReferenceEncode(OVKeyState& k, OVBytes& d) {
  if (d.empty()) return;
  // The first byte uses k[0] but leaves it unchanged; key bytes change from position 1 on.
  d[0] = static_cast<uint8_t>(d[0] ^ k[0]);
  for (size_t i = 1; i < d.size(); ++i) {
    const size_t j = i % 8;
    // d[i - 1] is already enciphered here, so each key byte depends on the output so far. With
    // kKeys and input 12 34, d[0] becomes 12 ^ 11 = 03, k[1] becomes (22 + 03) ^ 1 = 24, and d[1]
    // becomes 03 + (34 ^ 24) = 13, all in hex.
    k[j] = static_cast<uint8_t>(static_cast<uint8_t>(k[j] + d[i - 1]) ^ (i % 256));
    d[i] = static_cast<uint8_t>(d[i - 1] + (d[i] ^ k[j]));
  }
}

void ReferenceDecode(OVKeyState& k, OVBytes& d) {
  if (d.empty()) return;
  // The enciphered byte is kept aside because the next step needs it after d[0] has been
  // overwritten with plain text.
  uint8_t prev = d[0];
  d[0] = static_cast<uint8_t>(d[0] ^ k[0]);
  for (size_t i = 1; i < d.size(); ++i) {
    const size_t j = i % 8;
    const uint8_t t = static_cast<uint8_t>(static_cast<uint8_t>(prev + k[j]) ^ (i % 256));
    const uint8_t c = d[i];
    // Undoes the addition first, then the xor. For enciphered 03 13 at position 1, t is 24 and (13
    // - 03) ^ 24 gives back 34, in hex.
    d[i] = static_cast<uint8_t>(static_cast<uint8_t>(c - prev) ^ t);
    k[j] = t;
    prev = c;
  }
}

// The seed fixes the generator's sequence, so a failing length or packet fails again with the same
// bytes.
OVBytes Random(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  OVBytes out(n);
  for (auto& b : out)
    b = static_cast<uint8_t>(rng());
  return out;
}

constexpr OVKeyState kKeys{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};

TEST(CipherTest, FixedVectorIsStable) {
  // A peer speaks this format: these bytes (worked out independently of this code) must never
  // change.
  OVKeyState k = kKeys;
  OVBytes data{0x12, 0x34, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x03, 0x00, 0x01, 0xAB, 0xCD};
  OVCipher::Encode(k, data.data(), data.size());
  EXPECT_EQ(data,
            (OVBytes{0x03, 0x13, 0x57, 0xEF, 0x2F, 0xCB, 0x0F, 0xA2, 0x5D, 0xE6, 0x71, 0x40}));
  EXPECT_EQ(k, (OVKeyState{0xBB, 0x88, 0x20, 0x02, 0x40, 0x90, 0x44, 0x90}));
  OVKeyState d = kKeys;
  OVCipher::Decode(d, data.data(), data.size());
  EXPECT_EQ(data,
            (OVBytes{0x12, 0x34, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x03, 0x00, 0x01, 0xAB, 0xCD}));
  EXPECT_EQ(d, k);
}

// Lengths start at 0 to cover empty input and pass 256, where the position mixed into the key
// wraps to zero. Each direction starts from kKeys again, and the final key states must agree so
// that a following packet would decode.
TEST(CipherTest, FastPathsEqualTheDefinitionForEveryLength) {
  for (size_t n = 0; n < 300; ++n) {
    const OVBytes plain = Random(n, static_cast<uint32_t>(n));
    OVBytes fast = plain;
    OVBytes slow = plain;
    OVKeyState kf = kKeys;
    OVKeyState ks = kKeys;
    OVCipher::Encode(kf, fast.data(), fast.size());
    ReferenceEncode(ks, slow);
    ASSERT_EQ(fast, slow) << "encode " << n;
    ASSERT_EQ(kf, ks) << "encode keys " << n;
    OVKeyState df = kKeys;
    OVKeyState ds = kKeys;
    OVCipher::Decode(df, fast.data(), fast.size());
    ReferenceDecode(ds, slow);
    ASSERT_EQ(fast, slow) << "decode " << n;
    ASSERT_EQ(fast, plain) << "round trip " << n;
    ASSERT_EQ(df, ds) << "decode keys " << n;
    ASSERT_EQ(df, kf) << "both ends' states agree " << n;
  }
}

TEST(CipherTest, AStreamOfPacketsRoundTripsAndOrderMatters) {
  std::vector<OVBytes> packets;
  for (uint32_t i = 0; i < 20; ++i)
    packets.push_back(Random(10 + i * 37, 100 + i));
  std::vector<OVBytes> wire = packets;
  // One key state runs through all the packets without a reset, so each packet starts from the
  // keys the previous one left.
  OVKeyState enc = kKeys;
  for (auto& p : wire)
    OVCipher::Encode(enc, p.data(), p.size());

  std::vector<OVBytes> decoded = wire;
  OVKeyState dec = kKeys;
  for (auto& p : decoded)
    OVCipher::Decode(dec, p.data(), p.size());
  EXPECT_EQ(decoded, packets);
  EXPECT_EQ(dec, enc);

  // Skipping a packet garbles every later one.
  OVKeyState skip = kKeys;
  for (size_t i = 1; i < wire.size(); ++i) {
    OVBytes p = wire[i];
    OVCipher::Decode(skip, p.data(), p.size());
    EXPECT_NE(p, packets[i]) << i;
  }
}

// Position i changes key byte i % 8, and position 0 changes none. Eight bytes therefore reach keys
// 1 to 7 only; key 0 first changes at position 8, in the ninth byte.
TEST(CipherTest, KeyBytesChangeFromPositionOneOn) {
  struct Case {
    size_t length;
    std::array<bool, 8> changed;
  };
  const Case cases[] = {
      {1, {false, false, false, false, false, false, false, false}},
      {2, {false, true, false, false, false, false, false, false}},
      {8, {false, true, true, true, true, true, true, true}},
      {9, {true, true, true, true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    OVKeyState k = kKeys;
    OVBytes data(c.length, 0x5A);
    OVCipher::Encode(k, data.data(), data.size());
    for (size_t j = 0; j < 8; ++j) {
      // A changed byte could land on its old value by chance; these inputs do not.
      EXPECT_EQ(k[j] != kKeys[j], c.changed[j]) << c.length << " key " << j;
    }
  }
}

TEST(CipherTest, PeekGivesTheHeaderAndChangesNothing) {
  OVBytes packet{0xBE, 0xEF, 0x00, 0x01, 0x02, 0x03, 0x00, 0x00, 0x00, 0x05};
  OVKeyState enc = kKeys;
  OVCipher::Encode(enc, packet.data(), packet.size());
  const OVKeyState dec = kKeys;
  // The second pass would give other values if the first had advanced the keys.
  for (int twice = 0; twice < 2; ++twice) {
    uint16_t token = 0;
    uint32_t length = 0;
    OVCipher::PeekHeader(dec, packet.data(), token, length);
    EXPECT_EQ(token, 0xBEEF);
    EXPECT_EQ(length, 0x00010203u);
  }
  EXPECT_EQ(dec, kKeys);
}

TEST(CipherTest, ChecksumAddsBodyAndCodeBytesUnderTheMask) {
  struct Case {
    uint16_t start, mask, code;
    OVBytes body;
    uint16_t expected;
  };
  // The start value, both code bytes and the body bytes are added, then masked. In the third case
  // 0x1000 + 0xFF + 1 is 0x1100, and the mask 0x0FFF leaves 0x100.
  const Case cases[] = {
      {0, 0xFFFF, 0x0102, {}, 3},
      {0, 0xFFFF, 0x0000, {0xFF, 0xFF, 0xFF}, 765},
      {0x1000, 0x0FFF, 0x00FF, {1}, 0x100},
      {0xFFFF, 0xFFFF, 0x0001, {}, 0x0000},  // 32-bit total 0x10000, masked
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OVCipher::Checksum(c.start, c.mask, c.code, c.body), c.expected);
  }
}

// Resets both key states before every test, since encoding and decoding advance them. Logging is
// turned on for the tests that read the captured console, and the log level, dump switch and
// checksum settings are put back afterwards.
class EncoderDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each value has a bit above the low eight, so 0x111 must be stored as 0x11, giving kKeys.
    const int keys[8] = {0x111, 0x122, 0x133, 0x144, 0x155, 0x166, 0x177, 0x188};
    OVEncoderDecoder::SetEncodeKeys(keys);
    OVEncoderDecoder::SetDecodeKeys(keys);
    Orvo::Logger::LogLevel = 1;
  }
  void TearDown() override {
    Orvo::Logger::LogLevel = 0;
    Orvo::NetworkManager::SetPrintBytes(false);
    OVEncoderDecoder::SetChecksum(OVEncoderDecoder::kDefaultChecksumStart,
                                  OVEncoderDecoder::kDefaultChecksumMask);
  }
  engine::ConsoleCapture console;
};

TEST_F(EncoderDecoderTest, KeySettersKeepTheLowEightBits) {
  EXPECT_EQ(OVEncoderDecoder::EncodeKeys(), kKeys);
  EXPECT_EQ(OVEncoderDecoder::DecodeKeys(), kKeys);
  const int few[3] = {1, 2, 3};
  EXPECT_THROW(OVEncoderDecoder::SetEncodeKeys(few), std::invalid_argument);
}

TEST_F(EncoderDecoderTest, DecodeInsideALargerArrayTouchesOnlyItsRange) {
  OVBytes packet = Random(40, 7);
  const OVBytes plain = packet;
  OVEncoderDecoder::Encode(packet);
  // The packet fills indexes 5 to 44, so the 0xEE bytes at 4 and 45 are the nearest ones that an
  // overrun on either side would damage.
  OVBytes frame(48, 0xEE);
  std::copy(packet.begin(), packet.end(), frame.begin() + 5);
  OVEncoderDecoder::Decode(frame, 5, 40);
  EXPECT_EQ(OVBytes(frame.begin() + 5, frame.begin() + 45), plain);
  EXPECT_EQ(frame[4], 0xEE);
  EXPECT_EQ(frame[45], 0xEE);
  EXPECT_EQ(OVEncoderDecoder::DecodeKeys(), OVEncoderDecoder::EncodeKeys());
  // Offset 40 plus length 10 ends at 50, beyond the 48-byte frame. Likewise, offset 45 below
  // leaves only three bytes, too few for a token and length.
  EXPECT_THROW(OVEncoderDecoder::Decode(frame, 40, 10), std::out_of_range);
  uint16_t token = 0;
  uint32_t length = 0;
  EXPECT_THROW(OVEncoderDecoder::GetTokenAndLen(frame, 45, token, length), std::out_of_range);
}

// Seven bytes are one below the minimum. The refusal is only logged, not thrown, so a caller sees
// unchanged data and keys.
TEST_F(EncoderDecoderTest, ShortDecodesAreRefusedAndChangeNothing) {
  OVBytes data(7, 0x42);
  OVEncoderDecoder::Decode(data, 0, 7);
  EXPECT_EQ(data, OVBytes(7, 0x42));
  EXPECT_EQ(OVEncoderDecoder::DecodeKeys(), kKeys);
  EXPECT_TRUE(console.Contains("Decode data lenght < 8 -->"));
}

TEST_F(EncoderDecoderTest, DumpsOnlyWhileTheSwitchIsOn) {
  OVBytes data{0x0A, 0xFF};
  OVEncoderDecoder::printBytes("Send Bef:", data);
  EXPECT_FALSE(console.Contains("Send Bef:"));
  Orvo::NetworkManager::SetPrintBytes(true);
  OVEncoderDecoder::printBytes("Send Bef:", data);
  EXPECT_TRUE(console.Contains("Send Bef:0a ff "));
  OVBytes longer{1, 2, 3, 4};
  // The last two arguments are offset and count: from index 1, two bytes, so 02 03.
  OVEncoderDecoder::printBytes("Part:", longer, 1, 2);
  EXPECT_TRUE(console.Contains("Part:02 03 "));
}

TEST_F(EncoderDecoderTest, ChecksumFollowsItsSetting) {
  const OVBytes body{1, 2, 3};
  // The code is added by its bytes, not as a number: 1 + 0 + 1 + 2 + 3 = 7. A start of 0x10 then
  // makes it 0x17.
  EXPECT_EQ(OVEncoderDecoder::CalcChecksum(0x0100, body), 7);
  OVEncoderDecoder::SetChecksum(0x0010, 0x00FF);
  EXPECT_EQ(OVEncoderDecoder::CalcChecksum(0x0100, body), 0x17);
}

TEST_F(EncoderDecoderTest, PackedPacketsMatchAVectorWorkedOutApart) {
  // Two packets of one send stream, packed and enciphered as Send does. The expected bytes were
  // computed separately from the written definition of the format: token 0x4F56, code 70000
  // (travels as 0x1170), a 300-byte body so that positions pass 256, checksum defaults; then an
  // empty-body packet that continues the key stream.
  const uint16_t savedToken = OVEncoderDecoder::headToken.load();
  OVEncoderDecoder::headToken = 0x4F56;
  const int keys[8] = {3, 1, 4, 1, 5, 9, 2, 6};
  OVEncoderDecoder::SetEncodeKeys(keys);
  Orvo::OVTcpClient client([] { return nullptr; });
  OVBytes body(300);
  for (size_t i = 0; i < body.size(); ++i)
    body[i] = static_cast<uint8_t>(i * 7);

  OVBytes first = client.packSendData(static_cast<uint16_t>(70000 & 0xFFFF), body);
  // Ten header bytes plus the 300 of the body. The total, 310 or 0x136, is also the length field
  // at bytes 2 to 5. Bytes 6 and 7 hold the checksum: the body sums to 37470 and the code bytes
  // add 0x11 + 0x70 = 129, giving 37599 or 0x92DF.
  ASSERT_EQ(first.size(), 310u);
  EXPECT_EQ(OVBytes(first.begin(), first.begin() + 10),
            (OVBytes{0x4F, 0x56, 0x00, 0x00, 0x01, 0x36, 0x92, 0xDF, 0x11, 0x70}));
  OVEncoderDecoder::Encode(first);
  EXPECT_EQ(OVBytes(first.begin(), first.begin() + 16),
            (OVBytes{0x4C, 0x66, 0xCE, 0x9A, 0x34, 0x42, 0x12, 0xD2, 0x9E, 0x31, 0xC4, 0x60, 0x59,
                     0xE2, 0x18, 0x33}));
  // This window spans position 256, where the position byte wraps.
  EXPECT_EQ(OVBytes(first.begin() + 250, first.begin() + 262),
            (OVBytes{0xBE, 0x77, 0x8D, 0x7E, 0xB9, 0xAA, 0xDE, 0xE7, 0x45, 0x04, 0x62, 0xD0}));
  EXPECT_EQ(OVBytes(first.end() - 8, first.end()),
            (OVBytes{0x1C, 0xF0, 0xF1, 0xF2, 0xC0, 0xBF, 0x95, 0x6D}));
  EXPECT_EQ(OVEncoderDecoder::EncodeKeys(),
            (OVKeyState{0x0B, 0x10, 0xD6, 0xE0, 0xF0, 0xF5, 0x9B, 0xD7}));

  // The keys are not reset between the packets: the first byte is 0x4F ^ 0x0B = 0x44, using the
  // key byte left by the first one.
  OVBytes second = client.packSendData(1, {});
  OVEncoderDecoder::Encode(second);
  EXPECT_EQ(second, (OVBytes{0x44, 0x47, 0x66, 0xAB, 0x4A, 0x7A, 0x8D, 0xEF, 0xE1, 0x1F}));
  EXPECT_EQ(OVEncoderDecoder::EncodeKeys(),
            (OVKeyState{0xF2, 0x3F, 0x1F, 0x45, 0x9F, 0x3A, 0x13, 0x63}));
  Orvo::OVBufferTool::RecycleBuffer(std::move(first));
  Orvo::OVBufferTool::RecycleBuffer(std::move(second));
  OVEncoderDecoder::headToken = savedToken;
}

}  // namespace
