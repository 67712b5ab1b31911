#pragma once
// Where an installed game finds what it was installed with, and what the desktop tells it about
// the player.

#include <filesystem>
#include <functional>
#include <string>

namespace rf::engine {

// An installed game keeps its assets (and the sounds the build synthesized, in their sounds/) in
// PREFIX/share/ragflip beside its PREFIX/bin/ragflip, wherever PREFIX is: /usr from the package,
// any folder from `cmake --install --prefix`, a scratch root from an unpacked package. Empty when
// no such folder with a build order is there (a run from the build tree).
std::filesystem::path installedAssetsDir(const std::filesystem::path& executable);

// The running program's own file, links resolved; empty where the system does not say.
std::filesystem::path runningExecutable();

// The player's language as the desktop's locale names it, for the game's choice of language:
// "de" and "AT" from "de_AT.UTF-8@euro". Both empty where the locale sets no language ("C",
// "POSIX", unset, or not of the form language[_TERRITORY][.codeset][@modifier]).
struct DesktopLocale {
  std::string language;   // ISO 639, lower case: "de"
  std::string territory;  // ISO 3166 or a UN M.49 number, upper case: "AT", "419"; may be empty
};

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides, as for the C
// library's messages; `env` reads a variable (nullptr: unset).
DesktopLocale desktopLocale(const std::function<const char*(const char*)>& env);
DesktopLocale desktopLocale();

}  // namespace rf::engine
