#pragma once
// One running game per save folder: DIR/ragflip.lock, held with an exclusive flock for as long
// as the store that took it lives.
//
// The store reads every row once at open and answers from memory, so two games writing one file
// would each overwrite the other's progress with their own (the coins of one purchase undone by
// the other game's next coin). Sharing the file safely would mean giving up that cache, so the
// second game is told the folder is in use instead, before it touches the save.
//
// The kernel drops the lock when the holder exits in any way, SIGKILL included, so a stale lock
// never blocks a start. The file itself stays (removing it would let a third game lock a fresh
// file while the second still waits on the old one); it holds the holder's process id as text,
// for the message the next game gives. The descriptor is close-on-exec: a browser the game
// starts does not keep the folder locked.

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace rf::engine {

class FolderLock {
 public:
  enum class State {
    held,         // this process holds the folder
    heldByOther,  // another process holds it; holder() names it when known
    unavailable,  // no lock could be taken (a read-only folder without a lock file, a file system
                  // without locks); the store goes on without one
  };

  FolderLock() = default;
  ~FolderLock();
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Never waits.
  static FolderLock take(const std::filesystem::path& dir);

  State state() const { return state_; }
  // The process id the holder wrote, for heldByOther; 0 when it could not be read.
  pid_t holder() const { return holder_; }
  // Why the lock is unavailable; empty otherwise.
  const std::string& reason() const { return reason_; }

 private:
  int fd_ = -1;
  State state_ = State::unavailable;
  pid_t holder_ = 0;
  std::string reason_;
};

}  // namespace rf::engine
