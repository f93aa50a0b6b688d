#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class Overlay;

// Errors a person can see: an overlay window listing the errors added (the latest first, each
// distinct text once with how often it came), with a button that copies them all to the
// clipboard and one that closes the window until the next new error. It lays itself out on
// the overlay it was made with and leaves it when destroyed. Main thread only.
class ErrorWindow {
 public:
  static constexpr int kWindowId = 1000;
  static constexpr size_t kMaxKept = 20;  // distinct texts kept; older ones are dropped

  explicit ErrorWindow(Overlay& overlay);
  ~ErrorWindow();
  ErrorWindow(const ErrorWindow&) = delete;
  ErrorWindow& operator=(const ErrorWindow&) = delete;

  void Add(const std::string& error);
  bool IsShown() const { return shown_; }
  // Every error added, counted, distinct texts kept.
  size_t Count() const { return count_; }
  // The errors as copied: the latest first, separated by blank lines.
  const std::string& Text() const { return text_; }

 private:
  struct Entry {
    std::string text;
    size_t times = 0;
  };
  void OnGui(Overlay& gui);

  Overlay* overlay_;
  int gui_ = 0;
  std::vector<Entry> entries_;  // oldest first
  std::string text_;            // what Text gives, made again by Add
  size_t count_ = 0;
  bool shown_ = false;
  bool copied_ = false;
};

}  // namespace engine
