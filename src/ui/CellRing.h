#pragma once
#include <cstddef>
#include <utility>
#include <vector>

namespace Orvo {

// A double-ended queue over one array whose capacity is a power of two: pushing and popping at
// either end and indexing are O(1), and nothing is allocated once the capacity has reached the
// largest size ever held. The lists' live cells and their reuse pools are kept in these, so
// that recycling a cell never touches the heap.
template <class T>
class CellRing {
 public:
  size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  size_t Capacity() const { return slots_.size(); }

  T& operator[](size_t i) { return slots_[(head_ + i) & (slots_.size() - 1)]; }
  const T& operator[](size_t i) const { return slots_[(head_ + i) & (slots_.size() - 1)]; }
  T& Front() { return (*this)[0]; }
  T& Back() { return (*this)[size_ - 1]; }

  void PushBack(T value) {
    if (size_ == slots_.size()) Grow();
    ++size_;
    Back() = std::move(value);
  }
  void PushFront(T value) {
    if (size_ == slots_.size()) Grow();
    head_ = (head_ + slots_.size() - 1) & (slots_.size() - 1);
    ++size_;
    Front() = std::move(value);
  }
  // Both require a non-empty ring.
  T PopFront() {
    T value = std::move(Front());
    Front() = T();
    head_ = (head_ + 1) & (slots_.size() - 1);
    --size_;
    return value;
  }
  T PopBack() {
    T value = std::move(Back());
    Back() = T();
    --size_;
    return value;
  }
  // Empties the ring and keeps its capacity.
  void Clear() {
    while (size_ > 0)
      PopBack();
    head_ = 0;
  }

 private:
  void Grow() {
    std::vector<T> bigger(slots_.empty() ? 8 : slots_.size() * 2);
    for (size_t i = 0; i < size_; ++i)
      bigger[i] = std::move((*this)[i]);
    slots_ = std::move(bigger);
    head_ = 0;
  }

  std::vector<T> slots_;
  size_t head_ = 0;
  size_t size_ = 0;
};

}  // namespace Orvo
