#pragma once

#include <string>
#include <string_view>

namespace korvane::native_host {

// The host's log: one line per event, appended to a file made only when
// the first line comes (mode 0600, its folder 0700). Lines say what
// happened in sizes and positions: no value of a page or of the settings
// is ever written.
class HostLog {
 public:
  explicit HostLog(std::string path) : path_(std::move(path)) {}
  // Appends "<UTC time> [<pid>] <text>"; a log that cannot be written is
  // left alone (the host has nowhere else to say so: standard output
  // carries messages only).
  void Line(std::string_view text) const;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// $KORVANE_NATIVE_HOST_LOG, else native-host.log in the korvane folder of
// $XDG_STATE_HOME or of ~/.local/state; empty when there is no home.
std::string HostLogPath();

}  // namespace korvane::native_host
