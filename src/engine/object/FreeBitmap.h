#pragma once
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// Which of a growing range of indices are free, handing out the lowest free one first: storage
// reused this way fills from the front, so things made one after another get indices (and
// addresses) in the same order however they were freed. Taking costs a scan over whole words
// from the lowest word that may hold a free index, which is where the last one was found.
class FreeBitmap {
 public:
  static constexpr size_t kNone = SIZE_MAX;

  // Adds `count` indices after the current ones, free when `free` is set.
  void Grow(size_t count, bool free) {
    const size_t size = size_ + count;
    words_.resize((size + 63) / 64, 0);
    if (free) {
      for (size_t i = size_; i < size; ++i)
        words_[i / 64] |= uint64_t{1} << (i % 64);
      free_ += count;
      cursor_ = std::min(cursor_, size_ / 64);
    }
    size_ = size;
  }
  // The lowest free index, now taken; kNone when every index is taken.
  size_t TakeLowest() {
    if (free_ == 0) return kNone;
    while (words_[cursor_] == 0)
      ++cursor_;
    uint64_t& word = words_[cursor_];
    const auto bit = static_cast<size_t>(std::countr_zero(word));
    word &= word - 1;
    --free_;
    return cursor_ * 64 + bit;
  }
  void Release(size_t index) {
    words_[index / 64] |= uint64_t{1} << (index % 64);
    ++free_;
    cursor_ = std::min(cursor_, index / 64);
  }
  size_t Size() const { return size_; }
  size_t FreeCount() const { return free_; }

 private:
  std::vector<uint64_t> words_;
  size_t size_ = 0;
  size_t free_ = 0;
  size_t cursor_ = 0;  // no free index lies in a word below it
};

}  // namespace engine
