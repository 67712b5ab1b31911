/*
 * Replaces files and sets damaged ones aside through POSIX calls, ordered so that an interrupted
 * write leaves the old content under the final name. New content goes to a temporary file, which
 * is flushed and renamed over the old one before the folder itself is flushed. Damaged files are
 * renamed to a free name instead. Failures come back as an errno value or as text in the optional
 * why.
 */
#include "engine/store/file_ops.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

#include "platform/files.h"

namespace rf {
namespace engine {

std::string fileTimestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // These two errors mean the flag is not supported here and lead to the fallback; any other,
  // EEXIST included, is the final answer.
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  // File systems without an atomic no-replace rename: only this process writes here.
  std::error_code ec;
  // A failed lookup counts as taken, since renaming onto a name of unknown state could replace a
  // file.
  if (std::filesystem::exists(to, ec) || ec) return EEXIST;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void syncFolder(const std::filesystem::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace engine

namespace {

bool writeAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A short write only moves the offset: of 10 bytes with 4 accepted, the next call starts at 4
    // with 6 left.
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::filesystem::path moveDamagedFileAside(const std::filesystem::path& file, std::string* why) {
  const std::string stamp = engine::fileTimestamp();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::filesystem::path target = file;
    target += ".damaged-" + stamp;
    // Files set aside within the same second share a stamp: the first becomes save.damaged-STAMP,
    // the next save.damaged-STAMP-1.
    if (attempt > 0) target += "-" + std::to_string(attempt);
    const int err = engine::renameNoReplace(file, target);
    if (err == EEXIST) continue;
    if (err != 0) {
      if (why) *why = std::strerror(err);
      return {};
    }
    engine::syncFolder(file.parent_path());
    return target;
  }
  if (why) *why = "no free name to move it to";
  return {};
}

bool writeFileAtomically(const std::filesystem::path& file, std::span<const uint8_t> bytes,
                         std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  const std::filesystem::path dir = file.parent_path();
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    std::filesystem::create_directories(dir, ec);
    if (ec) return fail("cannot make " + dir.string() + ": " + ec.message());
    engine::syncFolder(dir.parent_path());
  }
  std::filesystem::path temp = file;
  temp += ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(std::strerror(errno));
  if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
    // Taken before close and unlink, which may change errno.
    const std::string reason = std::strerror(errno);
    ::close(fd);
    ::unlink(temp.c_str());
    return fail(reason);
  }
  // A failed close skips the rename, so the old file stays untouched.
  if (::close(fd) != 0 || std::rename(temp.c_str(), file.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    ::unlink(temp.c_str());
    return fail(reason);
  }
  engine::syncFolder(dir);
  return true;
}

}  // namespace rf
