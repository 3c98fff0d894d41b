#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The system registry, kept as one text file per hive in the ".reg" export
// format ("Windows Registry Editor Version 5.00") under a root folder:
// $KORVANE_REGISTRY_ROOT, else $XDG_CONFIG_HOME/korvane/registry (else
// $HOME/.config/korvane/registry). Key paths use backslashes and compare
// without regard to case; value names too. Every call reads the hive file
// afresh and every change rewrites it atomically, so processes share it; a
// change holds the hive's lock file ("<hive file>.lock") from its read to its
// write, so changes of two processes never undo each other.
namespace korvane::registry {

enum class Hive { ClassesRoot, LocalMachine, CurrentUser };

enum class Access { Read, Full };

enum class Status {
  Ok,
  NotFound,      // key or value missing
  AccessDenied,  // write access asked of a hive the user may not write
  WrongType,     // the value exists with another type
  IoError,       // the hive file cannot be read or written, or stays locked
  InvalidName,   // a key name the hive file cannot hold (a line break in it)
};

// The name a hive has in .reg files ("HKEY_LOCAL_MACHINE", ...).
const char* HiveName(Hive hive);
// The text of a status, for messages.
const char* StatusText(Status status);

// An open key. Cheap to copy; closing is implicit. Calls on a key that was
// never opened answer NotFound; changes through a Read key answer AccessDenied.
class Key {
 public:
  Key() = default;
  bool IsOpen() const { return open_; }
  Hive GetHive() const { return hive_; }
  const std::string& Path() const { return path_; }
  Access GetAccess() const { return access_; }

  // REG_SZ and REG_DWORD values. "" names the key's default value.
  Status QueryString(const std::string& name, std::string& out) const;
  Status QueryDword(const std::string& name, std::uint32_t& out) const;
  Status SetString(const std::string& name, const std::string& value) const;
  Status SetDword(const std::string& name, std::uint32_t value) const;
  Status DeleteValue(const std::string& name) const;
  // Names of the direct subkeys, in the file's order.
  Status SubkeyNames(std::vector<std::string>& out) const;

 private:
  friend Status OpenKey(Hive, const std::string&, Access, Key&);
  friend Status CreateKey(Hive, const std::string&, Key&);
  bool open_ = false;
  Hive hive_ = Hive::CurrentUser;
  std::string path_;
  Access access_ = Access::Read;
};

// Opens an existing key; never creates it. Full access to a hive file the user
// may not write answers AccessDenied.
Status OpenKey(Hive hive, const std::string& path, Access access, Key& out);
// Opens the key with full access, creating it and its missing parents.
Status CreateKey(Hive hive, const std::string& path, Key& out);
// Deletes a key that has no subkeys (NotFound when missing, AccessDenied when
// it has subkeys).
Status DeleteKey(Hive hive, const std::string& path);
// Deletes a key with all its subkeys and values.
Status DeleteTree(Hive hive, const std::string& path);

// How long a change waits for another process's change of the same hive
// before it answers IoError (10 seconds unless set).
void SetChangeWait(std::chrono::milliseconds wait);

// The folder that holds the hive files.
std::string RootFolder();
// The file of one hive in it (which may not exist yet).
std::string HiveFilePath(Hive hive);

}  // namespace korvane::registry
