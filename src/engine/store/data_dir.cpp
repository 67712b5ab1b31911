/*
 * Picks the folder from the environment first and the account database second, without creating it
 * or checking that it exists.
 */
#include "engine/store/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace rf::engine {

namespace {

std::string homeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    return pw->pw_dir;
  }
  return {};
}

}  // namespace

std::filesystem::path defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
    std::filesystem::path base(xdg);
    if (base.is_absolute()) return base / "ragflip";
  }
  const std::string home = homeDirectory();
  // current_path() throws when the working directory cannot be determined, so even this last
  // resort can fail.
  if (home.empty()) return std::filesystem::current_path() / "ragflip";
  return std::filesystem::path(home) / ".local" / "share" / "ragflip";
}

}  // namespace rf::engine
