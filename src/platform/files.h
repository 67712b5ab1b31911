#pragma once
// Files of the data folder that must survive a kill or a power cut, written and set aside the
// way the save is.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace rf {

// Moves `file` to the first free FILE.damaged-YYYYmmdd-HHMMSS (with -N added when that name is
// taken: an earlier damaged file is never replaced) and makes the move durable. Returns the new
// path, or an empty one with the reason in `why` when the file could not be moved.
std::filesystem::path moveDamagedFileAside(const std::filesystem::path& file,
                                           std::string* why = nullptr);

// Replaces `file` with `bytes`, whole or not at all: written to FILE.tmp beside it, flushed,
// renamed over it, and the folder flushed. Makes the folder (and flushes its parent) when it is
// missing. A FILE.tmp left by a kill is simply written over by the next call. False, with the
// reason in `why`, when the file could not be written; the old file is then untouched.
bool writeFileAtomically(const std::filesystem::path& file, std::span<const uint8_t> bytes,
                         std::string* why = nullptr);

}  // namespace rf
