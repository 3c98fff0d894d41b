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

#include "formfill/PageFill.h"
#include "platform/html/WebEnginePage.h"
#include "settings/SettingsDocument.h"
#include "settings/SettingsFile.h"
#include "settings/SiteLookup.h"
#include "support/TempEnvironment.h"

namespace korvane::bench {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

void LoadPage(QWebEnginePage& page, const QUrl& url) {
  QEventLoop loop;
  bool ok = false;
  QObject::connect(&page, &QWebEnginePage::loadFinished, &loop, [&](bool finished) {
    ok = finished;
    loop.quit();
  });
  QTimer::singleShot(30000, &loop, &QEventLoop::quit);
  page.load(url);
  loop.exec();
  if (!ok) throw std::runtime_error("page did not load: " + url.toString().toStdString());
}

// One round trip into the page's main world, waited for as the adapter does.
QVariant RunInPage(QWebEnginePage& page, const QString& script) {
  auto answer = std::make_shared<std::pair<bool, QVariant>>();
  QEventLoop loop;
  QPointer<QEventLoop> guard(&loop);
  page.runJavaScript(script, 0, [answer, guard](const QVariant& value) {
    *answer = {true, value};
    if (guard) guard->quit();
  });
  if (!answer->first) loop.exec(QEventLoop::ExcludeUserInputEvents);
  return answer->second;
}

const QString kClearInputs = QStringLiteral(
    "for (const e of document.getElementsByTagName('input')) e.value = ''; "
    "document.getElementsByTagName('input').length");

// What a page author would write to fill the inputs in one go, with the
// events of typing.
QString HandWrittenFill(const QJsonArray& values) {
  return QStringLiteral(
             "(function (values) {"
             "  const inputs = document.getElementsByTagName('input');"
             "  for (let i = 0; i < inputs.length; ++i) {"
             "    const input = inputs[i];"
             "    input.value = values[i];"
             "    input.dispatchEvent(new Event('input', {bubbles: true}));"
             "    input.dispatchEvent(new Event('change', {bubbles: true}));"
             "  }"
             "  return inputs[inputs.length - 1].value;"
             "})(%1)")
      .arg(QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact)));
}

// A site record with one input record per input of the page, keyed as the
// options dialog keys them, and every common field set. Answers the values.
QJsonArray SaveSiteOf(html::Document& document) {
  const pugi::xml_node site = settings::FindSite(document.Url(), true, false);
  const std::shared_ptr<html::InputCollection> inputs = document.Inputs();
  QJsonArray values;
  for (int i = 0; i < inputs->Length(); ++i) {
    const std::shared_ptr<html::InputElement> input = inputs->Item(i);
    const std::string value = "saved value " + std::to_string(i);
    const pugi::xml_node record = settings::AppendElement(site, "inbox");
    const std::string action = input->FormAction().value_or("");
    settings::SetAttr(record, "id", settings::AttrValue::Text(input->Id() + action));
    settings::SetAttr(record, "name", settings::AttrValue::Text(input->Name() + action));
    settings::SetAttr(record, "value", settings::AttrValue::Text(value));
    values.append(QString::fromStdString(value));
  }
  const pugi::xml_node common =
      settings::AppendElement(settings::RootNode(*settings::SettingsDoc), "commonfields");
  for (const char* key : {"name", "password", "email", "firstname", "lastname", "middlename",
                          "company", "address", "address2", "city", "state", "zip", "country",
                          "phone", "cardtype", "cardnumber", "expdate"})
    settings::SetAttr(common, key, settings::AttrValue::Text(std::string("common ") + key));
  return values;
}

// Targets: under 50 ms per fill, and "ratio" (FillPage time over the
// hand-written script's time, same run) under 3. The page's values are
// cleared before each fill and each script, outside the measured time.
void BM_FillPageWeb(benchmark::State& state) {
  test::TempEnvironment env;
  settings::SettingsStartup();
  QWebEnginePage page;
  LoadPage(page, QUrl::fromLocalFile(QStringLiteral(KORVANE_FIXTURES_DIR "/inputs300.html")));
  html::WebEngineBrowser browser(&page);
  const QJsonArray values = SaveSiteOf(*browser.CurrentDocument());
  settings::SaveSettings();
  settings::LoadSettings();  // the fill's age check then finds nothing new
  const QString handWritten = HandWrittenFill(values);
  const QVariant lastValue = values.last().toVariant();

  double ours = 0, bare = 0;
  int roundTrips = 0;
  for (auto _ : state) {
    RunInPage(page, kClearInputs);
    const int tripsBefore = browser.RoundTrips();
    const auto start = Clock::now();
    formfill::FillPage(browser.CurrentDocument(), false);
    browser.Flush();
    const auto middle = Clock::now();
    roundTrips = browser.RoundTrips() - tripsBefore;
    if (RunInPage(page, QStringLiteral("document.getElementById('f299').value")) != lastValue)
      state.SkipWithError("the fill did not reach the page");

    RunInPage(page, kClearInputs);
    const auto handStart = Clock::now();
    const QVariant handResult = RunInPage(page, handWritten);
    const auto end = Clock::now();
    if (handResult != lastValue) state.SkipWithError("the hand-written fill failed");

    ours += Seconds(middle - start);
    bare += Seconds(end - handStart);
    state.SetIterationTime(Seconds(middle - start));
  }
  const double fills = static_cast<double>(state.iterations());
  state.counters["ratio"] = ours / bare;
  state.counters["fill_ms"] = ours / fills * 1e3;
  state.counters["hand_ms"] = bare / fills * 1e3;
  state.counters["round_trips"] = roundTrips;
  settings::SettingsShutdown();
}
BENCHMARK(BM_FillPageWeb)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
}  // namespace korvane::bench
