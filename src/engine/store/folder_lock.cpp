#include "engine/store/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace rf::engine {

namespace {

pid_t readHolder(int fd) {
  char buf[32] = {};
  const ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
  if (n <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(buf, &end, 10);
  return pid > 0 && end != buf ? static_cast<pid_t>(pid) : 0;
}

void writeHolder(int fd) {
  // Only a courtesy for the message of the next game: a full disk may refuse it. A fixed width
  // overwrites any earlier id whole without truncating the file (which some file systems answer
  // with a flush of their own at close).
  char text[16];
  const int n = std::snprintf(text, sizeof text, "%-11d\n", static_cast<int>(getpid()));
  char old[16] = {};
  if (pread(fd, old, sizeof old, 0) == n && std::memcmp(old, text, static_cast<size_t>(n)) == 0) {
    return;
  }
  [[maybe_unused]] const ssize_t written = pwrite(fd, text, static_cast<size_t>(n), 0);
}

}  // namespace

FolderLock::~FolderLock() {
  if (fd_ >= 0) close(fd_);
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      state_(std::exchange(other.state_, State::unavailable)),
      holder_(other.holder_),
      reason_(std::move(other.reason_)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    state_ = std::exchange(other.state_, State::unavailable);
    holder_ = other.holder_;
    reason_ = std::move(other.reason_);
  }
  return *this;
}

FolderLock FolderLock::take(const std::filesystem::path& dir) {
  FolderLock lock;
  const std::string file = (dir / "ragflip.lock").string();
  bool writable = true;
  int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    // A read-only folder or lock file: an existing lock file can still be locked for reading.
    writable = false;
    fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  }
  if (fd < 0) {
    lock.reason_ = std::strerror(errno);
    return lock;
  }
  int rc;
  do {
    rc = flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    if (err == EWOULDBLOCK) {
      lock.state_ = State::heldByOther;
      lock.holder_ = readHolder(fd);
    } else {
      lock.reason_ = std::strerror(err);
    }
    close(fd);
    return lock;
  }
  if (writable) writeHolder(fd);
  lock.fd_ = fd;
  lock.state_ = State::held;
  return lock;
}

}  // namespace rf::engine
