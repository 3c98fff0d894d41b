/*
 * Provides shell services over POSIX calls: the config folder, display detection for Qt, file
 * identity snapshots, no-replace renames, whole-file reads, link resolution and atomic
 * replacement. AtomicReplace first resolves the target's links and creates missing folders, and
 * refuses targets or folders that are not writable. It then writes a temporary named with
 * kTempInfix beside the target, syncs it and renames it over the target. RemoveStaleTempFiles
 * deletes temporaries of that same naming that a dead process left. Most failures are thrown as
 * Error with the path and the strerror text, while helpers answer false or an empty string
 * instead.
 */
#include "platform/shell/Shell.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/Error.h"

namespace korvane::shell {
namespace {

std::string ErrnoText(int error) {
  return std::strerror(error);
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Creates `folder` and its missing parents with the given mode.
bool MakeFolders(const std::string& folder, mode_t mode, std::string* error) {
  std::string path;
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    // Each pass takes the prefix up to the next separator. For "/a/b/c" that is "/a", then "/a/b",
    // then the whole path once find gives npos. Starting the search at pos + 1 keeps a leading
    // separator from giving an empty prefix.
    pos = folder.find(kPathSeparator, pos + 1);
    path = folder.substr(0, pos);
    if (path.empty()) continue;
    // An existing entry counts as success here; whether the final path is really a folder is
    // checked after the loop.
    if (::mkdir(path.c_str(), mode) == 0 || errno == EEXIST) continue;
    if (error != nullptr) *error = "cannot create folder " + path + ": " + ErrnoText(errno);
    return false;
  }
  struct stat info {};
  // Catches a final path that exists as a file, which mkdir reported only as EEXIST.
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    if (error != nullptr) *error = folder + " is not a folder";
    return false;
  }
  return true;
}

// Temporary files of a save: the file's name, kTempInfix, then mkostemp's six
// letters or digits. The infix keeps a user's own "sites.xml.backup" safe.
constexpr std::string_view kTempInfix = ".saving-";

bool IsTempNameOf(std::string_view name, std::string_view prefix) {
  // Exactly the prefix plus six letters or digits. For sites.xml, "sites.xml.saving-a1B2c3"
  // matches, but "sites.xml.saving-a1B2" does not.
  if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) return false;
  for (char c : name.substr(prefix.size()))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string StripTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == kPathSeparator) path.pop_back();
  return path;
}

// Closes a descriptor when it goes out of scope.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int Get() const { return fd_; }
  // Gives up ownership, so the caller can close the descriptor itself and check the result.
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

