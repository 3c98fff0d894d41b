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

// A program whose standard input and output are pipes of the caller's:
// `input` is written to, `output` read from; its standard error is this
// process's. `variables` ("NAME=value") take the place of this process's
// entries of the same names. Answers pid -1 when it could not start.
struct PipedChild {
  int pid = -1;
  int input = -1;
  int output = -1;
};
PipedChild StartWithPipes(const std::string& program, const std::vector<std::string>& variables);

}  // namespace korvane::test
