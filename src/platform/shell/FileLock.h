#pragma once

#include <chrono>
#include <string>

// An advisory lock between processes on a lock file (flock(2)).
namespace korvane::shell {

// Holds the lock on the file at `lockPath` for as long as it lives. Every
// process that takes the same path waits for the others, so what one does
// under the lock never interleaves with what another does under it. Locks of
// one path nested in one process share a single hold, which ends with the
// outermost. The lock file is created (mode 0600, missing folders 0700) when
// it is missing; where it cannot be created nothing is locked, and Held()
// says so (nothing can be written in such a folder either).
// Meant for the user-interface thread: two threads of one process share a hold.
class FileLock {
 public:
  // Waits at most `wait` for another process to let go, then throws
  // korvane::Error naming the file.
  explicit FileLock(std::string lockPath,
                    std::chrono::milliseconds wait = std::chrono::seconds(10));
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool Held() const { return held_; }
  // Whether this process holds the lock on `lockPath` now.
  static bool HeldByThisProcess(const std::string& lockPath);

 private:
  std::string path_;
  bool held_ = false;
};

}  // namespace korvane::shell
