#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "net/OVBytes.h"
#include "net/OVTypedReader.h"

namespace Orvo {

// A growable byte array with a cursor: packets are written into one and the fields of a
// received packet are read from one. Every number has a fixed byte order (see each write and
// OVTypedReader). Writes and reads happen at `Pos`; `Used` is the high-water mark of writes.
// No lock: one thread uses an instance at a time.
class OVStreamBuffer : public OVTypedReader<OVStreamBuffer> {
 public:
  static constexpr int DefaultSize = 64;  // length of a new buffer
  static constexpr int packSize = 64;     // growth granule

  // A zero-filled array of DefaultSize bytes.
  OVStreamBuffer();
  // Wraps `bytes` without copying (the buffer takes the array over): Pos 0, Used and Capacity
  // its length. TakeBuf hands it back.
  explicit OVStreamBuffer(OVBytes bytes);
  explicit OVStreamBuffer(int size);

  // A new zero-filled array of `size` bytes; Pos and Used 0.
  void RestBytes(int size);
  // As the wrapping constructor.
  void RestBytes(OVBytes bytes);
  // Pos and Used 0; the array stays.
  void Clear();

  int GetUsed() const { return used_; }
  int bytesAvailable() const { return used_ - pos_; }
  int Pos() const { return pos_; }
  int Capacity() const { return capacity_; }
  const OVBytes& Buf() const { return buf_; }
  // Gives the array away; the buffer is left empty (RestBytes makes it usable again).
  OVBytes TakeBuf();

  void SetPos(int pos) { pos_ = pos; }
  // Pos += pos; Used unchanged.
  void MovePos(int pos) { pos_ += pos; }
  // Pos += size, then Used = max(Used, Pos).
  void Move(int size);
  // Makes room for `size` bytes at Pos, growing Capacity in whole packSize granules and keeping
  // the first Used bytes.
  void Grow(int size);

  // Each write grows first, stores at Pos, advances Pos and raises Used to Pos.
  void Write(uint8_t value);
  void Write(std::span<const uint8_t> bytes);
  void Write(int16_t value);   // little-endian
  void Write(uint16_t value);  // big-endian
  void Write(int32_t value);   // big-endian
  void Write(uint32_t value);  // big-endian
  void Write(int64_t value);   // big-endian
  void Write(uint64_t value);  // little-endian
  void Write(float value);     // IEEE 754 single, little-endian
  void Write(double value);    // IEEE 754 double, little-endian
  // The UTF-8 bytes of the text, no length.
  void Write(std::string_view text);
  // The length as one byte (its low 8 bits), then the text.
  void WriteStringByte(std::string_view text);
  // The length as Write(int16_t) (little-endian), then the text.
  void WriteStringShort(std::string_view text);

  // The next `count` bytes as a view into the buffer's array, valid until the array changes.
  std::span<const uint8_t> ReadView(int count);

  // A new array holding Buf[0 .. Used).
  OVBytes GetUsedBytes() const;
  // An array of exactly Used bytes from OVBufferTool's pool holding Buf[0 .. Used); the caller
  // promises to hand it back with OVBufferTool::RecycleBuffer (the flag is not consulted).
  // Throws std::invalid_argument when Used is 0 (the pool's "bufferSize must > 0!").
  OVBytes GetUsedBytesFromPool(bool Promise_U_Recycle_It) const;
  // Appends `recvBuf`'s used bytes at Used (not at Pos); Pos is unchanged.
  void Append(const OVStreamBuffer& recvBuf);

  // For OVTypedReader: the bytes at Pos, which then advances. Throws std::out_of_range when
  // they would lie outside the array.
  const uint8_t* TakeBytes(int count);

 private:
  uint8_t* WriteAt(int width);

  OVBytes buf_;
  int pos_ = 0;
  int used_ = 0;
  int capacity_ = 0;
};

}  // namespace Orvo
