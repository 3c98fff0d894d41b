/*
 * Starts programs as child processes for the tests, using posix_spawn. StartWithPipes joins the
 * child's standard input and output to two pipes and builds its environment from the given
 * variables plus every inherited entry they do not name. The caller then owns the pid and the two
 * remaining pipe ends. ChildProcess sends the child's standard output and error into one file;
 * either Wait reaps the child, or the destructor kills and reaps it.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "support/TempEnvironment.h"

extern char** environ;

namespace korvane::test {

PipedChild StartWithPipes(const std::string& program, const std::vector<std::string>& variables) {
  int in[2], out[2];
  // O_CLOEXEC keeps every pipe end out of the child except the two copied onto descriptors 0 and
  // 1, because dup2 clears close-on-exec on the copy.
  if (::pipe2(in, O_CLOEXEC) != 0) return {};
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return {};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::vector<std::string> environment = variables;
  const auto overridden = [&variables](const char* entry) {
    for (const std::string& variable : variables) {
      // The length counts the '=', so "NAME=1" matches only entries that start with "NAME=", and
      // not ones such as "NAMEX=".
      const std::size_t name = variable.find('=') + 1;
      if (std::strncmp(entry, variable.c_str(), name) == 0) return true;
    }
    return false;
  };
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (!overridden(*entry)) environment.emplace_back(*entry);
  std::vector<char*> envp;
  // envp points into the strings of environment, so environment must stay alive until posix_spawn
  // has run.
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string path = program;
  char* argv[] = {path.data(), nullptr};
  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  if (error != 0) {
    ::close(in[1]);
    ::close(out[0]);
    return {};
  }
  return {pid, in[1], out[0]};
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, std::string outputPath)
    : outputPath_(std::move(outputPath)) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, descriptor 1 is opened on the file (created with mode 0600, or truncated), and 2
  // is then copied from it, so both streams share one file and one offset.
  posix_spawn_file_actions_addopen(&actions, 1, outputPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  // posix_spawn takes args[0] as a path and does not search PATH.
  const int error = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // On failure pid_ stays -1 and the constructor throws, so no destructor runs for this object.
  if (error != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
  pid_ = pid;
}

ChildProcess::~ChildProcess() {
  if (pid_ < 0) return;
  ::kill(pid_, SIGKILL);
  // The wait is retried only when a signal interrupts it.
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
}

int ChildProcess::Wait() {
  if (pid_ < 0) throw std::logic_error("no child to wait for");
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error(std::string("waitpid: ") + std::strerror(errno));
  }
  // Clearing pid_ makes the destructor do nothing, and makes a second Wait throw logic_error.
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ChildProcess::Output() const {
  return ReadTextFile(outputPath_);
}

}  // namespace korvane::test
