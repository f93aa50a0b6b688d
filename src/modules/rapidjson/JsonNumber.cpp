/*
 * Lays out a finite double as JSON number text in the caller's buffer. Small whole values take a
 * direct integer path; other values are printed in scientific form, split into bare digits and an
 * exponent, and reassembled as plain decimal or exponent text. Helpers write at a pointer and
 * return the new end. Nothing checks the space left or adds a terminating NUL.
 */
#include "modules/rapidjson/JsonNumber.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace orvo::modules::json {
namespace {

constexpr double kTwoPow53 = 9007199254740992.0;

char* PutZeros(char* p, int count) {
  std::memset(p, '0', static_cast<std::size_t>(count));
  return p + count;
}

char* PutExponent(char* p, int exponent) {
  *p++ = 'e';
  return std::to_chars(p, p + 8, exponent).ptr;
}

}  // namespace

std::size_t FormatNumber(double value, char* out) {
  if (std::fabs(value) < kTwoPow53 && value == std::floor(value)) {
    return static_cast<std::size_t>(
        std::to_chars(out, out + kNumberBufferSize, static_cast<std::int64_t>(value)).ptr - out);
  }
  // std::to_chars gives the shortest round-trip digits; only their layout is ours to choose.
  char sci[32];
  const char* sciEnd =
      std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
  const char* p = sci;
  char* o = out;
  if (*p == '-') *o++ = *p++;
  char digits[20];
  int n = 0;
  for (; p < sciEnd && *p != 'e'; ++p) {
    if (*p != '.') digits[n++] = *p;
  }
  int exponent = 0;  // p points at 'e', then a sign; the buffer is not NUL-terminated
  const bool negative = p[1] == '-';
  // std::from_chars rejects a leading '+', so the sign is read by hand and skipped.
  std::from_chars(p + 2, sciEnd, exponent);
  if (negative) exponent = -exponent;
  // 1234.5 gives digits 12345 and point 4, so the dot goes after the 4. 1e20 has point 21 and is
  // padded with 20 zeros; 1e21 has point 22 and keeps its exponent. 0.00012 has point -3: three
  // zeros follow "0.".
  const int point = exponent + 1;  // digits before the decimal point
  if (n <= point && point <= 21) {
    std::memcpy(o, digits, static_cast<std::size_t>(n));
    o = PutZeros(o + n, point - n);
    *o++ = '.';
    *o++ = '0';
  } else if (0 < point && point <= 21) {
    std::memcpy(o, digits, static_cast<std::size_t>(point));
    o += point;
    *o++ = '.';
    std::memcpy(o, digits + point, static_cast<std::size_t>(n - point));
    o += n - point;
  } else if (-6 < point && point <= 0) {
    *o++ = '0';
    *o++ = '.';
    o = PutZeros(o, -point);
    std::memcpy(o, digits, static_cast<std::size_t>(n));
    o += n;
  } else {
    *o++ = digits[0];
    if (n > 1) {
      *o++ = '.';
      std::memcpy(o, digits + 1, static_cast<std::size_t>(n - 1));
      o += n - 1;
    }
    o = PutExponent(o, exponent);
  }
  return static_cast<std::size_t>(o - out);
}

}  // namespace orvo::modules::json
