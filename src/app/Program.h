#pragma once

#include "app/TfrmMain.h"

namespace korvane::app {

// The program after its QApplication exists, in this order: the switches
// (Qt's own already taken out), the installation folder recorded when none
// is, the settings store's start-up, the registration step, the list window
// and its event loop, the settings store's exit. Answers the exit code.
int RunProgram(const TfrmMain::SiteEditor& editSite);

}  // namespace korvane::app
