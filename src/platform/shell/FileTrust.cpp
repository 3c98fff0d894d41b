/*
 * Judges a file by its real path. It checks the file first, then each ancestor folder up to the
 * root, and reports the first entry that belongs to another user or that another user may write.
 * Group write permission is ignored when the group holds only the owner. A sticky folder that
 * others may write is accepted as an ancestor, but not as the file itself.
 */
#include "platform/shell/FileTrust.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace korvane::shell {
namespace {

std::string Octal(mode_t mode) {
  char text[8];
  // The permission bits, including setuid, setgid and sticky, as four octal digits: a mode of
  // 041777 gives "1777".
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Whether no user but `owner` is in group `gid`: a group of the owner's own,
// as systems with a private group per user make, lets nobody else write.
bool GroupOfOwnerAlone(gid_t gid, uid_t owner) {
  const passwd* user = ::getpwuid(owner);
  const group* members = ::getgrgid(gid);
  if (user == nullptr || members == nullptr) return false;
  const std::string ownerName = user->pw_name;
  // Any listed member other than the owner makes the group shared.
  for (char** member = members->gr_mem; *member != nullptr; ++member)
    if (ownerName != *member) return false;
  bool alone = true;
  ::setpwent();
  // Users whose primary group is gid need not appear in gr_mem, so every password entry is scanned
  // as well.
  while (const passwd* other = ::getpwent())
    if (other->pw_gid == gid && other->pw_uid != owner) alone = false;
  ::endpwent();
  return alone;
}

// The problem with one entry of the path, or "".
std::string Problem(const std::string& entry, bool isTheFile) {
  struct stat info {};
  // An entry that cannot be stat'ed is not judged.
  if (::stat(entry.c_str(), &info) != 0) return "";
  if (info.st_uid != 0 && info.st_uid != ::geteuid())
    return entry + " belongs to another user (user id " + std::to_string(info.st_uid) + ")";
  const bool groupWrites =
      (info.st_mode & S_IWGRP) != 0 && !GroupOfOwnerAlone(info.st_gid, info.st_uid);
  const bool othersWrite = groupWrites || (info.st_mode & S_IWOTH) != 0;
  const bool sticky = S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0;
  if (othersWrite && (isTheFile || !sticky))
    return entry + " may be changed by other users (mode " + Octal(info.st_mode) + ")";
  return "";
}

}  // namespace

std::string WhyUntrusted(const std::string& path) {
  char real[PATH_MAX];
  if (::realpath(path.c_str(), real) == nullptr) return "";
  const std::string file = real;
  if (std::string problem = Problem(file, true); !problem.empty()) return problem;
  // Walks upward from the file's own folder. For /home/u/app/x.so it checks /home/u/app, then
  // /home/u, then /home. The loop stops at the slash at position 0, so "/" is checked after it.
  for (std::size_t slash = file.rfind('/'); slash != std::string::npos && slash > 0;
       slash = file.rfind('/', slash - 1)) {
    if (std::string problem = Problem(file.substr(0, slash), false); !problem.empty())
      return problem;
  }
  return Problem("/", false);
}

}  // namespace korvane::shell
