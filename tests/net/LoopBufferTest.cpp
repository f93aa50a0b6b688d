/*
 * Drives OVLoopBuffer directly, without sockets: the tests move its write and read indices by hand
 * or append bytes, then check indices, array size and contents. The write index is where the next
 * bytes go, the read index where the next read starts, and their difference is what is readable.
 * Space is made by moving unread bytes to the front or by growing the array. Index faults are only
 * logged, so the fixture captures the console to check their text, while refused growth and
 * refused reads are checked as exceptions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "core/Logger.h"
#include "engine/console/Console.h"
#include "net/OVBufferTool.h"
#include "net/OVLoopBuffer.h"

namespace {

using Orvo::OVBytes;
using Orvo::OVLoopBuffer;

class LoopBufferTest : public ::testing::Test {
 protected:
  // The level is shared by the whole process, so TearDown puts it back to 0 for the tests that
  // follow.
  void SetUp() override { Orvo::Logger::LogLevel = 1; }
  void TearDown() override { Orvo::Logger::LogLevel = 0; }
  engine::ConsoleCapture console;
};

TEST_F(LoopBufferTest, MakingSpaceCompactsOrGrowsAsTheSpaceAllows) {
  struct Case {
    const char* name;
    int size, written, read, ensure;
    int expectSize, expectRead, expectWrite;
  };
  // In the first row 131072 - 100000 = 31072 bytes are writable, too few for 65536, but the 99990
  // read bytes raise that to 131062, so the 10 unread bytes move to the front. In the third row
  // the request exceeds the usual step of 131072, so the array grows by the request itself: 131072
  // + 200000 = 331072.
  const Case cases[] = {
      {"dead space in front suffices: compact", 131072, 100000, 99990, 65536, 131072, 0, 10},
      {"full, nothing read: grow by 128 KiB", 131072, 131072, 0, 65536, 262144, 0, 131072},
      {"larger than the growth step", 131072, 0, 0, 200000, 331072, 0, 0},
      {"room already: nothing moves", 131072, 100, 50, 1000, 131072, 50, 100},
      {"everything read: both indices 0", 131072, 131072, 131072, 65536, 131072, 0, 0},
  };
  for (const Case& c : cases) {
    OVLoopBuffer b(c.size);
    for (int i = 0; i < c.written; ++i)
      b.Buf()[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    b.WriteMove(c.written);
    b.ReadMove(c.read);
    b.EnsureWritableBytes(c.ensure);
    EXPECT_EQ(b.Size(), c.expectSize) << c.name;
    EXPECT_EQ(static_cast<int>(b.Buf().size()), c.expectSize) << c.name;
    EXPECT_EQ(b.ReadIndex(), c.expectRead) << c.name;
    EXPECT_EQ(b.WriteIndex(), c.expectWrite) << c.name;
    // The unread bytes survive the move.
    if (b.ReadableSize() > 0) {
      // The fill repeats every 256 bytes, so the first unread byte must equal the low 8 bits of
      // the read count. For 99990 that is 150, which compaction has to bring to index 0.
      EXPECT_EQ(b.Buf()[static_cast<size_t>(b.ReadIndex())], static_cast<uint8_t>(c.read))
          << c.name;
    }
  }
  EXPECT_TRUE(console.Errors().empty());
}

// The array grows with the bytes that arrive: a header that claims a huge packet costs one
// read chunk, and a large packet that does arrive is copied a few times, not once per step.
TEST_F(LoopBufferTest, ReceiveRoomFollowsTheBytesThatArriveNotAClaimedLength) {
  constexpr int kChunk = 65536;
  OVLoopBuffer claimed(1024);
  claimed.ApendBuf(OVBytes(10, 1));
  // Ten bytes have arrived and 1 GiB is claimed; the claim may add one growth step at most.
  claimed.EnsureReceiveRoom(kChunk, int64_t{1} << 30);
  EXPECT_LE(claimed.Size(), 1024 + OVLoopBuffer::Max_Grow_Size);

  OVLoopBuffer b(1024);
  const int64_t packet = 16 << 20;
  int moves = 0;
  while (b.ReadableSize() < packet) {
    b.EnsureReceiveRoom(kChunk, packet - b.ReadableSize());
    const uint8_t* before = b.Buf().data();
    const int n = static_cast<int>(std::min<int64_t>(b.WritableSize(), packet - b.ReadableSize()));
    // Moving the write index stands in for a socket read that filled the room; the contents don't
    // matter here.
    b.WriteMove(n);
    b.EnsureReceiveRoom(kChunk, packet - b.ReadableSize());
    if (b.Buf().data() != before) ++moves;
  }
  // 16 MiB in chunks of 64 KiB is 256 chunks, so growing by a fixed chunk each time would go far
  // past 12 moves. Growth has to scale with what is already held.
  EXPECT_LE(moves, 12);
  EXPECT_LE(b.Size(), 2 * packet + OVLoopBuffer::Max_Grow_Size);
}

// Growth arithmetic is checked, never left to overflow an int.
TEST_F(LoopBufferTest, GrowingPastTheIntLimitThrowsAndChangesNothing) {
  OVLoopBuffer b(1024);
  b.WriteMove(1024);
  // The buffer is full and nothing is read, so compaction can't help and the size must grow. Even
  // the smaller request overflows: 1024 + INT32_MAX - 1000 is 24 above INT32_MAX.
  for (int len : {INT32_MAX, INT32_MAX - 1000}) {
    EXPECT_THROW(b.MakeSpace(len), std::length_error) << len;
    EXPECT_EQ(b.Size(), 1024);
    EXPECT_EQ(b.WriteIndex(), 1024);
  }
}

TEST_F(LoopBufferTest, CompactionKeepsTheArray) {
  OVLoopBuffer b(131072);
  const uint8_t* data = b.Buf().data();
  b.WriteMove(100000);
  b.ReadMove(99990);
  b.MakeSpace(65536);
  // The same address shows that the bytes moved inside the array and nothing was allocated.
  EXPECT_EQ(b.Buf().data(), data);
}

TEST_F(LoopBufferTest, IndexFaultsAreLoggedAndKept) {
  OVLoopBuffer b(16);
  b.WriteMove(4);
  b.ReadMove(6);
  EXPECT_EQ(b.ReadIndex(), 6);
  EXPECT_TRUE(console.Contains("[ReadMove]write index:4 is not bigger than read index:6"));
  // The indices stay as they were set, so the differences go negative: 4 - 6 = -2 readable here,
  // and 16 - 24 = -8 writable below.
  EXPECT_EQ(b.ReadableSize(), -2);
  EXPECT_TRUE(console.Contains("[ReadableBytes]write index:4 is not bigger than read index:6"));
  b.WriteMove(20);
  EXPECT_TRUE(console.Contains("write index is out of range."));
  EXPECT_EQ(b.WritableSize(), -8);
  EXPECT_TRUE(console.Contains("write index:24 is bigger than size:16"));
}

TEST_F(LoopBufferTest, TypedReadsAdvanceAndStopAtTheArrayEnd) {
  OVLoopBuffer b(8);
  b.ApendBuf(OVBytes{0x12, 0x34, 0x01, 0x02, 0x03, 'h', 'i', 0xFF});
  // The two widths use opposite byte orders: 0x12 0x34 reads high byte first as 0x1234, while 01
  // 02 03 reads low byte first as 0x030201.
  EXPECT_EQ(b.ReadUInt16(), 0x1234);
  EXPECT_EQ(b.ReadInt24(), 0x030201);
  EXPECT_EQ(b.ReadString(2), "hi");
  EXPECT_EQ(b.ReadByte(), 0xFF);
  EXPECT_THROW(b.ReadByte(), std::out_of_range);
  EXPECT_EQ(b.ReadIndex(), 8);
}

TEST_F(LoopBufferTest, ApendBufGrowsWhenNeeded) {
  OVLoopBuffer b(4);
  b.ApendBuf(OVBytes{1, 2, 3});
  // One byte is free and nothing has been read, so three more bytes force a growth by a full step,
  // and the first three must be carried over.
  b.ApendBuf(OVBytes{4, 5, 6});
  EXPECT_EQ(b.ReadableSize(), 6);
  EXPECT_EQ(b.Size(), 4 + OVLoopBuffer::Max_Grow_Size);
  EXPECT_EQ(b.ReadBytes(6), (OVBytes{1, 2, 3, 4, 5, 6}));
}

TEST_F(LoopBufferTest, PooledReadsHaveTheExactLength) {
  OVLoopBuffer b(32);
  b.ApendBuf(OVBytes{9, 8, 7, 6});
  const OVBytes first = b.ReadBytesUsePool(3, true);
  // Vector equality compares lengths too, so a pooled array longer than the 3 bytes asked for
  // would fail.
  EXPECT_EQ(first, (OVBytes{9, 8, 7}));
  EXPECT_THROW(b.ReadBytesUsePool(0, true), std::invalid_argument);
  // Past the array's end: refused, nothing consumed.
  b.ReadMove(1);
  EXPECT_THROW(b.ReadBytesUsePool(40, true), std::out_of_range);
  EXPECT_EQ(b.ReadIndex(), 4);
}

}  // namespace
