/*
 * Checks the byte layout, cursor rules and growth of the stream buffer, then the pools that reuse
 * arrays and streams. Stream tests build input with Bytes or capture output with Written and
 * compare whole arrays. The pools are static and shared by the tests, so pool tests measure counts
 * and bytes against a value read first, and put back limits or drain arrays where later tests
 * could be affected.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "net/OVBufferTool.h"
#include "net/OVStreamBuffer.h"

namespace {

using Orvo::OVBufferTool;
using Orvo::OVBytes;
using Orvo::OVStreamBuffer;

// Takes ints so that values such as 0xAB need no cast at the call; each is cut to its low eight
// bits.
OVBytes Bytes(std::initializer_list<int> values) {
  OVBytes out;
  for (int v : values)
    out.push_back(static_cast<uint8_t>(v));
  return out;
}

// Starts from a fresh buffer for each write, so the used bytes are exactly what that one write
// produced.
OVBytes Written(const std::function<void(OVStreamBuffer&)>& write) {
  OVStreamBuffer buffer;
  write(buffer);
  return buffer.GetUsedBytes();
}

// The argument's type picks both width and byte order, so changing a type at a call changes the
// format. For example, 0x1234 is written as 12 34 from a uint16_t but as 34 12 from an int16_t.
TEST(StreamBufferTest, EveryWriteHasItsWidthAndByteOrder) {
  struct Case {
    const char* name;
    std::function<void(OVStreamBuffer&)> write;
    OVBytes expected;
  };
  const std::vector<Case> cases = {
      {"byte", [](auto& b) { b.Write(uint8_t{0xAB}); }, Bytes({0xAB})},
      {"ushort big-endian", [](auto& b) { b.Write(uint16_t{0x1234}); }, Bytes({0x12, 0x34})},
      {"short little-endian", [](auto& b) { b.Write(int16_t{0x1234}); }, Bytes({0x34, 0x12})},
      {"uint big-endian", [](auto& b) { b.Write(uint32_t{10}); }, Bytes({0, 0, 0, 0x0A})},
      {"int big-endian", [](auto& b) { b.Write(int32_t{-2}); }, Bytes({0xFF, 0xFF, 0xFF, 0xFE})},
      {"long big-endian", [](auto& b) { b.Write(int64_t{0x0102030405060708}); },
       Bytes({1, 2, 3, 4, 5, 6, 7, 8})},
      {"ulong little-endian", [](auto& b) { b.Write(uint64_t{0x0102030405060708}); },
       Bytes({8, 7, 6, 5, 4, 3, 2, 1})},
      {"float little-endian", [](auto& b) { b.Write(1.0f); }, Bytes({0, 0, 0x80, 0x3F})},
      {"double little-endian", [](auto& b) { b.Write(1.0); },
       Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
      {"array as is",
       [](auto& b) {
         // The temporary array lives until the end of the full expression, so the span is still
         // valid while Write copies from it.
         b.Write(std::span<const uint8_t>(Bytes({5, 6, 7})));
       },
       Bytes({5, 6, 7})},
      {"text without length", [](auto& b) { b.Write(std::string_view("hé")); },
       Bytes({'h', 0xC3, 0xA9})},
      {"text with byte length", [](auto& b) { b.WriteStringByte("ab"); }, Bytes({2, 'a', 'b'})},
      {"text with short length", [](auto& b) { b.WriteStringShort("ab"); },
       Bytes({2, 0, 'a', 'b'})},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Written(c.write), c.expected) << c.name;
}

// The reads run in the order of the bytes: 2, 3, 2, 4, 4 and 8 for the numbers, 4 for the string
// with its length byte, then three single bytes. That makes 30, the whole array, so nothing is
// left. The 24-bit read is little-endian: 01 02 03 gives 0x030201.
TEST(StreamBufferTest, ReadsTakeTheirWidthsWithoutSignExtension) {
  OVStreamBuffer b(
      Bytes({0xFF, 0xFF, 0x01, 0x02, 0x03, 0x12, 0x34, 0, 0, 0,   0x0A, 0xFF, 0xFF, 0xFF, 0xFE,
             1,    2,    3,    4,    5,    6,    7,    8, 3, 'a', 'b',  'c',  0xE9, 1,    0}));
  EXPECT_EQ(b.ReadInt16(), 65535);
  EXPECT_EQ(b.ReadInt24(), 0x030201);
  EXPECT_EQ(b.ReadUInt16(), 0x1234);
  EXPECT_EQ(b.ReadUInt32(), 10u);
  EXPECT_EQ(b.ReadInt32(), -2);
  EXPECT_EQ(b.ReadInt64(), 0x0102030405060708);
  EXPECT_EQ(b.ReadString(), "abc");
  EXPECT_EQ(b.ReadChar(), char16_t{0xE9});
  EXPECT_TRUE(b.ReadBoolean());
  EXPECT_FALSE(b.ReadBoolean());
  EXPECT_EQ(b.bytesAvailable(), 0);
}

// Signed and unsigned 64-bit values use opposite byte orders, so each must be read by the method
// matching its write.
TEST(StreamBufferTest, WrittenValuesReadBack) {
  OVStreamBuffer b;
  b.Write(int64_t{-5});
  b.Write(uint64_t{0xFEDCBA9876543210});
  b.Write(2.5);
  b.SetPos(0);
  EXPECT_EQ(b.ReadInt64(), -5);
  EXPECT_EQ(b.ReadUInt64(), 0xFEDCBA9876543210u);
  EXPECT_EQ(b.ReadDouble(), 2.5);
}

TEST(StreamBufferTest, ReadsPastTheArrayThrowInsteadOfTouchingMemory) {
  OVStreamBuffer b(Bytes({1, 2, 3}));
  // One byte remains after position 2, too few for a 16-bit read. SetPos itself accepts positions
  // outside the array, as -4 and 1000 show below; the range is checked when reading.
  b.SetPos(2);
  EXPECT_THROW(b.ReadUInt16(), std::out_of_range);
  EXPECT_EQ(b.Pos(), 2);  // a failed read does not move the cursor
  EXPECT_THROW(b.ReadBytes(5), std::out_of_range);
  EXPECT_THROW(b.ReadBytes(-1), std::out_of_range);
  b.SetPos(-4);
  EXPECT_THROW(b.ReadByte(), std::out_of_range);
  b.SetPos(1000);
  EXPECT_THROW(b.ReadString(1), std::out_of_range);
}

// A new buffer holds 64 bytes, and capacity rises in steps of 64 by what is lacking. At position
// 60, growing by 10 needs 70, which is 6 short, so one step gives 128; growing by 70 is 66 short,
// so two steps give 192. Growing by 4 fits exactly and changes nothing.
TEST(StreamBufferTest, GrowRoundsTheShortfallToWholeGranules) {
  struct Case {
    int pos;
    int grow;
    int capacity;
  };
  for (const Case c :
       {Case{60, 10, 128}, Case{60, 70, 192}, Case{60, 4, 64}, Case{0, 64, 64}, Case{0, 65, 128}}) {
    OVStreamBuffer b;
    b.SetPos(c.pos);
    b.Grow(c.grow);
    EXPECT_EQ(b.Capacity(), c.capacity) << c.pos << "+" << c.grow;
    EXPECT_EQ(static_cast<int>(b.Buf().size()), c.capacity);
  }
}

TEST(StreamBufferTest, GrowKeepsTheUsedBytes) {
  OVStreamBuffer b;
  // These 64 bytes fill the initial array, so the four-byte write that follows has to grow it and
  // carry the old content over.
  for (int i = 0; i < 64; ++i)
    b.Write(static_cast<uint8_t>(i));
  b.Write(uint32_t{0xA1B2C3D4});
  const OVBytes used = b.GetUsedBytes();
  ASSERT_EQ(used.size(), 68u);
  for (int i = 0; i < 64; ++i)
    EXPECT_EQ(used[static_cast<size_t>(i)], i);
  EXPECT_EQ(used[64], 0xA1);
}

// Used is a high-water mark, not the cursor. After the two-byte rewrite the cursor is at 2, and
// MovePos(1) takes it to 3, still below 4. Move(5) then reaches 8 and pulls Used up with it.
TEST(StreamBufferTest, RewritingTheStartLeavesUsedAlone) {
  OVStreamBuffer b;
  b.Write(uint32_t{0x01020304});
  b.SetPos(0);
  b.Write(uint16_t{0xAABB});
  EXPECT_EQ(b.GetUsed(), 4);
  EXPECT_EQ(b.GetUsedBytes(), Bytes({0xAA, 0xBB, 3, 4}));
  b.MovePos(1);
  EXPECT_EQ(b.GetUsed(), 4);
  b.Move(5);
  EXPECT_EQ(b.GetUsed(), 8);
}

TEST(StreamBufferTest, AppendGoesBehindUsedNotPos) {
  OVStreamBuffer a;
  a.Write(Bytes({1, 2, 3}));
  a.SetPos(1);
  OVStreamBuffer tail(Bytes({7, 8}));
  a.Append(tail);
  EXPECT_EQ(a.GetUsedBytes(), Bytes({1, 2, 3, 7, 8}));
  EXPECT_EQ(a.Pos(), 1);

  // Pos far below Used: growing for Pos is not enough, the array is rebuilt to fit.
  OVStreamBuffer big(70);
  std::vector<uint8_t> seventy(70, 9);
  big.Write(std::span<const uint8_t>(seventy));
  big.SetPos(0);
  // Used 70 plus the 30 appended bytes gives 100, so index 99 is the last appended byte.
  big.Append(OVStreamBuffer(OVBytes(30, 4)));
  EXPECT_EQ(big.GetUsed(), 100);
  EXPECT_EQ(big.GetUsedBytes()[99], 4);
}

TEST(StreamBufferTest, WrappingTakesTheArrayWithoutCopying) {
  OVBytes bytes = Bytes({1, 2, 3});
  // The address is taken before the move, as the vector is empty afterwards; equal addresses prove
  // that the storage itself was handed over, both in and out.
  const uint8_t* data = bytes.data();
  OVStreamBuffer b(std::move(bytes));
  EXPECT_EQ(b.Buf().data(), data);
  EXPECT_EQ(b.GetUsed(), 3);
  EXPECT_EQ(b.Capacity(), 3);
  const OVBytes back = b.TakeBuf();
  EXPECT_EQ(back.data(), data);
}

TEST(BufferToolTest, ArraysAreReusedByExactLengthAndComeBackZeroed) {
  OVBytes first = OVBufferTool::GetBuffer(16);
  // Filling with the same length keeps the storage, so the address still identifies this array,
  // and the non-zero bytes would reveal a missing clear later.
  first.assign(16, 0x5A);
  const uint8_t* data = first.data();
  OVBufferTool::RecycleBuffer(std::move(first));
  const OVBytes other = OVBufferTool::GetBuffer(17);
  EXPECT_NE(other.data(), data);
  EXPECT_EQ(other.size(), 17u);
  const OVBytes again = OVBufferTool::GetBuffer(16);
  EXPECT_EQ(again.data(), data);
  EXPECT_EQ(again, OVBytes(16, 0));
}

TEST(BufferToolTest, NonPositiveSizesAreRefusedAndEmptyArraysIgnored) {
  const int before = OVBufferTool::BufferCount();
  for (int size : {0, -1}) {
    try {
      OVBufferTool::GetBuffer(size);
      // Reached only when no exception was thrown, which makes silent acceptance of a bad size a
      // failure.
      ADD_FAILURE() << size;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "bufferSize must > 0!");
    }
  }
  OVBufferTool::RecycleBuffer(OVBytes{});
  EXPECT_EQ(OVBufferTool::BufferCount(), before);
}

TEST(BufferToolTest, ThePoolKeepsAtMostOneAboveItsLimit) {
  std::vector<OVBytes> arrays;
  // The number of arrays the pool can still take before it stands one above its limit. The five
  // extra ones must be dropped, so the count stops there.
  const int room = OVBufferTool::BUFFER_POOL_SIZE + 1 - OVBufferTool::BufferCount();
  for (int i = 0; i < room + 5; ++i)
    arrays.push_back(OVBytes(3, 1));
  for (OVBytes& a : arrays)
    OVBufferTool::RecycleBuffer(std::move(a));
  EXPECT_EQ(OVBufferTool::BufferCount(), OVBufferTool::BUFFER_POOL_SIZE + 1);
  // Drain what this test added, so that other tests see a pool with room.
  for (int i = 0; i < room; ++i)
    OVBufferTool::GetBuffer(3);
}

// The pool is capped by bytes as well as by count, and returning an array costs no fill: only
// GetBuffer, whose reader may look before writing, zeroes what it hands out.
TEST(BufferToolTest, ThePoolIsCappedByBytesAndZeroesOnlyForReaders) {
  const size_t limit = OVBufferTool::PoolByteLimit();
  // The limit is set relative to what the pool already holds, leaving room for exactly 100 bytes.
  // After 60 are stored, 61 more would make 121 and are dropped, while 40 reach 100 exactly and
  // are kept.
  OVBufferTool::SetPoolByteLimit(OVBufferTool::PooledBytes() + 100);
  const size_t before = OVBufferTool::PooledBytes();
  OVBufferTool::RecycleBuffer(OVBytes(60, 7));
  EXPECT_EQ(OVBufferTool::PooledBytes(), before + 60);
  OVBufferTool::RecycleBuffer(OVBytes(61, 7));  // would pass the limit: dropped
  EXPECT_EQ(OVBufferTool::PooledBytes(), before + 60);
  OVBufferTool::RecycleBuffer(OVBytes(40, 7));
  EXPECT_EQ(OVBufferTool::PooledBytes(), before + 100);
  // The old sevens are still there, which shows that neither recycling nor this call clears the
  // array.
  EXPECT_EQ(OVBufferTool::GetBufferToOverwrite(60), OVBytes(60, 7));
  EXPECT_EQ(OVBufferTool::GetBuffer(40), OVBytes(40, 0));
  EXPECT_EQ(OVBufferTool::PooledBytes(), before);
  EXPECT_EQ(OVBufferTool::GetBuffer(61), OVBytes(61, 0));  // new
  // The limit is static, so it must be restored for the tests that follow.
  OVBufferTool::SetPoolByteLimit(limit);
  EXPECT_EQ(OVBufferTool::kDefaultPoolByteLimit, size_t{32} << 20);
}

TEST(BufferToolTest, StreamsAreRecycledCleared) {
  auto stream = OVBufferTool::GetStream();
  stream->Write(uint32_t{7});
  OVStreamBuffer* raw = stream.get();
  // Counted while the stream is out of the pool: recycling adds one, fetching it again returns to
  // this number, and recycling null adds nothing.
  const int before = OVBufferTool::StreamCount();
  OVBufferTool::RecycleStream(std::move(stream));
  EXPECT_EQ(OVBufferTool::StreamCount(), before + 1);
  auto again = OVBufferTool::GetStream();
  EXPECT_EQ(again.get(), raw);
  EXPECT_EQ(again->GetUsed(), 0);
  EXPECT_EQ(again->Pos(), 0);
  OVBufferTool::RecycleStream(nullptr);
  EXPECT_EQ(OVBufferTool::StreamCount(), before);
}

// Three bytes are used of a larger array, and the result has length 3, not the capacity. With
// nothing used the call throws.
TEST(BufferToolTest, PooledUsedBytesHaveExactlyTheUsedLength) {
  OVStreamBuffer b;
  b.Write(uint16_t{0x0102});
  b.Write(uint8_t{3});
  EXPECT_EQ(b.GetUsedBytesFromPool(true), Bytes({1, 2, 3}));
  OVStreamBuffer empty;
  EXPECT_THROW(empty.GetUsedBytesFromPool(true), std::invalid_argument);
}

}  // namespace
