/*
 * Turns a level's ghost jumps into one checksummed block of bytes and back, and carries that block
 * to and from the disk. Saving encodes everything in memory before the file is touched; loading
 * reads the whole file, then checks and decodes it. Writer and Reader mirror each other field by
 * field, so a change of layout has to be made in both, in the size constants and in kVersion.
 */
#include "ghost/ghost_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <set>

#include "platform/files.h"

namespace rf::ghostFile {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'R', 'F', 'G', 'H', 'O', 'S', 'T', '\0'};
constexpr size_t kHeaderBytes = 8 + 4 * 4;
constexpr size_t kJumpHeaderBytes = 4 * 6;
// 3 + 4 + 17 * 4 = 75 floats, so a step takes 300 bytes. The pelvis has its own position and
// rotation, which is why only kParts - 1 further rotations are counted.
constexpr size_t kStepFloats = 3 + 4 + (ghostJump::kParts - 1) * 4;
constexpr size_t kStepBytes = kStepFloats * 4;
// A file beyond this is no file of ours (64 jumps of 1000 steps are 19 MB).
constexpr size_t kMostBytes =
    kHeaderBytes + kMostJumps * (kJumpHeaderBytes + kMostSteps * kStepBytes) + 4;

// The table is built on the first call and reused after that. An empty input gives 0, because the
// initial value and the final XOR cancel out.
uint32_t crc32(const uint8_t* data, size_t n) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// The bits of a float and back (std::bit_cast is not in every standard library the game is built
// with).
uint32_t bitsOf(float v) {
  // Copying the bytes keeps the exact bit pattern and avoids the undefined behaviour of reading a
  // float through an integer pointer.
  uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}
float floatOf(uint32_t u) {
  float v;
  std::memcpy(&v, &u, sizeof v);
  return v;
}

struct Writer {
  std::vector<uint8_t>& out;
  void u32(uint32_t v) {
    // Lowest byte first whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void f32(float v) { u32(bitsOf(v)); }
  void vec(const Vec3& v) {
    f32(v.x);
    f32(v.y);
    f32(v.z);
  }
  void quat(const Quat& q) {
    f32(q.w);
    f32(q.x);
    f32(q.y);
    f32(q.z);
  }
};

// Reads do not check bounds themselves: the caller makes sure with has(), or by an earlier size
// check, that the bytes are there. `finite` turns false at the first infinity or NaN and stays
// false, so decode can test it once at the end.
struct Reader {
  const std::vector<uint8_t>& in;
  size_t at = 0;
  size_t end = 0;
  bool finite = true;
  // `at` never passes `end`, so the subtraction cannot wrap, whereas `at + n` could for a large n.
  bool has(size_t n) const { return end - at >= n; }
  uint32_t u32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(in[at + i]) << (8 * i);
    at += 4;
    return v;
  }
  float f32() {
    const float v = floatOf(u32());
    finite = finite && std::isfinite(v);
    return v;
  }
  Vec3 vec() {
    const float x = f32(), y = f32(), z = f32();
    return {x, y, z};
  }
  Quat quat() {
    // The values are read into named variables first because the order in which constructor
    // arguments are evaluated is unspecified; these declarators run left to right.
    const float w = f32(), x = f32(), y = f32(), z = f32();
    return Quat(w, x, y, z);
  }
};

// The whole file, or false with errno's reason in `why` (`missing` when there is none).
bool readWhole(const fs::path& file, std::vector<uint8_t>& bytes, bool& missing,
               std::string& why) {
  missing = false;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Only a file that does not exist counts as missing. Any other failure, such as a denied
    // permission, is treated by loadGhostFile like a damaged file.
    missing = errno == ENOENT;
    why = std::strerror(errno);
    return false;
  }
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "not a regular file";
    ::close(fd);
    return false;
  }
  // Checked before the buffer is sized, so a huge file costs no memory.
  if (static_cast<uint64_t>(st.st_size) > kMostBytes) {
    why = "larger than any file of ghosts";
    ::close(fd);
    return false;
  }
  bytes.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  // read may return fewer bytes than asked for, so it is repeated until the size from fstat is
  // reached; a signal only causes a retry. An empty file skips the loop and succeeds here, and
  // decode then refuses it as too short.
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      why = n < 0 ? std::strerror(errno) : "the file ended early";
      ::close(fd);
      return false;
    }
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  return true;
}

}  // namespace

fs::path pathFor(const fs::path& dataDir, int level) {
  return dataDir / "ghosts" / ("level" + std::to_string(level) + ".ghost");
}

// The payload is summed first because the header holds it ahead of the jumps. One jump of 2 steps
// gives 24 + 2 * 300 = 624 payload bytes and a file of 24 + 624 + 4 = 652. Each jump must have
// pelvisRotation and rotation filled for all of its steps(), as they are indexed unchecked.
std::vector<uint8_t> encode(int level, const std::vector<ghostJump>& jumps) {
  std::vector<uint8_t> out;
  size_t payload = 0;
  for (const ghostJump& j : jumps)
    payload += kJumpHeaderBytes + static_cast<size_t>(j.steps()) * kStepBytes;
  out.reserve(kHeaderBytes + payload + 4);
  Writer w{out};
  for (char c : kMagic) out.push_back(static_cast<uint8_t>(c));
  w.u32(kVersion);
  w.u32(static_cast<uint32_t>(level));
  w.u32(static_cast<uint32_t>(jumps.size()));
  w.u32(static_cast<uint32_t>(payload));
  for (const ghostJump& j : jumps) {
    w.u32(static_cast<uint32_t>(j.position));
    w.u32(static_cast<uint32_t>(j.points));
    w.vec(j.start);
    w.u32(static_cast<uint32_t>(j.steps()));
    for (size_t s = 0; s < static_cast<size_t>(j.steps()); ++s) {
      w.vec(j.pelvisPosition[s]);
      w.quat(j.pelvisRotation[s]);
      for (size_t k = 1; k < ghostJump::kParts; ++k) w.quat(j.rotation[s * ghostJump::kParts + k]);
    }
  }
  // The checksum is computed before its own four bytes are appended, so it covers everything ahead
  // of it.
  w.u32(crc32(out.data(), out.size()));
  return out;
}