void WriteAll(int fd, std::string_view content, const std::string& path) {
  while (!content.empty()) {
    ssize_t written = ::write(fd, content.data(), content.size());
    // A write interrupted by a signal is retried. A write of zero bytes counts as a failure, so
    // the loop cannot spin.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw Error("Cannot write " + path + ": " + ErrnoText(errno));
    content.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Refuses targets the user marked read-only. The owner's write bit is
// consulted rather than access(2), which says yes to every path for root.
void CheckWritable(const std::string& path, const std::string& folder) {
  struct stat info {};
  // Only the owner's write bit of the folder is consulted; a folder that cannot be stat'ed is not
  // refused here.
  if (::stat(folder.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) == 0) {
    throw Error("Cannot write " + path + ": the folder " + folder + " is read-only");
  }
  // A missing target passes, since it will be created.
  if (::lstat(path.c_str(), &info) != 0) return;
  if (S_ISDIR(info.st_mode)) throw Error("Cannot write " + path + ": a folder has that name");
  if ((info.st_mode & S_IWUSR) == 0)
    throw Error("Cannot write " + path + ": the file is read-only");
}

}  // namespace

std::string AppDataFolder(bool create) {
  std::string folder = Environment("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, as the XDG base-directory rules require.
  if (folder.empty() || folder.front() != kPathSeparator) {
    std::string home = Environment("HOME");
    if (home.empty()) return "";
    folder = StripTrailingSeparators(home) + "/.config";
  }
  folder = StripTrailingSeparators(folder);
  // The folder is made with mode 0700, and only when asked. A failure gives "", the same as an
  // unknown home.
  if (create && !MakeFolders(folder, 0700, nullptr)) return "";
  return folder;
}

bool RunsWithoutDisplay() {
  return Environment("DISPLAY").empty() && Environment("WAYLAND_DISPLAY").empty();
}

void UseOffscreenWithoutDisplay() {
  if (RunsWithoutDisplay() && Environment("QT_QPA_PLATFORM").empty())
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

FileAge GetFileAge(const std::string& path) {
  struct stat info {};
  // An empty path, a missing path or anything but a regular file gives the default FileAge. These
  // compare equal to each other and unequal to any existing file.
  if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  FileAge age;
  age.exists = true;
  age.device = static_cast<std::int64_t>(info.st_dev);
  age.inode = static_cast<std::int64_t>(info.st_ino);
  // Seconds and nanoseconds are folded into one count: 12 s and 5 ns give 12000000005.
  age.modifiedNs =
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  age.changedNs =
      static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec;
  age.size = static_cast<std::int64_t>(info.st_size);
  return age;
}

std::string TempFileName(const std::string& folder, std::string_view prefix, unsigned unique) {
  char number[16];
  // %X turns a unique of 255 into "FF", so folder "/t/" and prefix "save" give "/t/saveFF.tmp".
  std::snprintf(number, sizeof number, "%X", unique);
  return folder + std::string(prefix) + number + ".tmp";
}

RenameResult RenameNoReplace(const std::string& from, const std::string& to, std::string* error) {
  // The raw system call is used, and RENAME_NOREPLACE makes the kernel refuse an existing target
  // in the same step as the rename.
  int result = static_cast<int>(
      ::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE));
  // File systems without renameat2 flags: a hard link fails on an existing
  // name just the same, and the old name is dropped once the link stands.
  if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
    result = ::link(from.c_str(), to.c_str());
    if (result == 0) ::unlink(from.c_str());
  }
  if (result == 0) return RenameResult::Done;
  // errno comes from renameat2 or, after the fallback, from link.
  if (errno == EEXIST) return RenameResult::TargetExists;
  if (error != nullptr) *error = ErrnoText(errno);
  return RenameResult::Failed;
}

std::string ReadFile(const std::string& path) {
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) throw Error("Cannot read " + path + ": " + ErrnoText(errno));
  struct stat info {};
  std::string content;
  // The size only reserves space. Reading goes on until read returns 0, so a file that changes
  // size meanwhile is read as it then is.
  if (::fstat(file.Get(), &info) == 0 && info.st_size > 0) {
    content.reserve(static_cast<std::size_t>(info.st_size));
  }
  char chunk[1 << 16];
  for (;;) {
    ssize_t got = ::read(file.Get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw Error("Cannot read " + path + ": " + ErrnoText(errno));
    if (got == 0) break;
    content.append(chunk, static_cast<std::size_t>(got));
  }
  return content;
}

RawBuffer ReadFileInto(const std::string& path, void* (*allocate)(std::size_t),
                       void (*deallocate)(void*)) {
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) throw Error("Cannot read " + path + ": " + ErrnoText(errno));
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) throw Error("Cannot read " + path + ": " + ErrnoText(errno));
  if (!S_ISREG(info.st_mode)) throw Error("Cannot read " + path + ": not a file");

  // Asks for one byte beyond the reported size, so a file that did not grow ends with a read of 0
  // before the buffer fills. A 10-byte file gets 11 bytes, reads 10, then reads 0. An empty file
  // still asks for 1 byte.
  std::size_t capacity = static_cast<std::size_t>(info.st_size) + 1;
  RawBuffer buffer{allocate(capacity), 0};
  if (buffer.data == nullptr) throw Error("Cannot read " + path + ": out of memory");
  for (;;) {
    if (buffer.size == capacity) {  // the file grew while we read it
      std::size_t larger = capacity * 2;
      // Only allocate and deallocate are given, so growth takes a new block twice the size and
      // copies into it (11 bytes, then 22). On failure the old block is freed, so the caller owns
      // nothing.
      void* moved = allocate(larger);
      if (moved == nullptr) {
        deallocate(buffer.data);
        throw Error("Cannot read " + path + ": out of memory");
      }
      std::memcpy(moved, buffer.data, buffer.size);
      deallocate(buffer.data);
      buffer.data = moved;
      capacity = larger;
    }
    ssize_t got =
        ::read(file.Get(), static_cast<char*>(buffer.data) + buffer.size, capacity - buffer.size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // errno is saved before deallocate, which could change it.
      int error = errno;
      deallocate(buffer.data);
      throw Error("Cannot read " + path + ": " + ErrnoText(error));
    }
    if (got == 0) return buffer;
    buffer.size += static_cast<std::size_t>(got);
  }
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind(kPathSeparator);
  // Keeps the trailing separator: "/a/b.xml" gives "/a/", and "b.xml" gives "".
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool MakeFolderPath(const std::string& folder) {
  return MakeFolders(StripTrailingSeparators(folder), 0700, nullptr);
}

