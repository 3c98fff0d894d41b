// FillPage on a real page of 300 inputs in QtWebEngine, against one
// hand-written page script that makes the same 300 writes.
#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <chrono>
#include <memory>
#include <stdexcept>

#include "HandWrittenRatio.h"
#include "WebBenchSupport.h"
#include "formfill/CommonFields.h"
#include "formfill/PageFill.h"
#include "formfill/PageWalk.h"
#include "platform/html/WebEnginePage.h"
#include "platform/script/QtScriptControlFactory.h"
#include "settings/SettingsDocument.h"
#include "settings/SettingsFile.h"
#include "settings/SiteLookup.h"
#include "support/TempEnvironment.h"

namespace korvane::bench {
namespace {

// Fills the page at `url` with FillPage against `handWritten` (the same
// writes made by one page script that ends with the last value) and reports
// the counters. The page's values are cleared before each fill and each
// script, outside the measured time.
void CompareFills(benchmark::State& state, const QUrl& url, const QString& clearInputs,
                  QString (*handWrittenOf)(const QJsonArray&), const QString& lastValueScript) {
  test::TempEnvironment env;
  settings::SettingsStartup();
  QWebEnginePage page;
  LoadPage(page, url);
  html::WebEngineBrowser browser(&page);
  const QJsonArray values = SaveSiteOf(*browser.CurrentDocument());
  settings::SaveSettings();
  const QString handWritten = handWrittenOf(values);
  const QVariant lastValue = values.last().toVariant();

  double ours = 0, bare = 0;
  int roundTrips = 0;
  for (auto _ : state) {
    RunInPage(page, clearInputs);
    const int tripsBefore = browser.RoundTrips();
    const auto start = Clock::now();
    formfill::FillPage(browser.CurrentDocument(), false);
    const auto middle = Clock::now();
    roundTrips = browser.RoundTrips() - tripsBefore;
    if (RunInPage(page, lastValueScript) != lastValue)
      state.SkipWithError("the fill did not reach the page");

    RunInPage(page, clearInputs);
    const auto handStart = Clock::now();
    const QVariant handResult = RunInPage(page, handWritten);
    const auto end = Clock::now();
    if (handResult != lastValue) state.SkipWithError("the hand-written fill failed");

    ours += Seconds(middle - start);
    bare += Seconds(end - handStart);
    state.SetIterationTime(Seconds(middle - start));
  }
  ReportAgainstHandWritten(state, ours, bare);
  state.counters["round_trips"] = roundTrips;
  settings::SettingsShutdown();
}

// Targets: under 50 ms per fill, and "ratio" (FillPage time over the
// hand-written script's time, same run) of 2 or below.
void BM_FillPageWeb(benchmark::State& state) {
  CompareFills(state, QUrl::fromLocalFile(QStringLiteral(KORVANE_FIXTURES_DIR "/inputs300.html")),
               kClearInputs, HandWrittenFill,
               QStringLiteral("document.getElementById('f299').value"));
}
BENCHMARK(BM_FillPageWeb)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

// A first visit: nothing saved for the page, so every empty text and
// password input is asked once whether a person can see it before a common
// field goes in. Report only.
void BM_FillPageCommonFieldsOnly(benchmark::State& state) {
  test::TempEnvironment env;
  settings::SettingsStartup();
  QWebEnginePage page;
  LoadPage(page, QUrl::fromLocalFile(QStringLiteral(KORVANE_FIXTURES_DIR "/inputs300.html")));
  html::WebEngineBrowser browser(&page);
  SetEveryCommonField();
  settings::SaveSettings();
  double ours = 0;
  int roundTrips = 0;
  for (auto _ : state) {
    RunInPage(page, kClearInputs);
    const int tripsBefore = browser.RoundTrips();
    const auto start = Clock::now();
    formfill::FillPage(browser.CurrentDocument(), false);
    const auto end = Clock::now();
    roundTrips = browser.RoundTrips() - tripsBefore;
    ours += Seconds(end - start);
    state.SetIterationTime(Seconds(end - start));
  }
  state.counters["fill_ms"] = ours / static_cast<double>(state.iterations()) * 1e3;
  state.counters["round_trips"] = roundTrips;
  settings::SettingsShutdown();
}
BENCHMARK(BM_FillPageCommonFieldsOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

// 300 inputs whose names fit no mask, each with a label that names a field.
constexpr int kLabelledInputs = 300;
const char* const kLabels[][2] = {
    {"First name", "firstname"},
    {"Last name", "lastname"},
    {"Company", "company"},
    {"Street address", "address"},
    {"City", "city"},
    {"Postal code", "zip"},
    {"Phone number", "phone"},
    {"E-mail address", "email"},
    {"Country", "country"},
    {"Apartment, suite", "address2"},
};

QUrl WriteLabelsPage(const std::string& folder, QJsonArray& values) {
  std::string html =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
      "<form action=\"order.asp\">";
  for (int i = 0; i < kLabelledInputs; ++i) {
    const auto& [label, key] = kLabels[i % std::size(kLabels)];
    const std::string id = "f" + std::to_string(i);
    html += "<p><label for='" + id + "'>" + label + "</label><input type='text' id='" + id +
            "' name='q" + std::to_string(i) + "'></p>";
    values.append(QStringLiteral("common ") + QString::fromUtf8(key));
  }
  html += "</form></body></html>";
  const std::string path = folder + "/labels300.html";
  test::WriteTextFile(path, html);
  return QUrl::fromLocalFile(QString::fromStdString(path));
}

// A first visit to a page whose inputs only their labels name: every input
// is read with its labels, and a common field goes into each. Target:
// "ratio" of 2.5 or below against the hand-written fill of the same values.
void BM_FillPageLabels(benchmark::State& state) {
  test::TempEnvironment env;
  settings::SettingsStartup();
  QJsonArray values;
  QWebEnginePage page;
  LoadPage(page, WriteLabelsPage(env.Root(), values));
  html::WebEngineBrowser browser(&page);
  SetEveryCommonField();
  settings::SaveSettings();
  const QString handWritten = HandWrittenFill(values);
  const QString lastValue =
      QStringLiteral("document.getElementById('f%1').value").arg(kLabelledInputs - 1);
  double ours = 0, bare = 0;
  for (auto _ : state) {
    RunInPage(page, kClearInputs);
    const auto start = Clock::now();
    formfill::FillPage(browser.CurrentDocument(), false);
    const auto middle = Clock::now();
    if (RunInPage(page, lastValue) != values.last().toVariant())
      state.SkipWithError("the fill did not reach the page");
    RunInPage(page, kClearInputs);
    const auto handStart = Clock::now();
    RunInPage(page, handWritten);
    const auto end = Clock::now();
    ours += Seconds(middle - start);
    bare += Seconds(end - handStart);
    state.SetIterationTime(Seconds(middle - start));
  }
  ReportAgainstHandWritten(state, ours, bare);
  settings::SettingsShutdown();
}
BENCHMARK(BM_FillPageLabels)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

constexpr int kFrames = 20;
constexpr int kInputsPerFrame = 15;

// 300 inputs over 20 same-origin frames, 15 each in a form.
QUrl WriteFramesPage(const std::string& folder) {
  std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>";
  for (int frame = 0; frame < kFrames; ++frame) {
    html += "<iframe srcdoc=\"<form action='step" + std::to_string(frame) + ".asp'>";
    for (int i = 0; i < kInputsPerFrame; ++i) {
      const std::string id = std::to_string(frame * kInputsPerFrame + i);
      html += "<input type='text' id='f" + id + "' name='field" + id + "'>";
    }
    html += "</form>\"></iframe>";
  }
  html += "</body></html>";
  const std::string path = folder + "/frames300.html";
  test::WriteTextFile(path, html);
  return QUrl::fromLocalFile(QString::fromStdString(path));
}

const QString kClearFrameInputs = QStringLiteral(
    "for (let f = 0; f < frames.length; ++f) {"
    "  for (const e of frames[f].document.getElementsByTagName('input')) e.value = '';"
    "  frames[f].document.body.offsetHeight;"
    "}"
    "frames.length");

QString HandWrittenFramesFill(const QJsonArray& values) {
  return QStringLiteral(
             "(function (values) {"
             "  let n = 0, last;"
             "  for (let f = 0; f < frames.length; ++f) {"
             "    const inputs = frames[f].document.getElementsByTagName('input');"
             "    for (let i = 0; i < inputs.length; ++i) {"
             "      const input = inputs[i];"
             "      input.value = values[n++];"
             "      input.dispatchEvent(new Event('input', {bubbles: true}));"
             "      input.dispatchEvent(new Event('change', {bubbles: true}));"
             "      last = input.value;"
             "    }"
             "  }"
             "  return last;"
             "})(%1)")
      .arg(QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact)));
}

// Target: "ratio" under 3 against the hand-written fill of the same page.
void BM_FillPageFrames(benchmark::State& state) {
  test::TempEnvironment files;
  const QUrl url = WriteFramesPage(files.Root());
  CompareFills(state, url, kClearFrameInputs, HandWrittenFramesFill,
               QStringLiteral("frames[%1].document.getElementById('f%2').value")
                   .arg(kFrames - 1)
                   .arg(kFrames * kInputsPerFrame - 1));
}
BENCHMARK(BM_FillPageFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

// Resident memory of a process in bytes, from /proc.
double ResidentBytes(qint64 pid) {
  const std::string status = test::ReadTextFile("/proc/" + std::to_string(pid) + "/status");
  const std::size_t at = status.find("VmRSS:");
  if (at == std::string::npos) return 0;
  return std::stod(status.substr(at + 6)) * 1024;
}

// 1,000 fills of one page whose site runs a completion script, after 1,000
// that let the render process's heaps settle: it must keep nothing per fill.
// Reports the growth of its resident memory per measured fill (a script
// context left per run costs about 200 KB).
void BM_FillPageScriptMemory(benchmark::State& state) {
  test::TempEnvironment env;
  settings::SettingsStartup();
  QWebEnginePage page;
  LoadPage(page, QUrl::fromLocalFile(QStringLiteral(KORVANE_FIXTURES_DIR "/login.html")));
  html::WebEngineBrowser browser(&page);
  const pugi::xml_node site = settings::FindSite(browser.CurrentDocument()->Url(), true, false);
  settings::SetAttr(site, "oncomplete",
                    settings::AttrValue::Text("var count = (window.runs || 0) + 1; "
                                              "getElementById('user').value = 'run ' + count;"));
  settings::SaveSettings();
  script::QtScriptControlFactory scripts;
  script::InstallScriptFactory(&scripts);
  for (int warm = 0; warm < 1000; ++warm) formfill::FillPage(browser.CurrentDocument(), false);
  const double before = ResidentBytes(page.renderProcessPid());
  for (auto _ : state) formfill::FillPage(browser.CurrentDocument(), false);
  const double after = ResidentBytes(page.renderProcessPid());
  state.counters["renderer_MB"] = after / 1e6;
  state.counters["growth_KB_per_fill"] =
      (after - before) / 1e3 / static_cast<double>(state.iterations());
  script::InstallScriptFactory(nullptr);
  settings::SettingsShutdown();
}
BENCHMARK(BM_FillPageScriptMemory)->Iterations(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane::bench
