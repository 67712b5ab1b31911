#pragma once
// The file system steps the store and the game's own files share: renames that never replace,
// flushed folders, damaged files moved aside under a dated name.

#include <filesystem>
#include <string>

namespace rf::engine {

// Local time as YYYYmmdd-HHMMSS, the stamp of a damaged file's name.
std::string fileTimestamp();

// Renames without ever replacing an existing file. Returns 0 or an errno value.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Makes a rename or a new file in `dir` survive a power cut.
void syncFolder(const std::filesystem::path& dir);

}  // namespace rf::engine
