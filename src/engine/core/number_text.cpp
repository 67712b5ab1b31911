#include "engine/core/number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace rf::engine {

#if defined(__cpp_lib_to_chars) || !defined(__EMSCRIPTEN__)

std::from_chars_result parseFixedDouble(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value, std::chars_format::fixed);
}

std::from_chars_result parseGeneralDouble(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value, std::chars_format::general);
}

double shortestDecimal(float s) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, s);
  double d = static_cast<double>(s);
  std::from_chars(text, written.ptr, d);
  return d;
}

#else

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the longest prefix of [first, last) in the given format; 0 when none.
size_t numberLength(const char* first, const char* last, bool exponent) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  size_t digits = 0;
  while (p != last && isDigit(*p)) ++p, ++digits;
  if (p != last && *p == '.') {
    ++p;
    while (p != last && isDigit(*p)) ++p, ++digits;
  }
  if (digits == 0) return 0;
  if (exponent && p != last && (*p == 'e' || *p == 'E')) {
    const char* e = p + 1;
    if (e != last && (*e == '+' || *e == '-')) ++e;
    const char* d = e;
    while (e != last && isDigit(*e)) ++e;
    if (e != d) p = e;
  }
  return static_cast<size_t>(p - first);
}

std::from_chars_result parse(const char* first, const char* last, double& value, bool exponent) {
  const size_t n = numberLength(first, last, exponent);
  if (n == 0) return {first, std::errc::invalid_argument};
  const std::string text(first, n);
  errno = 0;
  const double d = std::strtod(text.c_str(), nullptr);
  // from_chars leaves the value alone when out of range; strtod's underflow to a denormal or
  // zero is not an error there either unless the result is zero for a non-zero text.
  if (errno == ERANGE && (std::isinf(d) || d == 0))
    return {first + n, std::errc::result_out_of_range};
  value = d;
  return {first + n, std::errc()};
}

}  // namespace

std::from_chars_result parseFixedDouble(const char* first, const char* last, double& value) {
  return parse(first, last, value, false);
}

std::from_chars_result parseGeneralDouble(const char* first, const char* last, double& value) {
  return parse(first, last, value, true);
}

double shortestDecimal(float s) {
  // Nine significant digits always read back; the first shorter text that does is the one.
  char text[32];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(s));
    if (std::strtof(text, nullptr) == s) return std::strtod(text, nullptr);
  }
  return static_cast<double>(s);
}

#endif

}  // namespace rf::engine
