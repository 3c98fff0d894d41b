#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/com/Types.h"

namespace korvane::bar {

class TDeziBar;

// What the band needs of the bar window it owns. The band builds it through
// the installed factory, keeps it, and only then runs its creation step, so
// that a band call arriving while that step shows a box finds this window
// and never builds a second one.
class BarWindow {
 public:
  virtual ~BarWindow() = default;

  // The creation step: loads the bar page. Shows its own errors; may run a
  // nested event loop, during which the band may be called again (even
  // CloseDW: the window then counts as busy until the step ends).
  virtual void Create() = 0;
  // The widget the browser docks: the bar's browser control, not the window.
  virtual com::HWND Handle() = 0;
  virtual void SetVisible(bool visible) = 0;
  // Gives the bar page the input focus, when a page is loaded.
  virtual void Activate() = 0;
  // Whether the browser control's own widget has the keyboard focus.
  virtual bool HasFocus() = 0;
  // The smallest height the bar may have: also its largest, the band's
  // fixed height.
  virtual int MinimumHeight() = 0;
  // The window's caption, the band's title.
  virtual std::u16string Caption() = 0;
  // True while a command of the bar runs, or the creation step does: the
  // window cannot be destroyed under it.
  virtual bool Busy() = 0;
  // The band lets go of a busy window: it is hidden already, and destroys
  // itself (deletes this) once its command ends. The band holds no pointer
  // to it any more.
  virtual void DestroyWhenIdle() = 0;
};

// Builds the bar window of `band` (not created yet: see BarWindow::Create).
// The window may keep a plain reference to its band: a command that runs
// holds a counted one.
using BarWindowFactory = std::function<std::unique_ptr<BarWindow>(TDeziBar& band)>;

// The module installs the real window's factory before it makes bands;
// tests install fakes. Without one a band answers window requests with
// E_UNEXPECTED.
void SetBarWindowFactory(BarWindowFactory factory);
const BarWindowFactory& CurrentBarWindowFactory();

}  // namespace korvane::bar
