#include "platform/registry/Registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <optional>

#include "platform/Error.h"
#include "platform/registry/RegFile.h"
#include "platform/shell/FileLock.h"

namespace korvane::registry {
namespace {

std::chrono::milliseconds changeWait = std::chrono::seconds(10);

std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string HomeFolder() {
  std::string home = EnvOrEmpty("HOME");
  if (!home.empty()) return home;
  const passwd* user = getpwuid(getuid());
  return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

// Creates the folder and its missing parents, private to the user.
bool MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t written = write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

// The owner-write bit decides, not access(2): root passes access() on any
// file, yet a hive marked read-only must still refuse changes.
bool MayWrite(Hive hive) {
  struct stat info {};
  if (stat(HiveFilePath(hive).c_str(), &info) == 0) return (info.st_mode & S_IWUSR) != 0;
  if (stat(RootFolder().c_str(), &info) == 0) return (info.st_mode & S_IWUSR) != 0;
  return true;
}

// A missing hive file is an empty hive.
Status ReadHive(Hive hive, RegFile& out) {
  int fd = open(HiveFilePath(hive).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) return Status::IoError;
    out = RegFile();
    return Status::Ok;
  }
  std::string text;
  char buffer[65536];
  ssize_t got = 0;
  while ((got = read(fd, buffer, sizeof buffer)) != 0) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  if (got < 0) return Status::IoError;
  out = RegFile::Parse(text, HiveName(hive));
  return Status::Ok;
}

// Readers in other processes see either the old file or the new one, never a
// half-written one: write a temp file beside it, flush it, rename it over.
Status WriteHive(Hive hive, const RegFile& file) {
  std::string folder = RootFolder();
  if (!MakeFolders(folder)) return Status::IoError;
  std::string temp = folder + "/." + HiveName(hive) + ".reg.XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return Status::IoError;
  bool ok = fchmod(fd, 0600) == 0 && WriteAll(fd, file.ToText(HiveName(hive))) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temp.c_str(), HiveFilePath(hive).c_str()) != 0) {
    unlink(temp.c_str());
    return Status::IoError;
  }
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return Status::Ok;
}

// Reads the hive, applies the change and writes the hive back, all under the
// hive's lock file, so that two processes changing one hive never write over
// each other's changes. Readers need no lock: the file is only ever replaced
// whole. What the change finds missing is reported before a read-only hive
// is, and that before a lock that could not be taken.
Status ChangeHive(Hive hive, const std::function<Status(RegFile&)>& change) {
  std::optional<shell::FileLock> lock;
  try {
    lock.emplace(HiveFilePath(hive) + ".lock", changeWait);
  } catch (const Error&) {
    return Status::IoError;  // another process keeps the hive locked
  }
  RegFile file;
  Status status = ReadHive(hive, file);
  if (status == Status::Ok) status = change(file);
  if (status != Status::Ok) return status;
  if (!MayWrite(hive)) return Status::AccessDenied;
  if (!lock->Held()) return Status::IoError;  // the lock file cannot be created
  return WriteHive(hive, file);
}

// Reads the hive and hands the key at `path` (normalised) to `use`.
Status WithKey(Hive hive, const std::string& path,
               const std::function<Status(const RegKey&)>& use) {
  RegFile file;
  Status status = ReadHive(hive, file);
  if (status != Status::Ok) return status;
  const RegKey* key = file.Find(path);
  return key != nullptr ? use(*key) : Status::NotFound;
}

Status DeleteKeyIf(Hive hive, const std::string& path, bool withSubkeys) {
  std::string normal;
  if (!NormalizePath(path, normal)) return Status::InvalidName;
  return ChangeHive(hive, [&](RegFile& file) {
    if (file.Find(normal) == nullptr) return Status::NotFound;
    // The hive root cannot go, and a key with subkeys only goes with them.
    if (normal.empty() || (!withSubkeys && !file.SubkeyNames(normal).empty())) {
      return Status::AccessDenied;
    }
    file.RemoveTree(normal);
    return Status::Ok;
  });
}

// Applies a change to an open key, which must still exist and have been
// opened for full access.
Status ChangeKey(const Key& key, const std::function<Status(RegKey&)>& change) {
  if (!key.IsOpen()) return Status::NotFound;
  if (key.GetAccess() != Access::Full) return Status::AccessDenied;
  return ChangeHive(key.GetHive(), [&](RegFile& file) {
    RegKey* entry = file.Find(key.Path());
    return entry != nullptr ? change(*entry) : Status::NotFound;
  });
}

Status SetValue(const Key& key, RegValue value) {
  return ChangeKey(key, [&](RegKey& entry) {
    entry.SetValue(std::move(value));
    return Status::Ok;
  });
}

}  // namespace

