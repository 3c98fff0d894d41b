#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/html/Page.h"

class QWidget;

namespace korvane::bar {

// Opens the options dialog on the page's document in `mode`, owned by
// `owner`, and returns once it is closed and destroyed: true when the user's
// OK saved it.
using OptionsDialogOpener = std::function<bool(
    QWidget* owner, std::shared_ptr<html::Document> document, std::uint8_t mode)>;

// The real dialog, shown modally.
OptionsDialogOpener ModalOptionsDialog();
// The real dialog, answered by the scripted dialogs where the environment
// asks for them (a process whose windows no test can reach), else shown
// modally.
OptionsDialogOpener ScriptableOptionsDialog();

// What a bar command acts on, taken when the command starts.
struct BarCommandHost {
  // The browser window that hosts the bar; null when the bar's site gave
  // none.
  html::WebBrowser* browser = nullptr;
  // Owns the dialogs.
  QWidget* owner = nullptr;
  OptionsDialogOpener openOptions = ModalOptionsDialog();
  // Shows a short line in the bar about what the command did ("" clears
  // it); commands of a host without a line of its own say nothing there.
  std::function<void(const std::string& text)> showStatus = nullptr;
  // Whatever must stay alive while the command runs (the band, the host
  // browser); let go when the command ends.
  std::shared_ptr<const void> held = nullptr;
};

}  // namespace korvane::bar
