#pragma once

#include <QPointer>
#include <string>

#include "browser/BarRegistry.h"
#include "platform/com/BandInterfaces.h"
#include "platform/com/ComPtr.h"

class QMainWindow;
class QToolBar;
class QWebEngineView;

namespace korvane::browser {

// One bar of a browser window: its module (loaded once per process), its
// band object, the site the band gets, and the place where its window is
// docked. Errors throw std::runtime_error with a text for the user.
class BandHost {
 public:
  BandHost(QMainWindow* window, QWebEngineView* view, RegisteredBar bar);
  ~BandHost();
  BandHost(const BandHost&) = delete;
  BandHost& operator=(const BandHost&) = delete;

  // Creates the band when there is none, docks its window at the band's
  // fixed height and shows it.
  void Show();
  // Hides and closes the band and lets it go.
  void Close();
  bool Shown() const { return static_cast<bool>(band_); }
  // The docked widget (the band's window); null while closed.
  QWidget* BandWindow() const { return bandWindow_; }
  const RegisteredBar& Bar() const { return bar_; }

 private:
  com::ComPtr<com::IDeskBand> CreateBand();
  void Dock(com::IDeskBand& band);

  QMainWindow* window_;
  QPointer<QWebEngineView> view_;
  RegisteredBar bar_;
  com::ComPtr<com::IDeskBand> band_;
  QPointer<QToolBar> dock_;
  QPointer<QWidget> bandWindow_;
};

// Runs the exit step of every module loaded: before the application object
// goes, once no band lives.
void UnloadBandModules();

}  // namespace korvane::browser
