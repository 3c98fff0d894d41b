// Fills every page of a scored corpus of real-site forms with the common
// fields, a distinct value per field, and prints precision and recall
// overall and per field, with the wrong and missed inputs.
//   korvane_realforms [corpus folder]
// The folder holds pages/NAME.html and expected.tsv (one row per fillable
// input: page, position, id, name, type, expected field(s), part, ...,
// value the page set, shown). An input left empty counts as missed only when
// a person can see it and the page did not fill it.
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "WebBenchSupport.h"
#include "formfill/CommonFields.h"
#include "formfill/PageFill.h"
#include "platform/html/WebEnginePage.h"
#include "settings/SettingsDocument.h"
#include "settings/SettingsFile.h"
#include "settings/SiteLookup.h"
#include "support/TempEnvironment.h"

namespace {

using namespace korvane;

struct Row {
  std::string page, position, id, name, type, expected, part, value, shown;
};

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream stream(line);
  std::string cell;
  while (std::getline(stream, cell, '\t')) cells.push_back(cell);
  return cells;
}

std::vector<Row> ReadExpected(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<Row> rows;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::vector<std::string> c = SplitTabs(line);
    c.resize(13);
    rows.push_back({c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[9], c[10]});
  }
  return rows;
}

// The distinct value each field gets, and the values that tell the field
// back: the expiry date's month and year count as parts of it.
std::map<std::string, std::string> FieldOfValue() {
  std::map<std::string, std::string> fields;
  for (const formfill::CommonField& field : formfill::CommonFieldTable()) {
    const std::string key(field.key);
    fields["kv-" + key] = key;
  }
  fields["4111111111111111"] = "cardnumber";
  fields["07/2029"] = "expdate";
  for (const char* part : {"07", "7", "29", "2029"}) fields[part] = "expdate";
  return fields;
}

void StoreCommonFields() {
  const pugi::xml_node common =
      settings::AppendElement(settings::RootNode(*settings::SettingsDoc), "commonfields");
  for (const formfill::CommonField& field : formfill::CommonFieldTable()) {
    const std::string key(field.key);
    std::string value = "kv-" + key;
    if (key == "cardnumber") value = "4111111111111111";
    if (key == "expdate") value = "07/2029";
    settings::SetAttr(common, key.c_str(), settings::AttrValue::Text(value));
  }
  settings::SaveSettings();
}

// The value of every INPUT element of the page, in document order.
std::vector<std::string> FillAndRead(QWebEngineView& view, const std::string& file) {
  bench::LoadPage(*view.page(), QUrl::fromLocalFile(QString::fromStdString(file)));
  html::WebEngineBrowser browser(view.page());
  formfill::FillPage(browser.CurrentDocument(), false);
  const QVariant answer = bench::RunInPage(
      *view.page(),
      QStringLiteral("JSON.stringify(Array.from(document.getElementsByTagName('input'),"
                     " e => e.value))"));
  std::vector<std::string> values;
  for (const QJsonValue& v : QJsonDocument::fromJson(answer.toString().toUtf8()).array())
    values.push_back(v.toString().toStdString());
  return values;
}

// Per field: correct and wrong by the field that went in (precision),
// correct and missed by the field the row expects (recall).
struct Tally {
  int correct = 0, wrong = 0, missed = 0;
};
struct FieldTally {
  Tally byFilled, byExpected;
};

bool Accepts(const std::string& expected, const std::string& field) {
  std::stringstream stream(expected);
  std::string one;
  while (std::getline(stream, one, '|'))
    if (one == field) return true;
  return false;
}

std::string Describe(const Row& row) {
  return row.page + " #" + row.position + " id=" + row.id + " name=" + row.name;
}

double Share(int part, int whole) {
  return whole == 0 ? 1.0 : static_cast<double>(part) / whole;
}

void PrintTally(const std::string& what, const Tally& precision, const Tally& recall) {
  std::printf("%-18s precision %.3f (%d/%d)  recall %.3f (%d/%d)\n", what.c_str(),
              Share(precision.correct, precision.correct + precision.wrong), precision.correct,
              precision.correct + precision.wrong,
              Share(recall.correct, recall.correct + recall.missed), recall.correct,
              recall.correct + recall.missed);
}

int Run(const std::string& corpus) {
  const std::vector<Row> rows = ReadExpected(corpus + "/expected.tsv");
  const std::map<std::string, std::string> fieldOf = FieldOfValue();
  test::TempEnvironment env;
  settings::SettingsStartup();
  StoreCommonFields();
  QWebEngineView view;
  view.resize(1280, 900);
  view.show();
  std::map<std::string, std::vector<std::string>> pageValues;
  Tally all;
  std::map<std::string, FieldTally> perField;
  std::vector<std::string> wrong, missed;
  for (const Row& row : rows) {
    if (!pageValues.count(row.page))
      pageValues[row.page] = FillAndRead(view, corpus + "/pages/" + row.page + ".html");
    const std::vector<std::string>& values = pageValues[row.page];
    const std::size_t at = std::stoul(row.position);
    const std::string now = at < values.size() ? values[at] : row.value;
    const auto field = fieldOf.find(now);
    if (now != row.value && field != fieldOf.end()) {
      const bool right = Accepts(row.expected, field->second);
      (right ? all.correct : all.wrong)++;
      Tally& filled = perField[field->second].byFilled;
      (right ? filled.correct : filled.wrong)++;
      if (right) perField[row.expected].byExpected.correct++;
      if (!right)
        wrong.push_back(Describe(row) + ": " + field->second + ", expected " + row.expected);
      continue;
    }
    if (row.expected == "none" || row.shown != "yes" || !row.value.empty()) continue;
    ++all.missed;
    perField[row.expected].byExpected.missed++;
    missed.push_back(Describe(row) + ": expected " + row.expected);
  }
  PrintTally("overall", all, all);
  std::printf("per field: precision by the field put in, recall by the field expected\n");
  for (const auto& [field, tally] : perField) PrintTally(field, tally.byFilled, tally.byExpected);
  std::printf("\nwrong (%zu):\n", wrong.size());
  for (const std::string& line : wrong) std::printf("  %s\n", line.c_str());
  std::printf("\nmissed (%zu):\n", missed.size());
  for (const std::string& line : missed) std::printf("  %s\n", line.c_str());
  settings::SettingsShutdown();
  return 0;
}

void SetDefault(const char* name, const char* value) {
  if (qEnvironmentVariableIsEmpty(name)) qputenv(name, value);
}

}  // namespace

int main(int argc, char** argv) {
  SetDefault("QT_QPA_PLATFORM", "offscreen");
  SetDefault("QTWEBENGINE_DISABLE_SANDBOX", "1");
  SetDefault("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  const std::string corpus = argc > 1 ? argv[1] : KORVANE_REALFORMS_DIR;
  try {
    return Run(corpus);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvane_realforms: %s\n", e.what());
    return 1;
  }
}
