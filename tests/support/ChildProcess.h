#pragma once

#include <string>
#include <vector>

namespace korvane::test {

// A program run as a process of its own, with this process's environment;
// what it writes (standard output and error) goes to a file. A child still
// running when the object ends is killed and reaped.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, std::string outputPath);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Waits for the end: the exit code, or 128 + the signal that ended it.
  int Wait();
  // What the child wrote, for failure messages.
  std::string Output() const;

 private:
  int pid_ = -1;
  std::string outputPath_;
};

}  // namespace korvane::test
