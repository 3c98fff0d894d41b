#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Shell services over the local file system: special folders, file ages,
// temporary-file names, renames and atomic replacement.
namespace korvane::shell {

inline constexpr char kPathSeparator = '/';

// The user's application-data folder: $XDG_CONFIG_HOME, else $HOME/.config.
// With `create` the folder is made (with its parents) when missing. Empty when
// it cannot be determined or created.
std::string AppDataFolder(bool create);

// Whether the session offers no display (neither DISPLAY nor WAYLAND_DISPLAY
// is set).
bool RunsWithoutDisplay();
// Without a display, and unless the user chose a platform, Qt's offscreen
// platform: a program that needs no window then starts instead of ending.
// Call before the application object.
void UseOffscreenWithoutDisplay();

// What identifies one version of a file. Any write by another process changes
// at least one member (an atomic replace always changes the inode), and a
// missing path or a folder compares unequal to every existing file.
struct FileAge {
  bool exists = false;
  std::int64_t device = 0;
  std::int64_t inode = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;
  std::int64_t size = 0;

  friend bool operator==(const FileAge&, const FileAge&) = default;
};

// The age of the regular file at `path`; a missing path or a folder has
// exists == false.
FileAge GetFileAge(const std::string& path);

// Forms (does not create) the name folder + prefix + `unique` in upper-case
// hexadecimal + ".tmp". `folder` must end with the path separator.
std::string TempFileName(const std::string& folder, std::string_view prefix, unsigned unique);

// Renames `from` to `to`, failing rather than replacing an existing `to`.
// On Failed, `error` (when given) receives the reason.
enum class RenameResult { Done, TargetExists, Failed };
RenameResult RenameNoReplace(const std::string& from, const std::string& to,
                             std::string* error = nullptr);

// Reads the whole file. Throws korvane::Error naming the path on failure.
std::string ReadFile(const std::string& path);

// Reads the whole file into one block obtained from `allocate`, which the
// caller then owns (so a parser can take the block over without a copy).
// Throws korvane::Error naming the path on failure; nothing is then owned.
struct RawBuffer {
  void* data = nullptr;
  std::size_t size = 0;
};
RawBuffer ReadFileInto(const std::string& path, void* (*allocate)(std::size_t),
                       void (*deallocate)(void*));

// Writes `content` to `path` so that a reader sees either the old file or the
// complete new one: a temporary file in the same folder is written, flushed and
// synced, then renamed over `path`. A symbolic link at `path` is kept: the
// file it points to is the one replaced. Missing folders are created (mode 0700),
// the file is given mode 0600. A target or folder without the owner's write
// permission is refused, as is a folder standing where the file should be.
// Throws korvane::Error with the reason; the old file is then left untouched.
void AtomicReplace(const std::string& path, std::string_view content);

// The folder part of a path, with its trailing separator ("" when none).
std::string FolderOf(const std::string& path);

// Creates `folder` and its missing parents (mode 0700); false when it cannot.
bool MakeFolderPath(const std::string& folder);

// The file that `path` stands for: symbolic links of its last part followed
// to their end (a dangling link gives the path it points to). Other paths
// come back as they are.
std::string ResolveLinks(const std::string& path);

// Removes the temporary files that AtomicReplace of `path` leaves behind when
// its process dies during a save (beside the file that `path` resolves to).
// Only call it where no save of `path` can be running, under its lock.
void RemoveStaleTempFiles(const std::string& path);

}  // namespace korvane::shell
