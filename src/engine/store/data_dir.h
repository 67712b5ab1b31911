#pragma once

#include <filesystem>

namespace rf::engine {

// Where the save file lives when no --data-dir is given: $XDG_DATA_HOME/ragflip, else
// $HOME/.local/share/ragflip. An empty or relative XDG_DATA_HOME is ignored, as the XDG base
// directory rules require. Without a usable HOME the account's home from the password database
// is used, and failing that the current directory.
std::filesystem::path defaultDataDir();

}  // namespace rf::engine
