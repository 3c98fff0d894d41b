#include "native_host/HostLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <cstdlib>

namespace korvane::native_host {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// Makes the folders above `path` that are missing, each the user's alone.
void MakeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1))
    ::mkdir(path.substr(0, slash).c_str(), 0700);  // an existing folder stays as it is
}

}  // namespace

void HostLog::Line(std::string_view text) const {
  if (path_.empty()) return;
  MakeFolders(path_);
  const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  std::string line = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString() + " [" +
                     std::to_string(::getpid()) + "] ";
  line.append(text);
  line += '\n';
  // One write with O_APPEND: lines of hosts running at once never mix.
  [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
  ::close(fd);
}

std::string HostLogPath() {
  const std::string chosen = Environment("KORVANE_NATIVE_HOST_LOG");
  if (!chosen.empty()) return chosen;
  std::string state = Environment("XDG_STATE_HOME");
  if (state.empty() || state.front() != '/') {
    const std::string home = Environment("HOME");
    if (home.empty()) return {};
    state = home + "/.local/state";
  }
  return state + "/korvane/native-host.log";
}

}  // namespace korvane::native_host
