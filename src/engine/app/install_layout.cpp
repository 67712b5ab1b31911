/*
 * Works out where an installed copy keeps its assets and which language the player's environment
 * names. Both answers come back empty instead of failing when the file system or the variables
 * give nothing usable. The locale parser takes its environment as a function, and the overload
 * without arguments supplies the real one.
 */
#include "engine/app/install_layout.h"

#include <cstdlib>
#include <string_view>
#include <system_error>

namespace rf::engine {

namespace {

// True for an empty text, so callers check the length themselves.
bool allOf(std::string_view s, bool (*pred)(char)) {
  for (char c : s)
    if (!pred(c)) return false;
  return true;
}

// Plain ASCII ranges, so the answer does not depend on the C library's current locale.
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::filesystem::path installedAssetsDir(const std::filesystem::path& executable) {
  if (executable.empty()) return {};
  // Two steps up from the program: /usr/bin/ragflip gives /usr/share/ragflip.
  const std::filesystem::path dir = executable.parent_path().parent_path() / "share" / "ragflip";
  std::error_code ec;
  // With the error_code overload an unreadable folder counts as not installed instead of throwing.
  if (!std::filesystem::is_regular_file(dir / "scenes" / "build.json", ec)) return {};
  return dir;
}

std::filesystem::path runningExecutable() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe;
}

DesktopLocale desktopLocale(const std::function<const char*(const char*)>& env) {
  std::string_view name;
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* v = env(var); v != nullptr && *v != '\0') {
      name = v;
      break;
    }
  }
  // Cuts at the first of either sign: "de_AT.UTF-8@euro" leaves "de_AT". With neither present,
  // find_first_of gives npos and the whole name stays.
  name = name.substr(0, name.find_first_of(".@"));
  const size_t underscore = name.find('_');
  const std::string_view language = name.substr(0, underscore);
  const std::string_view territory =
      underscore == std::string_view::npos ? std::string_view() : name.substr(underscore + 1);
  // "C" and "POSIX" fail the language test: upper case.
  if (language.size() < 2 || language.size() > 3 || !allOf(language, isLower)) return {};
  // An underscore demands a valid territory after it: "es_419" passes on three digits, while "de_"
  // is refused as a whole, language included.
  if (underscore != std::string_view::npos &&
      !((territory.size() == 2 && allOf(territory, isUpper)) ||
        (territory.size() == 3 && allOf(territory, isDigit))))
    return {};
  return {std::string(language), std::string(territory)};
}

DesktopLocale desktopLocale() {
  return desktopLocale([](const char* name) -> const char* { return std::getenv(name); });
}

}  // namespace rf::engine
