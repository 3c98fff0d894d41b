#pragma once

#include <string>

#include "bar/BandRegistration.h"

// The browser bar's class as this program carries it: registered at every
// start and offered in the process's class table while the program runs.
// There is no activation of it from another process on this platform: the
// browser loads the bar's module itself.
namespace korvane::app {

// The program at `programPath` and the bar's module: beside the program (the
// build tree), else in ../lib/korvane/ (an installed tree); both canonical.
// The module is "" when neither place holds it.
bar::BandServers BandServersOf(const std::string& programPath);

// Adds the bar's class factory to RegisteredFactories().
void AddBandFactory(const std::string& programPath);

}  // namespace korvane::app
