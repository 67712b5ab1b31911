#pragma once
// Opening a web address in the system browser. The address goes to xdg-open as one argument of
// an argument vector, never through a shell, and only web and mail addresses are let through: a
// "file:" or "javascript:" address, or one with spaces or control characters, is refused.

#include <string_view>

namespace rf::engine {

// http://, https:// or mailto: (any letter case), at most 2048 bytes, printable ASCII or UTF-8,
// no spaces.
bool isOpenableUrl(std::string_view url);

// Starts xdg-open on the address and returns at once; false (with a message on stderr) when the
// address is refused or the program cannot be started.
bool openUrlInBrowser(std::string_view url);

}  // namespace rf::engine
