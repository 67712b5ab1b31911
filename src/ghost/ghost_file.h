#pragma once
// The ghosts of one level on disk: DATA_DIR/ghosts/levelN.ghost holds, for each jump position
// that has one, the best clean landing of the arcade mode as the recorder saw it, step by step.
//
// Format (version 1, every number little-endian, floats IEEE 754 single precision):
//   header   8 bytes  magic "RFGHOST\0"
//            u32      version (1)
//            u32      level number
//            u32      jumps in the file (at most kMostJumps)
//            u32      payload bytes (what follows, up to the checksum)
//   payload  per jump: u32 position, i32 landing points, 3 f32 start point, u32 steps
//            (1 .. kMostSteps), then per step 3 f32 pelvis position, 4 f32 pelvis rotation
//            (w x y z) and 17 x 4 f32 world rotations of recorded parts 1 .. 17
//   trailer  u32      CRC-32 (the zlib polynomial) of every byte before it
// A file is read whole and refused unless every one of those holds: the size is the header's
// sum, the magic, the version and the level are ours, each count is in range, the jumps take the
// payload exactly, positions are distinct, every float is finite and the checksum matches.
//
// Contract:
// - writeGhostFile replaces the file atomically: the bytes go to a temporary file in the same
//   folder, which is flushed to the disk and renamed over the old one, and the folder is
//   flushed. A kill at any moment leaves the old file or the new one, whole.
// - loadGhostFile never deletes: a file it refuses, or cannot read, is moved aside to
//   levelN.ghost.damaged-YYYYmmdd-HHMMSS (-N added when that name is taken), as the save is.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/math.h"

namespace rf {

// One kept jump: the poses of the 18 recorded parts, one row per physics step.
struct ghostJump {
  static constexpr int kParts = 18;  // as the recorder binds them (flipRecorder::sourcePart)
  int position = 0;                  // index in the level's table of jump positions
  int points = 0;                    // landing points of the landing that made it the best
  Vec3 start{0};                     // that position's start point when it was recorded
  std::vector<Vec3> pelvisPosition;  // per step, world
  std::vector<Quat> pelvisRotation;  // per step, world
  std::vector<Quat> rotation;        // steps x kParts, row-major; column 0 unused (the pelvis)
  int steps() const { return static_cast<int>(pelvisPosition.size()); }
};

namespace ghostFile {

constexpr uint32_t kVersion = 1;
constexpr int kMostJumps = 64;
constexpr int kMostSteps = 1000;  // the recorder's own capacity

enum class LoadOutcome {
  loaded,      // the file was read; `jumps` holds it
  missing,     // there is no file: no ghosts yet
  movedAside,  // refused or unreadable, and moved to `movedTo`
  keptInPlace  // refused or unreadable, and it could not be moved: left where it is
};

struct LoadResult {
  LoadOutcome outcome = LoadOutcome::missing;
  std::vector<ghostJump> jumps;
  std::string reason;  // why the file was refused (movedAside, keptInPlace)
  std::filesystem::path movedTo;
};

// DIR/ghosts/levelN.ghost.
std::filesystem::path pathFor(const std::filesystem::path& dataDir, int level);

std::vector<uint8_t> encode(int level, const std::vector<ghostJump>& jumps);
// The jumps of `bytes`, or false with the reason in `why`.
bool decode(const std::vector<uint8_t>& bytes, int level, std::vector<ghostJump>& jumps,
            std::string& why);

LoadResult loadGhostFile(const std::filesystem::path& file, int level);
// Makes the folder when it is missing. False (with the reason) when the file could not be
// written; the old file then stays as it was.
bool writeGhostFile(const std::filesystem::path& file, int level,
                    const std::vector<ghostJump>& jumps, std::string* why = nullptr);

}  // namespace ghostFile

}  // namespace rf
