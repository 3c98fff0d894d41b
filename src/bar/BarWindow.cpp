/*
 * Holds the process's single bar window factory in a function-local static, which
 * SetBarWindowFactory replaces and CurrentBarWindowFactory reads.
 */
#include "bar/BarWindow.h"

#include <utility>

namespace korvane::bar {
namespace {

BarWindowFactory& Installed() {
  static BarWindowFactory factory;
  return factory;
}

}  // namespace

void SetBarWindowFactory(BarWindowFactory factory) {
  Installed() = std::move(factory);
}

const BarWindowFactory& CurrentBarWindowFactory() {
  return Installed();
}

}  // namespace korvane::bar