std::string ResolveLinks(const std::string& path) {
  std::string current = path;
  // As many hops as the kernel allows before it calls a chain a loop.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    // A link's st_size is the length of its target; when it reports 0, 4096 is tried instead. The
    // extra byte shows whether readlink cut the target off.
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
    const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
    // A target that fills the whole buffer may be cut off, so the path is returned as it stands.
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return current;
    target.resize(static_cast<std::size_t>(length));
    // A relative target is taken from the link's own folder: link /a/x pointing to "y" becomes
    // /a/y.
    current = target.front() == kPathSeparator ? target : FolderOf(current) + target;
  }
  throw Error("Cannot write " + path + ": too many symbolic links");
}

void RemoveStaleTempFiles(const std::string& path) {
  const std::string target = ResolveLinks(path);
  const std::string folder = FolderOf(target);
  // Temporaries lie beside the resolved file under its own name: for /a/sites.xml the prefix is
  // "sites.xml.saving-".
  const std::string prefix = target.substr(folder.size()) + std::string(kTempInfix);
  // An empty folder part means the current directory.
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!IsTempNameOf(name, prefix)) continue;
    const std::string stale = folder + std::string(name);
    struct stat info {};
    // Only regular files owned by this user are removed; a link or another user's file of the same
    // name is left alone.
    if (::lstat(stale.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
      ::unlink(stale.c_str());
  }
  ::closedir(dir);
}

void AtomicReplace(const std::string& linkPath, std::string_view content) {
  // Links are followed first, so the file replaced is the one the link points to, and the link
  // itself survives the rename.
  const std::string path = ResolveLinks(linkPath);
  std::string folder = FolderOf(path);
  std::string folderError;
  if (!folder.empty() && !MakeFolders(StripTrailingSeparators(folder), 0700, &folderError)) {
    throw Error("Cannot write " + path + ": " + folderError);
  }
  // Checked before the temporary is made, so a refused write leaves nothing behind.
  CheckWritable(path, folder.empty() ? "." : folder);

  // mkostemp replaces the six X's in place, so tempPath then holds the real name for both rename
  // and unlink.
  std::string tempPath = path + std::string(kTempInfix) + "XXXXXX";
  FileHandle temp(::mkostemp(tempPath.data(), O_CLOEXEC));
  if (temp.Get() < 0) throw Error("Cannot write " + path + ": " + ErrnoText(errno));
  try {
    // The new file gets mode 0600 whatever mode the old file had.
    if (::fchmod(temp.Get(), 0600) != 0)
      throw Error("Cannot write " + path + ": " + ErrnoText(errno));
    WriteAll(temp.Get(), content, path);
    // The data reaches the disk before the rename, so a crash after the rename cannot leave an
    // empty or partial file under path.
    if (::fsync(temp.Get()) != 0) throw Error("Cannot write " + path + ": " + ErrnoText(errno));
    // Closed here rather than by the handle, so that close's error, which can report a failed
    // write, is not lost.
    if (::close(temp.Release()) != 0) throw Error("Cannot write " + path + ": " + ErrnoText(errno));
    if (::rename(tempPath.c_str(), path.c_str()) != 0) {
      throw Error("Cannot write " + path + ": " + ErrnoText(errno));
    }
  } catch (...) {
    ::unlink(tempPath.c_str());
    // Any failure in the block removes the temporary and rethrows, and the old file stays as it
    // was.
    throw;
  }
  // Make the rename itself durable.
  FileHandle dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() >= 0) ::fsync(dir.Get());
}

}  // namespace korvane::shell
