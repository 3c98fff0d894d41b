// The bar in a real browser window, loaded from its module as the browser
// loads it: showing the bar, and LOADURL pressed on the bar page against
// FillPage alone on the same page.
//
// The module carries its own settings store, dialogs and command queue,
// apart from this process's copies of the same code: the settings file is
// written before the bar is shown (the module's store reads it when the
// first band is made), and this process's own store reads the same file for
// the FillPage it compares with.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "WebBenchSupport.h"
#include "bar/BandRegistration.h"
#include "browser/BrowserWindow.h"
#include "formfill/PageFill.h"
#include "platform/html/WebEnginePage.h"
#include "platform/registry/Registry.h"
#include "settings/SettingsFile.h"
#include "support/TempEnvironment.h"

namespace korvane::bench {
namespace {

const QString kSampleLogin = QStringLiteral(KORVANE_SOURCE_DIR "/HTML/sample-login.html");
const QString kInputs300 = QStringLiteral(KORVANE_FIXTURES_DIR "/inputs300.html");
const QString kBarPage = QStringLiteral(KORVANE_SOURCE_DIR "/HTML/dororeraz.html");

// What the bar page's Load button runs.
const QString kLoadUrlCall = QStringLiteral("window.external.LOADURL()");
const QString kLastValue = QStringLiteral("document.getElementById('f299').value");
// Empties the inputs and lets the page lay itself out again, as a page the
// user looks at has; answers the last input's value, which must be empty.
const QString kClearInputs = QStringLiteral(
    "for (const e of document.getElementsByTagName('input')) e.value = ''; "
    "document.body.offsetHeight; document.getElementById('f299').value");

constexpr int kWaitMs = 30000;

// Whether this process has loaded the module, and how long that dlopen
// took when it was done here.
struct ModuleLoad {
  bool loaded = false;
  std::optional<double> seconds;
};

ModuleLoad& TheModuleLoad() {
  static ModuleLoad load;
  return load;
}

// Loads the module as the browser does (the same path and flags), timed on
// its own. It is never unloaded (RTLD_NODELETE), so the browser's own
// dlopen then finds it loaded: the module loads once per process.
void LoadModuleTimed() {
  ModuleLoad& load = TheModuleLoad();
  if (load.loaded) return;
  if (void* before = ::dlopen(KORVANE_BAND_MODULE, RTLD_NOW | RTLD_NOLOAD)) {
    ::dlclose(before);
    load.loaded = true;
    return;
  }
  const auto start = Clock::now();
  void* handle = ::dlopen(KORVANE_BAND_MODULE, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  const auto end = Clock::now();
  if (handle == nullptr) throw std::runtime_error(::dlerror());
  ::dlclose(handle);
  load = {true, Seconds(end - start)};
}

void WaitForLoad(QWebEnginePage& page, const char* what) {
  QEventLoop loop;
  bool ok = false;
  QObject::connect(&page, &QWebEnginePage::loadFinished, &loop, [&](bool finished) {
    ok = finished;
    loop.quit();
  });
  QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
  loop.exec();
  if (!ok) throw std::runtime_error(std::string(what) + " did not load");
}

// A scratch settings folder and registry with the bar registered as
// `korvane /regserver` registers it (this checkout as the installation
// folder, the module of this build), and a browser window on `address`.
class BarInBrowser {
 public:
  explicit BarInBrowser(const QString& address) {
    // A box of the module must never wait for a person.
    if (qEnvironmentVariableIsEmpty("KORVANE_UI_LOG")) qputenv("KORVANE_UI_LOG", "/dev/null");
    registry::Key key;
    if (registry::CreateKey(registry::Hive::LocalMachine, settings::kInstallKey, key) !=
            registry::Status::Ok ||
        key.SetString(settings::kInstallValue, KORVANE_SOURCE_DIR) != registry::Status::Ok)
      throw std::runtime_error("cannot record the installation folder");
    bar::UpdateBandRegistration(true, {KORVANE_PROGRAM, KORVANE_BAND_MODULE});
    window_ = std::make_unique<browser::BrowserWindow>();
    if (window_->Bars().size() != 1) throw std::runtime_error("the browser finds no bar");
    window_->show();
    LoadPage(Page(), QUrl::fromLocalFile(address));
  }

  // The bands first, then the module's exit step, while the environment
  // its settings store reads is still there.
  ~BarInBrowser() {
    window_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    browser::UnloadBandModules();
  }

  BarInBrowser(const BarInBrowser&) = delete;
  BarInBrowser& operator=(const BarInBrowser&) = delete;

  QWebEnginePage& Page() { return *window_->View()->page(); }

  // Shows the bar as its button does (without the button's box, which would
  // wait for a person) until ShowDW has returned and the bar page has
  // loaded. Throws with the browser's text when it cannot.
  QWebEngineView& ShowBar() {
    LoadModuleTimed();
    browser::BandHost& host = *window_->BandHosts().front();
    host.Show();
    auto* view = qobject_cast<QWebEngineView*>(host.BandWindow());
    if (view == nullptr) throw std::runtime_error("the bar's window is no web view");
    WaitForLoad(*view->page(), "the bar page");
    if (view->url() != QUrl::fromLocalFile(kBarPage))
      throw std::runtime_error("the bar shows no bar page");
    return *view;
  }

  // Closes the bar and lets its window go, as the button does.
  void CloseBar() {
    window_->BandHosts().front()->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

 private:
  test::TempEnvironment env_;
  std::unique_ptr<browser::BrowserWindow> window_;
};

void ReportModuleLoad(benchmark::State& state) {
  if (const std::optional<double> seconds = TheModuleLoad().seconds)
    state.counters["module_load_ms"] = *seconds * 1e3;
}

// The first show in this process: dlopen of the module (module_load_ms),
// then the show, with the module's start-up (its settings store and
// dialogs) at the first band (show_ms). The module loads once per process,
// so this runs before every other benchmark of the bar, or on its own.
void BM_ShowBarFirst(benchmark::State& state) {
  try {
    if (TheModuleLoad().loaded)
      throw std::runtime_error("the module is loaded already: run this benchmark first");
    BarInBrowser bar(kSampleLogin);
    for (auto _ : state) {
      const auto start = Clock::now();
      LoadModuleTimed();
      const auto loaded = Clock::now();
      bar.ShowBar();
      const auto end = Clock::now();
      state.SetIterationTime(Seconds(end - start));
      state.counters["show_ms"] = Seconds(end - loaded) * 1e3;
    }
    ReportModuleLoad(state);
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
  }
}
BENCHMARK(BM_ShowBarFirst)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Target: under 300 ms per show, in a running browser window whose process
// has shown the bar before (the module loaded and started): the band, its
// window and web view made, ShowDW, and the bar page loaded. The bar is
// closed between shows, outside the measured time.
void BM_ShowBar(benchmark::State& state) {
  try {
    BarInBrowser bar(kSampleLogin);
    bar.ShowBar();
    bar.CloseBar();
    double shown = 0;
    for (auto _ : state) {
      const auto start = Clock::now();
      bar.ShowBar();
      const auto end = Clock::now();
      bar.CloseBar();
      shown += Seconds(end - start);
      state.SetIterationTime(Seconds(end - start));
    }
    state.counters["show_ms"] = shown / static_cast<double>(state.iterations()) * 1e3;
    ReportModuleLoad(state);
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
  }
}
BENCHMARK(BM_ShowBar)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

// Waits for the end of LOADURL, which runs in the module: its command
// queue is out of this process's sight. What this process does see is the
// page: the last input's value comes with the command's last write, and the
// page (kWatchLastInput) retitles itself when it does. The title reaches
// this process as a signal, with no call into the page.
//
// The wait is a plain event loop, as the browser's own is: the command
// starts from it and runs to its end inside one turn of it. A wait that
// calls into the page instead slows the command several times over
// (measured: 56 ms instead of 10): the command would run inside that call's
// wait.
bool WaitForLoadUrl(QWebEnginePage& page) {
  bool filled = false;
  const QMetaObject::Connection watch =
      QObject::connect(&page, &QWebEnginePage::titleChanged, [&filled](const QString& title) {
        if (title.startsWith(QLatin1String("filled"))) filled = true;
      });
  QTimer wake;  // only so that the deadline is seen on an idle loop
  wake.start(100);
  const auto deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
  while (!filled && Clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QObject::disconnect(watch);
  return filled;
}

// Retitles the page each time the last input gets a value with the events
// of typing, as the fill writes it.
const QString kWatchLastInput = QStringLiteral(
    "(() => { let fills = 0; document.getElementById('f299').addEventListener('input',"
    " () => { document.title = 'filled ' + (++fills); }); return 1; })()");

// Clears the page, then times `fill`; throws when its writes did not reach
// the page.
template <typename Fill>
double TimedFill(QWebEnginePage& page, const QVariant& lastValue, Fill fill) {
  if (!RunInPage(page, kClearInputs).toString().isEmpty())
    throw std::runtime_error("the inputs were not cleared");
  const auto start = Clock::now();
  fill();
  const auto end = Clock::now();
  if (RunInPage(page, kLastValue) != lastValue)
    throw std::runtime_error("the fill did not reach the page");
  return Seconds(end - start);
}

// Target: "ratio" within 1.5: from the bar page's call to the end of
// LOADURL, over FillPage alone on the same page in the same run. The page
// has 300 inputs and a site record with every one of them saved.
//
// What LOADURL adds to the fill: the call through the page's external
// object to the bar and the command's turn in the queue. The bar keeps its
// page layer from command to command, as the FillPage of "ratio" does;
// "fresh_fill_ms" is FillPage with a page layer made for it, the cost a
// command would have if it set the page library up again.
void BM_LoadUrlWeb(benchmark::State& state) {
  try {
    BarInBrowser bar(kInputs300);
    settings::SettingsStartup();
    QWebEnginePage& page = bar.Page();
    html::WebEngineBrowser browser(&page);
    const QVariant lastValue = SaveSiteOf(*browser.CurrentDocument()).last().toVariant();
    settings::SaveSettings();
    QWebEnginePage& barPage = *bar.ShowBar().page();
    RunInPage(page, kWatchLastInput);

    double loadUrl = 0, fill = 0, freshFill = 0;
    for (auto _ : state) {
      const double command = TimedFill(page, lastValue, [&] {
        barPage.runJavaScript(kLoadUrlCall);  // not waited on, as a button's click
        if (!WaitForLoadUrl(page)) throw std::runtime_error("LOADURL did not end");
      });
      fill +=
          TimedFill(page, lastValue, [&] { formfill::FillPage(browser.CurrentDocument(), false); });
      freshFill += TimedFill(page, lastValue, [&] {
        html::WebEngineBrowser fresh(&page);
        formfill::FillPage(fresh.CurrentDocument(), false);
      });
      loadUrl += command;
      state.SetIterationTime(command);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ratio"] = loadUrl / fill;
    state.counters["loadurl_ms"] = loadUrl / runs * 1e3;
    state.counters["fill_ms"] = fill / runs * 1e3;
    state.counters["fresh_fill_ms"] = freshFill / runs * 1e3;
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
  }
}
BENCHMARK(BM_LoadUrlWeb)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
}  // namespace korvane::bench
