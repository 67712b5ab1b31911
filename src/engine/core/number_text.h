#pragma once
// Decimal text to double and back, locale-independent. The C++ library of the web build has no
// floating-point from_chars or to_chars; there the same texts go through strtod and printf,
// which read and write them alike.

#include <charconv>

namespace rf::engine {

// With std::from_chars's contract (the end of what was read, errc::invalid_argument when
// nothing was).
// chars_format::fixed: an optional '-', digits with an optional '.', no exponent.
std::from_chars_result parseFixedDouble(const char* first, const char* last, double& value);
// chars_format::general: as fixed, with an optional exponent (what to_chars writes).
std::from_chars_result parseGeneralDouble(const char* first, const char* last, double& value);

// The double nearest to the shortest decimal that reads back as `s` (a finite float): 0.1f gives
// 0.1, not 0.100000001490116.
double shortestDecimal(float s);

}  // namespace rf::engine
