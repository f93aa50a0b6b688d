/*
 * Stores and reads fixed-order binary data in one array with a cursor. Writes pass through
 * WriteAt, which grows the array, advances the cursor and returns the address to fill; reads pass
 * through TakeBytes, which is bounded by the array's length and not by Used. Every reset, growth
 * and take sets capacity_ to the array's length again. Growing replaces the array, so an address
 * from WriteAt has to be filled before the next write.
 */
#include "net/OVStreamBuffer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

#include "net/OVBufferTool.h"
#include "net/OVByteOrder.h"

namespace Orvo {
namespace {

int CheckedSize(int size) {
  if (size < 0) throw std::invalid_argument("negative buffer size " + std::to_string(size));
  return size;
}

}  // namespace

OVStreamBuffer::OVStreamBuffer() {
  RestBytes(DefaultSize);
}

OVStreamBuffer::OVStreamBuffer(OVBytes bytes) {
  RestBytes(std::move(bytes));
}

OVStreamBuffer::OVStreamBuffer(int size) {
  RestBytes(size);
}

void OVStreamBuffer::RestBytes(int size) {
  // The check throws before anything changes; unchecked, -1 would become an enormous size_t.
  buf_.assign(static_cast<size_t>(CheckedSize(size)), 0);
  pos_ = 0;
  used_ = 0;
  capacity_ = size;
}

void OVStreamBuffer::RestBytes(OVBytes bytes) {
  buf_ = std::move(bytes);
  pos_ = 0;
  // The whole array counts as used, so reading can start at once, while a write would overwrite
  // from position 0.
  used_ = static_cast<int>(buf_.size());
  capacity_ = used_;
}

void OVStreamBuffer::Clear() {
  pos_ = 0;
  used_ = 0;
}

OVBytes OVStreamBuffer::TakeBuf() {
  OVBytes out = std::move(buf_);
  // A moved-from container may hold anything, so it is emptied to agree with the zero capacity.
  buf_.clear();
  pos_ = used_ = capacity_ = 0;
  return out;
}

void OVStreamBuffer::Move(int size) {
  pos_ += size;
  // Rewriting an earlier field after SetPos therefore does not shrink the used range.
  used_ = std::max(used_, pos_);
}

void OVStreamBuffer::Grow(int size) {
  const int free = capacity_ - pos_;
  if (free >= size) return;
  const int shortfall = size - free;
  // Rounds up: with capacity 64, Pos 60 and size 10, 4 bytes are free and 6 are short, so one
  // granule is added and capacity becomes 128.
  const int granules = (shortfall + packSize - 1) / packSize;
  // A fresh zeroed array keeps only the meaningful bytes, as a buffer that was never written
  // past Used would show them.
  OVBytes grown(static_cast<size_t>(capacity_) + static_cast<size_t>(granules) * packSize, 0);
  if (used_ > 0) std::memcpy(grown.data(), buf_.data(), static_cast<size_t>(used_));
  buf_.swap(grown);
  capacity_ = static_cast<int>(buf_.size());
}

uint8_t* OVStreamBuffer::WriteAt(int width) {
  // SetPos and MovePos accept any value, so a negative cursor is caught here, before it becomes an
  // address in front of the array.
  if (pos_ < 0) throw std::out_of_range("write at negative position " + std::to_string(pos_));
  Grow(width);
  uint8_t* at = buf_.data() + pos_;
  Move(width);
  return at;
}

void OVStreamBuffer::Write(uint8_t value) {
  *WriteAt(1) = value;
}

void OVStreamBuffer::Write(std::span<const uint8_t> bytes) {
  // An empty span may carry a null pointer, which memcpy must not be given.
  if (bytes.empty()) return;
  std::memcpy(WriteAt(static_cast<int>(bytes.size())), bytes.data(), bytes.size());
}

// The argument's type picks the byte order: int16_t 1 is stored as 01 00, uint16_t 1 as 00 01.
// Changing a caller's type changes the bytes.
void OVStreamBuffer::Write(int16_t value) {
  ByteOrder::StoreLE16(WriteAt(2), static_cast<uint16_t>(value));
}

void OVStreamBuffer::Write(uint16_t value) {
  ByteOrder::StoreBE16(WriteAt(2), value);
}

void OVStreamBuffer::Write(int32_t value) {
  ByteOrder::StoreBE32(WriteAt(4), static_cast<uint32_t>(value));
}

void OVStreamBuffer::Write(uint32_t value) {
  ByteOrder::StoreBE32(WriteAt(4), value);
}

void OVStreamBuffer::Write(int64_t value) {
  ByteOrder::StoreBE64(WriteAt(8), static_cast<uint64_t>(value));
}

void OVStreamBuffer::Write(uint64_t value) {
  ByteOrder::StoreLE64(WriteAt(8), value);
}

void OVStreamBuffer::Write(float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  uint8_t* at = WriteAt(4);
  // Shifting gives the same order on every host: 1.0f has the bits 0x3F800000 and is stored as 00
  // 00 80 3F.
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

void OVStreamBuffer::Write(double value) {
  ByteOrder::StoreLE64(WriteAt(8), std::bit_cast<uint64_t>(value));
}

void OVStreamBuffer::Write(std::string_view text) {
  Write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void OVStreamBuffer::WriteStringByte(std::string_view text) {
  Write(static_cast<uint8_t>(text.size()));
  Write(text);
}

void OVStreamBuffer::WriteStringShort(std::string_view text) {
  Write(static_cast<int16_t>(static_cast<uint16_t>(text.size())));
  Write(text);
}

const uint8_t* OVStreamBuffer::TakeBytes(int count) {
  // The sum is made in size_t after the sign tests, so a huge count cannot overflow int and slip
  // past the bound.
  if (pos_ < 0 || count < 0 ||
      static_cast<size_t>(pos_) + static_cast<size_t>(count) > buf_.size()) {
    throw std::out_of_range("OVStreamBuffer read of " + std::to_string(count) +
                            " bytes at position " + std::to_string(pos_) +
                            " runs past the end of its " + std::to_string(buf_.size()) +
                            "-byte array");
  }
  const uint8_t* at = buf_.data() + pos_;
  pos_ += count;
  return at;
}

std::span<const uint8_t> OVStreamBuffer::ReadView(int count) {
  const uint8_t* at = TakeBytes(count);
  return {at, static_cast<size_t>(count)};
}

OVBytes OVStreamBuffer::GetUsedBytes() const {
  return OVBytes(buf_.begin(), buf_.begin() + used_);
}

OVBytes OVStreamBuffer::GetUsedBytesFromPool(bool /*Promise_U_Recycle_It*/) const {
  OVBytes out = OVBufferTool::GetBufferToOverwrite(used_);
  std::memcpy(out.data(), buf_.data(), static_cast<size_t>(used_));
  return out;
}

void OVStreamBuffer::Append(const OVStreamBuffer& recvBuf) {
  const int extra = recvBuf.used_;
  Grow(extra);
  // With capacity 64, Pos 0, Used 60 and 10 extra bytes, Grow finds 64 free and does nothing, yet
  // only 4 lie behind Used; the array becomes exactly 70 long.
  if (capacity_ - used_ < extra) {
    // Pos may sit below Used, so growing for Pos did not leave room behind Used.
    OVBytes exact(static_cast<size_t>(used_) + static_cast<size_t>(extra), 0);
    if (used_ > 0) std::memcpy(exact.data(), buf_.data(), static_cast<size_t>(used_));
    buf_.swap(exact);
    capacity_ = static_cast<int>(buf_.size());
  }
  if (extra > 0) {
    std::memcpy(buf_.data() + used_, recvBuf.buf_.data(), static_cast<size_t>(extra));
  }
  used_ += extra;
}

}  // namespace Orvo
