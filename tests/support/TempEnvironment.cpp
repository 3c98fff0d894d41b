/*
 * Gives each test a private temp folder. The constructor creates it, remembers XDG_CONFIG_HOME and
 * KORVANE_REGISTRY_ROOT, and points both into it. The destructor shuts the settings store down,
 * puts the variables back, restores write access and deletes the folder. The file helpers read and
 * write bytes unchanged.
 */
#include "support/TempEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "settings/SettingsFile.h"

namespace korvane::test {
namespace {

void Remember(const char* name, std::string& value, bool& had) {
  const char* current = std::getenv(name);
  // had tells an unset variable apart from one set to empty, so Restore puts back an empty value
  // instead of unsetting it.
  had = current != nullptr;
  if (had) value = current;
}

void Restore(const char* name, const std::string& value, bool had) {
  if (had) {
    ::setenv(name, value.c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

}  // namespace

TempEnvironment::TempEnvironment() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvane-test-XXXXXX").string();
  // mkdtemp creates a folder with a unique name, readable only by its owner.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  std::filesystem::create_directories(AppData());
  Remember("XDG_CONFIG_HOME", oldConfigHome_, hadConfigHome_);
  Remember("KORVANE_REGISTRY_ROOT", oldRegistryRoot_, hadRegistryRoot_);
  ::setenv("XDG_CONFIG_HOME", AppData().c_str(), 1);
  ::setenv("KORVANE_REGISTRY_ROOT", RegistryRoot().c_str(), 1);
}

TempEnvironment::~TempEnvironment() {
  // The store is shut down while the variables still point at this folder, so whatever it does at
  // shutdown stays inside it.
  settings::SettingsShutdown();
  Restore("XDG_CONFIG_HOME", oldConfigHome_, hadConfigHome_);
  Restore("KORVANE_REGISTRY_ROOT", oldRegistryRoot_, hadRegistryRoot_);
  std::error_code ignored;
  // Tests may leave read-only files and folders behind; give write back first.
  for (auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(root_, ignored);
}

std::string TempEnvironment::SettingsFile() const {
  return AppData() + "/" + settings::kSettingsSuffix;
}

void WriteTextFile(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // Binary mode writes the content byte for byte. The temporary stream is flushed and closed at
  // the end of this statement.
  std::ofstream(path, std::ios::binary) << content;
}

std::string ReadTextFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  // A missing or unreadable file gives an empty string.
  text << file.rdbuf();
  return text.str();
}

}  // namespace korvane::test
