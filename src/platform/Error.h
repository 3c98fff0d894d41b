#pragma once

#include <stdexcept>
#include <string>

namespace korvane {

// A failure the user will read about: the text is shown as it stands by the
// top-level handler of a command or window event.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace korvane