// On false, `jumps` may still hold the jumps decoded before the bad one, so callers must not use
// it.
bool decode(const std::vector<uint8_t>& bytes, int level, std::vector<ghostJump>& jumps,
            std::string& why) {
  jumps.clear();
  // From here on the magic, the four header fields and the checksum can be read without further
  // bounds checks.
  if (bytes.size() < kHeaderBytes + 4) {
    why = "shorter than its header";
    return false;
  }
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    why = "not a file of ghosts";
    return false;
  }
  Reader r{bytes, sizeof kMagic, bytes.size()};
  const uint32_t version = r.u32();
  if (version != kVersion) {
    why = "version " + std::to_string(version) + ", this game reads version " +
          std::to_string(kVersion);
    return false;
  }
  const uint32_t fileLevel = r.u32();
  const uint32_t count = r.u32();
  const uint32_t payload = r.u32();
  if (fileLevel != static_cast<uint32_t>(level)) {
    why = "the ghosts of level " + std::to_string(fileLevel);
    return false;
  }
  if (count > static_cast<uint32_t>(kMostJumps)) {
    why = std::to_string(count) + " jumps";
    return false;
  }
  if (bytes.size() != kHeaderBytes + static_cast<size_t>(payload) + 4) {
    why = "its size is not what its header says";
    return false;
  }
  const size_t body = bytes.size() - 4;
  Reader tail{bytes, body, bytes.size()};
  if (tail.u32() != crc32(bytes.data(), body)) {
    why = "its checksum does not match";
    return false;
  }
  // Moves the end in front of the checksum, so that has() refuses a jump that would run into it.
  r.end = body;
  std::set<uint32_t> positions;
  for (uint32_t i = 0; i < count; ++i) {
    if (!r.has(kJumpHeaderBytes)) {
      why = "jump " + std::to_string(i) + " is cut short";
      return false;
    }
    ghostJump j;
    const uint32_t position = r.u32();
    j.points = static_cast<int32_t>(r.u32());
    j.start = r.vec();
    const uint32_t steps = r.u32();
    if (position > 0x7FFFFFFFu || !positions.insert(position).second) {
      why = "jump " + std::to_string(i) + " has a position already taken or out of range";
      return false;
    }
    // The range test comes first: with at most 1000 steps the product is at most 300000 and cannot
    // overflow, and the arrays below are sized only once their bytes are known to be present.
    if (steps < 1 || steps > static_cast<uint32_t>(kMostSteps) || !r.has(steps * kStepBytes)) {
      why = "jump " + std::to_string(i) + " holds " + std::to_string(steps) + " steps";
      return false;
    }
    j.position = static_cast<int>(position);
    j.pelvisPosition.resize(steps);
    j.pelvisRotation.resize(steps);
    // Column 0 is not in the file, so it keeps the identity rotation given here.
    j.rotation.assign(static_cast<size_t>(steps) * ghostJump::kParts, Quat{1, 0, 0, 0});
    for (size_t s = 0; s < steps; ++s) {
      j.pelvisPosition[s] = r.vec();
      j.pelvisRotation[s] = r.quat();
      for (size_t k = 1; k < ghostJump::kParts; ++k)
        j.rotation[s * ghostJump::kParts + k] = r.quat();
    }
    jumps.push_back(std::move(j));
  }
  // The header's payload can agree with the file size while the jumps use less of it, so the end
  // position is checked as well.
  if (r.at != body) {
    why = "bytes are left after the last jump";
    jumps.clear();
    return false;
  }
  if (!r.finite) {
    why = "it holds a number that is not finite";
    jumps.clear();
    return false;
  }
  return true;
}

LoadResult loadGhostFile(const fs::path& file, int level) {
  LoadResult result;
  std::vector<uint8_t> bytes;
  bool missing = false;
  if (!readWhole(file, bytes, missing, result.reason)) {
    if (missing) {
      result.outcome = LoadOutcome::missing;
      result.reason.clear();
      return result;
    }
  } else if (decode(bytes, level, result.jumps, result.reason)) {
    result.outcome = LoadOutcome::loaded;
    return result;
  }
  // Reached both when the file could not be read and when decode refused it; jumps decoded before
  // the error are dropped here.
  result.jumps.clear();
  result.movedTo = moveDamagedFileAside(file);
  result.outcome = result.movedTo.empty() ? LoadOutcome::keptInPlace : LoadOutcome::movedAside;
  return result;
}

bool writeGhostFile(const fs::path& file, int level, const std::vector<ghostJump>& jumps,
                    std::string* why) {
  return writeFileAtomically(file, encode(level, jumps), why);
}

}  // namespace rf::ghostFile
