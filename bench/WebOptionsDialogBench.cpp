// The options dialog opened with every tab on a real page of 300 inputs whose
// site record holds all of them, against FillPage on the same page.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTreeWidget>
#include <QWebEnginePage>

#include "WebBenchSupport.h"
#include "formfill/PageFill.h"
#include "options_dialog/TfrmOptions.h"
#include "platform/html/WebEnginePage.h"
#include "platform/script/QtScriptControlFactory.h"
#include "settings/SettingsFile.h"
#include "support/TempEnvironment.h"

namespace korvane::bench {
namespace {

// Lets the page run again, so that neither side finds the other's readings.
const QString kTouchPage = QStringLiteral("document.body.offsetHeight");

// Targets: under 150 ms per opening, "ratio" (opening over FillPage, same
// run) under 3.
void BM_OptionsDialogWeb(benchmark::State& state) {
  test::TempEnvironment env;
  settings::SettingsStartup();
  QWebEnginePage page;
  LoadPage(page, QUrl::fromLocalFile(QStringLiteral(KORVANE_FIXTURES_DIR "/inputs300.html")));
  html::WebEngineBrowser browser(&page);
  SaveSiteOf(*browser.CurrentDocument());
  settings::SaveSettings();

  double dialogTime = 0, fillTime = 0;
  int rows = 0, roundTrips = 0;
  for (auto _ : state) {
    RunInPage(page, kTouchPage);
    const int tripsBefore = browser.RoundTrips();
    const auto start = Clock::now();
    {
      options_dialog::TfrmOptions dialog;
      dialog.SetDocument(browser.CurrentDocument());
      dialog.SetMode(options_dialog::kModeAll);
      dialog.FormShow();
      dialog.show();
      QCoreApplication::processEvents();  // laid out and painted
      rows = dialog.lvInputs->topLevelItemCount();
    }
    const auto middle = Clock::now();
    roundTrips = browser.RoundTrips() - tripsBefore;
    RunInPage(page, kTouchPage);
    const auto fillStart = Clock::now();
    formfill::FillPage(browser.CurrentDocument(), false);
    const auto end = Clock::now();
    dialogTime += Seconds(middle - start);
    fillTime += Seconds(end - fillStart);
    state.SetIterationTime(Seconds(middle - start));
  }
  if (rows != 300) state.SkipWithError("the dialog did not list every input");
  const double openings = static_cast<double>(state.iterations());
  state.counters["ratio"] = dialogTime / fillTime;
  state.counters["dialog_ms"] = dialogTime / openings * 1e3;
  state.counters["fill_ms"] = fillTime / openings * 1e3;
  state.counters["round_trips"] = roundTrips;
  settings::SettingsShutdown();
}
BENCHMARK(BM_OptionsDialogWeb)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
}  // namespace korvane::bench
