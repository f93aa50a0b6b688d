#pragma once
#include <climits>
#include <cstdint>
#include <string>

#include "net/OVBytes.h"
#include "net/OVTypedReader.h"

namespace Orvo {

// The receive thread's byte store: one linear array with a read and a write index. The socket
// writes straight into Buf() at WriteIndex(); packets are taken from ReadIndex(). When the space
// behind the write index runs short the unread bytes move to the front, or the array is replaced
// by a larger one; it never wraps around. No lock: one thread owns an instance.
//
// Index faults (moving an index past the other or past the end) are logged as errors and the
// index keeps its new value; reads that would leave the array throw std::out_of_range.
class OVLoopBuffer : public OVTypedReader<OVLoopBuffer> {
 public:
  // The least number of bytes by which the array grows.
  static constexpr int Max_Grow_Size = 131072;

  explicit OVLoopBuffer(int size);

  // A new zero-filled array of `size` bytes; both indices 0.
  void RestBytes(int size);

  OVBytes& Buf() { return buf_; }
  const OVBytes& Buf() const { return buf_; }
  int Size() const { return size_; }
  int ReadIndex() const { return readIndex_; }
  int WriteIndex() const { return writeIndex_; }

  // writeIndex - readIndex; a negative result is logged and returned.
  int ReadableSize() const;
  // size - writeIndex; a negative result is logged and returned.
  int WritableSize() const;

  // The largest array: indices are ints. Growth past it throws std::length_error.
  static constexpr int64_t kMaxSize = INT32_MAX;

  // Makes room for `len` bytes behind the write index unless there is room already.
  void EnsureWritableBytes(int len);
  // Room for the next receive while a packet of `want` more bytes is pending: `chunk` bytes,
  // or up to as many bytes as are already here, so that the array grows with the bytes that
  // actually arrive (doubling at most), never to a length a header merely claims.
  void EnsureReceiveRoom(int chunk, int64_t want);
  // Moves the unread bytes to the front when the dead space in front and the space behind
  // suffice; otherwise grows the array by `len` (at least Max_Grow_Size). Both indices then
  // describe the unread bytes from position 0. Throws std::length_error (changing nothing)
  // when the array would pass kMaxSize.
  void MakeSpace(int len);

  // After the caller put `len` bytes into Buf() at the old WriteIndex().
  void WriteMove(int len);
  // Skips `len` unread bytes without copying them.
  void ReadMove(int len);
  // Keeps at most `readable` unread bytes, dropping the rest behind them.
  void Truncate(int readable);
  // Copies all of `bytes` behind the write index, growing first when needed.
  void ApendBuf(const OVBytes& bytes);

  // The next `count` bytes in an array of exactly that length from OVBufferTool's pool; the
  // caller promises to hand it back (the flag is not consulted). Throws for a count of 0 or less
  // (the pool's "bufferSize must > 0!") and std::out_of_range past the end of the array.
  OVBytes ReadBytesUsePool(int count, bool Promise_U_Recycle_It);

  // For OVTypedReader: the bytes at the read index, which then advances.
  const uint8_t* TakeBytes(int count);

 private:
  void CheckRange(int count) const;

  OVBytes buf_;
  int size_ = 0;
  int readIndex_ = 0;
  int writeIndex_ = 0;
};

}  // namespace Orvo
