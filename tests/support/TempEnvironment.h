#pragma once

#include <string>

namespace korvane::test {

// A fresh temp folder per test, used as the application-data folder
// (XDG_CONFIG_HOME) and registry root (KORVANE_REGISTRY_ROOT). The variables
// and the process's settings state are restored and the folder removed when
// it goes out of scope.
class TempEnvironment {
 public:
  TempEnvironment();
  ~TempEnvironment();
  TempEnvironment(const TempEnvironment&) = delete;
  TempEnvironment& operator=(const TempEnvironment&) = delete;

  const std::string& Root() const { return root_; }
  std::string AppData() const { return root_ + "/config"; }
  std::string RegistryRoot() const { return root_ + "/registry"; }
  // Where the settings store looks for its file under this environment.
  std::string SettingsFile() const;

 private:
  std::string root_;
  std::string oldConfigHome_;
  std::string oldRegistryRoot_;
  bool hadConfigHome_ = false;
  bool hadRegistryRoot_ = false;
};

// Writes `content` to `path`, creating folders; for fixtures.
void WriteTextFile(const std::string& path, const std::string& content);
std::string ReadTextFile(const std::string& path);

}  // namespace korvane::test
