#pragma once
// Checks on what the command line and scripts name (scenes, keys, screenshot files), shared so
// both read a name the same way.

#include <string_view>

namespace rf::engine {

// Non-empty and only letters, digits and '_' (and '-' when `dashAllowed`).
inline bool isPlainName(std::string_view s, bool dashAllowed) {
  if (s.empty()) return false;
  for (char c : s) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || (dashAllowed && c == '-');
    if (!ok) return false;
  }
  return true;
}

// A file name with something before ".png" (either case, not mixed).
inline bool endsWithPng(std::string_view s) {
  if (s.size() < 5) return false;
  const std::string_view ext = s.substr(s.size() - 4);
  return ext == ".png" || ext == ".PNG";
}

}  // namespace rf::engine
