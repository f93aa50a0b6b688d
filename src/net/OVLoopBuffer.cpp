/*
 * Keeps received bytes in one linear array, where the unread ones lie between the read and the
 * write index. A writer first asks for room, then copies to the write index and calls WriteMove;
 * readers advance the read index, and the space they leave in front is reclaimed when MakeSpace
 * next runs. MakeSpace may shift the bytes or replace the array, so indices and pointers obtained
 * before a request for room must be fetched again afterwards.
 */
#include "net/OVLoopBuffer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "core/Logger.h"
#include "net/OVBufferTool.h"

namespace Orvo {

OVLoopBuffer::OVLoopBuffer(int size) {
  RestBytes(size);
}

void OVLoopBuffer::RestBytes(int size) {
  // Rejected before anything is touched, so the old contents and indices survive the exception.
  if (size < 0) throw std::invalid_argument("negative loop buffer size " + std::to_string(size));
  buf_.assign(static_cast<size_t>(size), 0);
  size_ = size;
  readIndex_ = 0;
  writeIndex_ = 0;
}

int OVLoopBuffer::ReadableSize() const {
  const int readable = writeIndex_ - readIndex_;
  if (readable < 0) {
    Logger::LogError("[ReadableBytes]write index:{0} is not bigger than read index:{1}\n",
                     writeIndex_, readIndex_);
  }
  return readable;
}

int OVLoopBuffer::WritableSize() const {
  const int writable = size_ - writeIndex_;
  if (writable < 0) {
    Logger::LogError("write index:{0} is bigger than size:{1}", writeIndex_, size_);
  }
  return writable;
}

void OVLoopBuffer::EnsureWritableBytes(int len) {
  if (WritableSize() < len) MakeSpace(len);
}

void OVLoopBuffer::EnsureReceiveRoom(int chunk, int64_t want) {
  const int64_t arrived = std::max(0, ReadableSize());
  // With chunk 8192, want 1000000 and 20000 bytes here, room for 20000 is requested; with want
  // 5000 it is 8192. The cast cannot overflow, as the result never exceeds the larger of two ints.
  EnsureWritableBytes(static_cast<int>(std::max<int64_t>(chunk, std::min(want, arrived))));
}

void OVLoopBuffer::MakeSpace(int len) {
  // Indices left out of order by an earlier fault are clamped so that no copy leaves the array.
  const int readable = std::max(0, ReadableSize());
  const int writable = WritableSize();
  // Adds the consumed space in front to the free space behind, in 64 bits so the sum cannot
  // overflow. With size 100, read index 60 and write index 90, that is 60 + 10 = 70: a request for
  // 50 moves the 30 unread bytes, a request for 80 grows the array.
  if (int64_t{readIndex_} + writable >= len) {
    if (readable > 0 && readIndex_ > 0) {
      // The old and new positions can overlap, which memmove allows and memcpy does not.
      std::memmove(buf_.data(), buf_.data() + readIndex_, static_cast<size_t>(readable));
    }
  } else {
    // The step ignores the free space already there: growth is always at least 128 KiB, so a
    // stream of receives grows the array rarely.
    const int step = std::max(len, Max_Grow_Size);
    // Checked in 64 bits and ahead of the allocation, so a refused growth leaves the array and
    // indices as they were.
    if (int64_t{size_} + step > kMaxSize) {
      throw std::length_error("OVLoopBuffer cannot grow from " + std::to_string(size_) + " by " +
                              std::to_string(step) + " bytes: the limit is " +
                              std::to_string(kMaxSize));
    }
    OVBytes grown(static_cast<size_t>(size_) + static_cast<size_t>(step), 0);
    if (writeIndex_ >= 1 && readable > 0) {
      std::memcpy(grown.data(), buf_.data() + readIndex_, static_cast<size_t>(readable));
    }
    buf_.swap(grown);
    size_ += step;
  }
  // Shared by both branches: the unread bytes now start at 0, and with none left the whole array
  // is free again.
  readIndex_ = 0;
  writeIndex_ = readable;
}

void OVLoopBuffer::WriteMove(int len) {
  writeIndex_ += len;
  if (writeIndex_ > size_) Logger::LogError("write index is out of range.");
}

void OVLoopBuffer::ReadMove(int len) {
  readIndex_ += len;
  if (writeIndex_ < readIndex_) {
    Logger::LogError("[ReadMove]write index:{0} is not bigger than read index:{1}\n", writeIndex_,
                     readIndex_);
  }
}

void OVLoopBuffer::Truncate(int readable) {
  // Only the write index moves back: read index 10, write index 50 and a limit of 15 give write
  // index 25. A negative limit is ignored.
  if (readable >= 0 && ReadableSize() > readable) writeIndex_ = readIndex_ + readable;
}

void OVLoopBuffer::ApendBuf(const OVBytes& bytes) {
  const int len = static_cast<int>(bytes.size());
  // Has to come before writeIndex_ is used, since making room can change it.
  EnsureWritableBytes(len);
  if (len > 0 && writeIndex_ >= 0 && writeIndex_ + len <= size_) {
    std::memcpy(buf_.data() + writeIndex_, bytes.data(), bytes.size());
  }
  WriteMove(len);
}

void OVLoopBuffer::CheckRange(int count) const {
  // The bound is the end of the array, not the write index, so comparing count with ReadableSize()
  // is up to the caller.
  if (count < 0 || readIndex_ < 0 ||
      static_cast<size_t>(readIndex_) + static_cast<size_t>(count) > buf_.size()) {
    throw std::out_of_range("OVLoopBuffer read of " + std::to_string(count) + " bytes at index " +
                            std::to_string(readIndex_) + " runs past the end of its " +
                            std::to_string(buf_.size()) + "-byte array");
  }
}

OVBytes OVLoopBuffer::ReadBytesUsePool(int count, bool /*Promise_U_Recycle_It*/) {
  OVBytes out = OVBufferTool::GetBufferToOverwrite(count);
  try {
    CheckRange(count);
  } catch (...) {
    // The array was taken from the pool before the range check, so it is handed back before the
    // exception continues.
    OVBufferTool::RecycleBuffer(std::move(out));
    throw;
  }
  std::memcpy(out.data(), buf_.data() + readIndex_, static_cast<size_t>(count));
  readIndex_ += count;
  return out;
}

const uint8_t* OVLoopBuffer::TakeBytes(int count) {
  CheckRange(count);
  // Points into buf_ without a copy, so it must be used before the buffer is next written to,
  // compacted or grown.
  const uint8_t* at = buf_.data() + readIndex_;
  readIndex_ += count;
  return at;
}

}  // namespace Orvo
