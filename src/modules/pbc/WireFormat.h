/*
 * Reads and appends the raw values of the protobuf wire format, with no knowledge of message
 * types. A reader moves one cursor through borrowed bytes and checks every read against the end;
 * each nested payload gets a reader of its own that keeps the outer origin, so error offsets refer
 * to the whole input. A writer appends to one buffer, and a length-delimited value is made by
 * BeginLength, the payload, then EndLength with the returned mark. Nested values must be ended
 * innermost first, because ending one can shift the bytes behind its mark.
 */
#pragma once
// Protobuf wire format primitives: varints, zigzag, little-endian fixed values.
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace orvo::modules::pbc {

// Malformed input; the message says what and at which byte.
class WireError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The right shift gives all ones for a negative value, so small magnitudes stay small: 0, -1, 1,
// -2 become 0, 1, 2, 3.
inline std::uint64_t ZigZag(std::int64_t v) {
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
inline std::int64_t UnZigZag(std::uint64_t v) {
  return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

// Bounds-checked reader over [begin, end); positions in errors count from `origin`.
class WireReader {
 public:
  WireReader(const std::uint8_t* begin, const std::uint8_t* end, const std::uint8_t* origin)
      : p_(begin), end_(end), origin_(origin) {}

  bool done() const { return p_ >= end_; }
  const std::uint8_t* position() const { return p_; }
  std::size_t offset() const { return static_cast<std::size_t>(p_ - origin_); }
  std::size_t remaining() const { return static_cast<std::size_t>(end_ - p_); }

  std::uint64_t Varint() {
    // Single-byte values skip the loop. Longer ones add seven bits per byte, lowest first: AC 02
    // is 0x2C + (2 << 7) = 300.
    if (p_ < end_ && *p_ < 0x80) return *p_++;
    std::uint64_t value = 0;
    for (int shift = 0; shift < 70; shift += 7) {
      if (p_ >= end_) Fail("truncated varint");
      const std::uint8_t byte = *p_++;
      value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      if (byte < 0x80) return value;
    }
    Fail("varint longer than 10 bytes");
  }

  std::uint32_t Fixed32() {
    std::uint32_t value;
    std::memcpy(&value, Take(4), 4);
    return value;
  }
  std::uint64_t Fixed64() {
    std::uint64_t value;
    std::memcpy(&value, Take(8), 8);
    return value;
  }

  // The payload of a length-delimited value.
  WireReader Length() {
    const std::uint64_t length = Varint();
    // Compared in 64 bits before the cursor moves, so a huge length cannot wrap the pointer.
    if (length > static_cast<std::uint64_t>(end_ - p_)) Fail("length runs past the end");
    const std::uint8_t* begin = p_;
    p_ += length;
    return WireReader(begin, p_, origin_);
  }

  const std::uint8_t* Take(std::size_t n) {
    // Checked before moving, so the error offset is the start of the value.
    if (static_cast<std::size_t>(end_ - p_) < n) Fail("truncated fixed-size value");
    const std::uint8_t* at = p_;
    p_ += n;
    return at;
  }

  [[noreturn]] void Fail(const char* what) const {
    throw WireError(std::string(what) + " at byte " + std::to_string(offset()));
  }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
  const std::uint8_t* origin_;
};

// Growable output buffer; length-delimited values reserve one length byte and widen it when the
// payload turns out longer than 127 bytes.
class WireWriter {
 public:
  void Clear() { size_ = 0; }
  const char* data() const { return data_.get(); }
  std::size_t size() const { return size_; }

  void Varint(std::uint64_t v) {
    // The loop below writes unchecked; ten groups of seven bits cover any 64-bit value.
    Reserve(10);
    char* out = data_.get() + size_;
    while (v >= 0x80) {
      *out++ = static_cast<char>(v | 0x80);
      v >>= 7;
    }
    *out++ = static_cast<char>(v);
    size_ = static_cast<std::size_t>(out - data_.get());
  }
  void Fixed32(std::uint32_t v) { Bytes(&v, 4); }
  void Fixed64(std::uint64_t v) { Bytes(&v, 8); }
  void Bytes(const void* bytes, std::size_t n) {
    Reserve(n);
    std::memcpy(data_.get() + size_, bytes, n);
    size_ += n;
  }
  void Tag(std::uint32_t number, std::uint32_t wire) { Varint((number << 3) | wire); }

  std::size_t BeginLength() {
    Reserve(1);
    // An offset, not a pointer, since the buffer may move while the payload grows.
    return size_++;
  }
  void EndLength(std::size_t mark) {
    const std::size_t length = size_ - mark - 1;
    if (length < 0x80) {
      data_[mark] = static_cast<char>(length);
      return;
    }
    char prefix[10];
    std::size_t n = 0;
    for (std::uint64_t v = length;; v >>= 7) {
      prefix[n++] = static_cast<char>(v >= 0x80 ? (v | 0x80) : v);
      if (v < 0x80) break;
    }
    // One prefix byte already exists. This must come before `payload` is taken, as growing
    // replaces the buffer.
    Reserve(n - 1);
    char* payload = data_.get() + mark + 1;
    // The ranges overlap, and the payload must move before the prefix lands on its first bytes. A
    // length of 300 needs two prefix bytes, so it shifts by one.
    std::memmove(payload + n - 1, payload, length);
    std::memcpy(data_.get() + mark, prefix, n);
    size_ += n - 1;
  }

 private:
  void Reserve(std::size_t n) {
    if (capacity_ - size_ >= n) return;
    std::size_t capacity = capacity_ == 0 ? 256 : capacity_ * 2;
    // With 250 of 256 bytes used, a request for 300 passes over 512 (262 free) and settles on
    // 1024.
    while (capacity - size_ < n)
      capacity *= 2;
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace orvo::modules::pbc
