/*
 * Formats log messages with numbered placeholders and sends them to the console and, at level 2,
 * to a script hook. Logger::Write checks the level first, so a disabled message costs no
 * formatting. FormatComposite then splits the text into literals and placeholders, and
 * FormatArg::Format renders each value. A malformed format throws std::invalid_argument, which
 * passes through Write to whoever logged.
 */
#include "core/Logger.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <stdexcept>

#include "engine/console/Console.h"

namespace Orvo {
namespace {

std::string ShortestReal(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  // Without a precision, to_chars writes the shortest text that reads back as the same double, so
  // 0.1 stays "0.1".
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, result.ptr);
}

std::string FixedReal(double value, int precision) {
  char buf[512];
  const auto result =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
  // Fails when the digits do not fit the buffer, for instance with a precision of 600; the
  // shortest form is used then instead of a cut-off number.
  if (result.ec != std::errc()) return ShortestReal(value);
  return std::string(buf, result.ptr);
}

// Inserts "," every three digits of the integral part.
std::string GroupThousands(const std::string& text) {
  const size_t start = (!text.empty() && text[0] == '-') ? 1 : 0;
  size_t end = text.find('.');
  if (end == std::string::npos) end = text.size();
  std::string out = text.substr(0, start);
  for (size_t i = start; i < end; ++i) {
    // A comma goes in where the number of integral digits left is a multiple of three. For
    // "1234567.50" that is before the 2 and before the 5, giving "1,234,567.50". The test against
    // start prevents a leading comma in "-123456", which becomes "-123,456".
    if (i > start && (end - i) % 3 == 0) out += ',';
    out += text[i];
  }
  out.append(text, end, std::string::npos);
  return out;
}

std::string PadLeft(const std::string& text, int width, char fill) {
  // A negative width, such as the -1 that stands for no precision, counts as zero and leaves the
  // text as it is.
  const size_t wanted = width > 0 ? static_cast<size_t>(width) : 0;
  if (text.size() >= wanted) return text;
  return std::string(wanted - text.size(), fill) + text;
}

[[noreturn]] void BadFormat(std::string_view format, const char* why) {
  throw std::invalid_argument("invalid log format \"" + std::string(format) + "\": " + why);
}

}  // namespace

std::string FormatArg::Format(std::string_view spec) const {
  // Text and booleans ignore the specifier; an alignment still applies to them, as FormatComposite
  // adds it afterwards.
  if (kind_ == Kind::Text) return std::string(text_);
  if (kind_ == Kind::Bool) return int_ ? "True" : "False";
  const double real = kind_ == Kind::Real   ? real_
                      : kind_ == Kind::Int  ? static_cast<double>(int_)
                                            : static_cast<double>(uint_);
  const bool integral = kind_ != Kind::Real;
  const auto plain = [&]() {
    if (kind_ == Kind::Int) return std::to_string(int_);
    if (kind_ == Kind::UInt) return std::to_string(uint_);
    return ShortestReal(real_);
  };
  if (spec.empty()) return plain();

  const char code = spec[0];
  // Stays -1 when the specifier is a single letter, which lets the F and N cases tell "F" (two
  // decimals) from "F0" (none).
  int precision = -1;
  if (spec.size() > 1) {
    precision = 0;
    for (const char c : spec.substr(1)) {
      // A specifier that is not a letter followed by digits is not an error: its own text is
      // printed in place of the value.
      if (c < '0' || c > '9') return std::string(spec);
      precision = precision * 10 + (c - '0');
    }
  }
  switch (code) {
    case 'D':
    case 'd':
      if (!integral) return std::string(spec);
      // The sign is split off before padding so that the zeros land after it: -7 with "D3" gives
      // "-007".
      if (int_ < 0) return std::string("-").append(PadLeft(std::to_string(-int_), precision, '0'));
      return PadLeft(plain(), precision, '0');
    case 'F':
    case 'f':
      return FixedReal(real, precision < 0 ? 2 : precision);
    case 'N':
    case 'n':
      return GroupThousands(FixedReal(real, precision < 0 ? 2 : precision));
    case 'X':
    case 'x': {
      if (!integral) return std::string(spec);
      char buf[32];
      // Signed values are shown as their 64-bit two's complement pattern, so -1 prints sixteen f
      // digits. Padding follows the conversion: 255 with "X4" gives "00FF".
      const uint64_t bits = kind_ == Kind::Int ? static_cast<uint64_t>(int_) : uint_;
      const auto result = std::to_chars(buf, buf + sizeof buf, bits, 16);
      std::string hex(buf, result.ptr);
      if (code == 'X') {
        for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      }
      return PadLeft(hex, precision, '0');
    }
    case 'G':
    case 'g':
      return plain();
    default:
      return std::string(spec);
  }
}

