/*
 * Chooses the process's clipboard: the installed one when set, otherwise a file-scope
 * RecordingClipboard that lives as long as the process.
 */
#include "platform/shell/Clipboard.h"

namespace korvane::shell {
namespace {
RecordingClipboard recorder;
Clipboard* installed = nullptr;
}  // namespace

Clipboard& CurrentClipboard() {
  return installed != nullptr ? *installed : static_cast<Clipboard&>(recorder);
}

void InstallClipboard(Clipboard* clipboard) {
  installed = clipboard;
}

}  // namespace korvane::shell
