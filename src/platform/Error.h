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

// The page itself is gone (its window closed, its render process ended),
// as opposed to a document of it that was replaced by another.
class PageGoneError : public Error {
 public:
  using Error::Error;
};

}  // namespace korvane