const char* HiveName(Hive hive) {
  switch (hive) {
    case Hive::ClassesRoot:
      return "HKEY_CLASSES_ROOT";
    case Hive::LocalMachine:
      return "HKEY_LOCAL_MACHINE";
    case Hive::CurrentUser:
      return "HKEY_CURRENT_USER";
  }
  return "";
}

const char* StatusText(Status status) {
  switch (status) {
    case Status::Ok:
      return "The operation completed successfully.";
    case Status::NotFound:
      return "The system cannot find the file specified.";
    case Status::AccessDenied:
      return "Access is denied.";
    case Status::WrongType:
      return "The registry value has another type.";
    case Status::IoError:
      return "The registry file cannot be read or written.";
    case Status::InvalidName:
      return "The registry key name is not valid.";
  }
  return "";
}

void SetChangeWait(std::chrono::milliseconds wait) {
  changeWait = wait;
}

std::string RootFolder() {
  std::string root = EnvOrEmpty("KORVANE_REGISTRY_ROOT");
  if (!root.empty()) return root;
  std::string config = EnvOrEmpty("XDG_CONFIG_HOME");
  // Relative values are invalid by the XDG rules and are ignored.
  if (config.empty() || config[0] != '/') config = HomeFolder() + "/.config";
  return config + "/korvane/registry";
}

std::string HiveFilePath(Hive hive) {
  return RootFolder() + "/" + HiveName(hive) + ".reg";
}

Status OpenKey(Hive hive, const std::string& path, Access access, Key& out) {
  out = Key();
  std::string normal;
  if (!NormalizePath(path, normal)) return Status::InvalidName;
  Status status = WithKey(hive, normal, [&](const RegKey& key) {
    out.path_ = key.path;
    return Status::Ok;
  });
  if (status != Status::Ok) return status;
  if (access == Access::Full && !MayWrite(hive)) return Status::AccessDenied;
  out.open_ = true;
  out.hive_ = hive;
  out.access_ = access;
  return Status::Ok;
}

Status CreateKey(Hive hive, const std::string& path, Key& out) {
  out = Key();
  std::string normal;
  if (!NormalizePath(path, normal)) return Status::InvalidName;
  Status status = ChangeHive(hive, [&](RegFile& file) {
    out.path_ = file.Create(normal).path;
    return Status::Ok;
  });
  if (status != Status::Ok) return status;
  out.open_ = true;
  out.hive_ = hive;
  out.access_ = Access::Full;
  return Status::Ok;
}

Status DeleteKey(Hive hive, const std::string& path) {
  return DeleteKeyIf(hive, path, false);
}

Status DeleteTree(Hive hive, const std::string& path) {
  return DeleteKeyIf(hive, path, true);
}

Status Key::QueryString(const std::string& name, std::string& out) const {
  if (!open_) return Status::NotFound;
  return WithKey(hive_, path_, [&](const RegKey& key) {
    const RegValue* value = key.FindValue(name);
    if (value == nullptr) return Status::NotFound;
    if (value->type != RegValue::Type::String) return Status::WrongType;
    out = value->text;
    return Status::Ok;
  });
}

Status Key::QueryDword(const std::string& name, std::uint32_t& out) const {
  if (!open_) return Status::NotFound;
  return WithKey(hive_, path_, [&](const RegKey& key) {
    const RegValue* value = key.FindValue(name);
    if (value == nullptr) return Status::NotFound;
    if (value->type != RegValue::Type::Dword) return Status::WrongType;
    out = value->dword;
    return Status::Ok;
  });
}

Status Key::SubkeyNames(std::vector<std::string>& out) const {
  if (!open_) return Status::NotFound;
  RegFile file;
  Status status = ReadHive(hive_, file);
  if (status != Status::Ok) return status;
  if (file.Find(path_) == nullptr) return Status::NotFound;
  out = file.SubkeyNames(path_);
  return Status::Ok;
}

Status Key::SetString(const std::string& name, const std::string& value) const {
  RegValue entry;
  entry.name = name;
  entry.text = value;
  return SetValue(*this, std::move(entry));
}

Status Key::SetDword(const std::string& name, std::uint32_t value) const {
  RegValue entry;
  entry.name = name;
  entry.type = RegValue::Type::Dword;
  entry.dword = value;
  return SetValue(*this, std::move(entry));
}

Status Key::DeleteValue(const std::string& name) const {
  return ChangeKey(*this, [&](RegKey& key) {
    std::size_t before = key.values.size();
    std::erase_if(key.values, [&](const RegValue& value) { return SameName(value.name, name); });
    return key.values.size() < before ? Status::Ok : Status::NotFound;
  });
}

}  // namespace korvane::registry
