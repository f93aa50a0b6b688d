#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace Orvo {

template <class T>
using LogCallback = std::function<void(const T&)>;

// One argument of a composite format ("{0}", "{1,8}", "{0:F2}"). Numbers keep their value so that
// format strings apply; everything else is text.
class FormatArg {
 public:
  enum class Kind { Text, Int, UInt, Real, Bool };

  FormatArg(std::string_view text) : kind_(Kind::Text), text_(text) {}
  FormatArg(const std::string& text) : kind_(Kind::Text), text_(text) {}
  FormatArg(const char* text) : kind_(Kind::Text), text_(text ? text : "") {}
  FormatArg(bool value) : kind_(Kind::Bool), int_(value) {}
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_signed_v<T>)
  FormatArg(T value) : kind_(Kind::Int), int_(value) {}
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_unsigned_v<T>)
  FormatArg(T value) : kind_(Kind::UInt), uint_(value) {}
  template <class T>
    requires std::is_floating_point_v<T>
  FormatArg(T value) : kind_(Kind::Real), real_(static_cast<double>(value)) {}

  // The text of the argument under an optional format string (D, F, N, X, G with a precision).
  std::string Format(std::string_view spec) const;

 private:
  Kind kind_;
  std::string_view text_;
  int64_t int_ = 0;
  uint64_t uint_ = 0;
  double real_ = 0;
};

// Composite formatting: "{index[,alignment][:format]}", with "{{" and "}}" for literal braces.
// Throws std::invalid_argument naming the format when a placeholder is malformed or its index
// has no argument.
std::string FormatComposite(std::string_view format, std::span<const FormatArg> args);

// A log hook that may be replaced while other threads log: calls see either the old or the new
// callback, never a torn one.
class LogHook {
 public:
  LogHook& operator=(LogCallback<std::string> callback);
  LogHook& operator=(std::nullptr_t);
  explicit operator bool() const;
  void operator()(const std::string& message) const;

 private:
  std::atomic<std::shared_ptr<const LogCallback<std::string>>> callback_;
};

// The logging facade every part of the framework uses. Level 0 (the initial value) drops
// everything, 1 writes to the engine console, 2 writes to the console and then calls the hook
// (`log` for ordinary messages, `logErr` for errors); any other level drops everything.
// Ordinary messages carry the local date and time and " -- " before the text; errors are the
// text alone. Callable from any thread; a hook that throws propagates to the caller.
class Logger {
 public:
  static inline std::atomic<int> LogLevel{0};
  static inline LogHook log;
  static inline LogHook logErr;
  // Told of every script exception once it is logged (LogException), whatever the level; the
  // log file's manager shows its message box from it. Main thread only.
  static inline LogHook logException;

  // Without arguments the text is used unchanged (braces are not interpreted).
  static void Log(std::string_view s) { Write(false, s, {}); }
  static void LogError(std::string_view s) { Write(true, s, {}); }
  // A script exception caught at a call into scripts: logged as an error, then logException.
  static void LogException(std::string_view s) {
    LogError(s);
    if (logException) logException(std::string(s));
  }

  template <class... A>
    requires(sizeof...(A) > 0)
  static void Log(std::string_view s, const A&... args) {
    if (LogLevel.load(std::memory_order_relaxed) == 0) return;
    const FormatArg list[] = {FormatArg(args)...};
    Write(false, s, list);
  }
  template <class... A>
    requires(sizeof...(A) > 0)
  static void LogError(std::string_view s, const A&... args) {
    if (LogLevel.load(std::memory_order_relaxed) == 0) return;
    const FormatArg list[] = {FormatArg(args)...};
    Write(true, s, list);
  }

  // With an argument list built at run time (scripts).
  static void Write(bool error, std::string_view s, std::span<const FormatArg> args);

  // The local date and time as ordinary messages carry it ("2024-05-01 13:45:07").
  static std::string Timestamp();
};

}  // namespace Orvo