std::string FormatComposite(std::string_view format, std::span<const FormatArg> args) {
  std::string out;
  out.reserve(format.size() + 16 * args.size());
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '}') {
      if (i + 1 < format.size() && format[i + 1] == '}') {
        out += '}';
        ++i;
        continue;
      }
      BadFormat(format, "unmatched '}'");
    }
    if (c != '{') {
      out += c;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '{') {
      out += '{';
      ++i;
      continue;
    }
    // The first "}" ends the placeholder, so a specifier cannot contain one.
    const size_t close = format.find('}', i);
    if (close == std::string_view::npos) BadFormat(format, "unmatched '{'");
    const std::string_view item = format.substr(i + 1, close - i - 1);
    // The colon is looked for before the comma, so a comma inside the specifier is not taken for
    // an alignment. In "{0,5:D2}" the head is "0,5" and the specifier "D2"; the value 7 becomes
    // "07" and then gets three spaces in front.
    const size_t colon = item.find(':');
    const std::string_view head = item.substr(0, colon);
    const std::string_view spec =
        colon == std::string_view::npos ? std::string_view() : item.substr(colon + 1);
    const size_t comma = head.find(',');
    const std::string_view indexText = head.substr(0, comma);
    size_t index = 0;
    const auto parsed =
        std::from_chars(indexText.data(), indexText.data() + indexText.size(), index);
    // The parse must use up the whole index text, which rejects "{0x}" as well as "{}" and
    // "{name}".
    if (indexText.empty() || parsed.ec != std::errc() ||
        parsed.ptr != indexText.data() + indexText.size()) {
      BadFormat(format, "placeholder without an index");
    }
    if (index >= args.size()) BadFormat(format, "placeholder index has no argument");
    std::string text = args[index].Format(spec);
    if (comma != std::string_view::npos) {
      int width = 0;
      const std::string_view widthText = head.substr(comma + 1);
      const auto w = std::from_chars(widthText.data(), widthText.data() + widthText.size(), width);
      if (w.ec != std::errc()) BadFormat(format, "bad alignment");
      const size_t pad = static_cast<size_t>(std::abs(width));
      if (text.size() < pad) {
        const std::string fill(pad - text.size(), ' ');
        // A positive width aligns right and a negative one left. Longer text is not cut.
        text = width > 0 ? fill + text : text + fill;
      }
    }
    out += text;
    i = close;
  }
  return out;
}

LogHook& LogHook::operator=(LogCallback<std::string> callback) {
  // An empty callback is stored as null, so the bool test and the call need to check only the
  // pointer.
  if (!callback) return *this = nullptr;
  callback_.store(std::make_shared<const LogCallback<std::string>>(std::move(callback)));
  return *this;
}

LogHook& LogHook::operator=(std::nullptr_t) {
  callback_.store(nullptr);
  return *this;
}

LogHook::operator bool() const { return callback_.load() != nullptr; }

void LogHook::operator()(const std::string& message) const {
  // The local copy of the pointer keeps the callback alive during the call, even if the hook is
  // replaced or cleared meanwhile, perhaps by the callback itself.
  if (const auto callback = callback_.load()) (*callback)(message);
}

std::string Logger::Timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's struct, whereas localtime shares one static buffer that another
  // logging thread could overwrite.
  localtime_r(&now, &local);
  char buf[32];
  const size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return std::string(buf, n);
}

void Logger::Write(bool error, std::string_view s, std::span<const FormatArg> args) {
  const int level = LogLevel.load(std::memory_order_relaxed);
  if (level != 1 && level != 2) return;
  // Without arguments the text is taken literally, so braces in it are neither parsed nor able to
  // throw.
  std::string text = args.empty() ? std::string(s) : FormatComposite(s, args);
  if (!error) text = Timestamp() + " -- " + text;
  if (error) {
    engine::Console::LogError(text);
  } else {
    engine::Console::Log(text);
  }
  if (level == 2) {
    // The hook gets the same text as the console, so ordinary messages reach it with the timestamp
    // and errors without.
    const LogHook& hook = error ? logErr : log;
    hook(text);
  }
}

}  // namespace Orvo
