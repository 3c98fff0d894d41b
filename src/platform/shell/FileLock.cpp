/*
 * Keeps one locked descriptor per lock path for the whole process, in a map guarded by a mutex.
 * The first FileLock of a path creates or opens the lock file and polls for an exclusive flock.
 * Later FileLocks of the same path only raise the shared depth. Each destructor lowers the depth,
 * and the last one closes the descriptor, which lets go of the lock. HeldByThisProcess reads the
 * same map under the same mutex.
 */
#include "platform/shell/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "platform/Error.h"
#include "platform/shell/Shell.h"

namespace korvane::shell {
namespace {

// One path's shared hold: the descriptor that carries the flock, and how many live FileLock
// objects of that path share it.
struct Hold {
  int fd = -1;
  int depth = 0;
};

std::mutex holdsMutex;
std::map<std::string, Hold>& Holds() {
  static std::map<std::string, Hold> holds;
  return holds;
}

int OpenLockFile(const std::string& path) {
  const std::string folder = FolderOf(path);
  if (!folder.empty()) MakeFolderPath(folder);
  // O_NOFOLLOW makes the open fail on a symbolic link at the path, and O_CLOEXEC keeps the
  // descriptor, and so the lock, out of programs started with exec.
  return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// Takes the lock, polling so that a process that never lets go costs a
// message, not a hung window. Answers 0, or the errno of the failure
// (EWOULDBLOCK when the wait ran out).
int Acquire(int fd, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno != EWOULDBLOCK && errno != EINTR) return errno;
    if (std::chrono::steady_clock::now() >= deadline) return EWOULDBLOCK;
    std::this_thread::sleep_for(pause);
    // The pause doubles up to 20 ms, giving 1, 2, 4, 8, 16, then 20 ms between tries. The deadline
    // is checked only after a failed try, so a zero wait still tries once.
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
}

}  // namespace

FileLock::FileLock(std::string lockPath, std::chrono::milliseconds wait)
    : path_(std::move(lockPath)) {
  // The mutex stays held through the whole wait, so other FileLock calls in this process wait
  // along with it.
  std::lock_guard<std::mutex> guard(holdsMutex);
  // operator[] adds an empty Hold for a new path, and each failure below erases it again, so no
  // entry of depth 0 is left behind.
  Hold& hold = Holds()[path_];
  if (hold.depth > 0) {
    ++hold.depth;
    held_ = true;
    return;
  }
  const int fd = OpenLockFile(path_);
  // Without a lock file the object just holds nothing: held_ stays false and nothing is thrown.
  if (fd < 0) {
    Holds().erase(path_);
    return;
  }
  if (const int error = Acquire(fd, wait); error != 0) {
    ::close(fd);
    Holds().erase(path_);
    if (error == EWOULDBLOCK)
      throw Error("Another program keeps " + path_ + " locked; try again in a moment.");
    throw Error("Cannot lock " + path_ + ": " + std::strerror(error));
  }
  hold.fd = fd;
  hold.depth = 1;
  held_ = true;
}

FileLock::~FileLock() {
  if (!held_) return;
  std::lock_guard<std::mutex> guard(holdsMutex);
  auto found = Holds().find(path_);
  if (found == Holds().end()) return;
  if (--found->second.depth > 0) return;
  ::close(found->second.fd);  // closing the descriptor lets go of the lock
  Holds().erase(found);
}

bool FileLock::HeldByThisProcess(const std::string& lockPath) {
  std::lock_guard<std::mutex> guard(holdsMutex);
  auto found = Holds().find(lockPath);
  return found != Holds().end() && found->second.depth > 0;
}

}  // namespace korvane::shell
