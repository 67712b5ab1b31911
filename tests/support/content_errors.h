#pragma once
// Test output for content error kinds: "unknown name" rather than a byte.

#include <ostream>

#include "platform/content.h"

namespace rf {

inline void PrintTo(ContentErrorKind kind, std::ostream* os) { *os << contentErrorKindName(kind); }

}  // namespace rf
