/*
 * Drives a QWebEnginePage synchronously for the benchmarks: each call spins a local event loop
 * until the load or the script result arrives. The rest builds the settings state that fills read.
 * SaveSiteOf walks the page's inputs, adds one record per input and then sets every common field,
 * so the settings document must already be started.
 */
#include "WebBenchSupport.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <memory>
#include <stdexcept>

#include "formfill/CommonFields.h"
#include "formfill/PageWalk.h"
#include "settings/SettingsDocument.h"
#include "settings/SettingsFile.h"
#include "settings/SiteLookup.h"

namespace korvane::bench {

void LoadPage(QWebEnginePage& page, const QUrl& url) {
  QEventLoop loop;
  bool ok = false;
  QObject::connect(&page, &QWebEnginePage::loadFinished, &loop, [&](bool finished) {
    ok = finished;
    loop.quit();
  });
  // Caps the wait at 30 seconds: if loadFinished never comes, the loop quits with ok still false
  // and the function throws.
  QTimer::singleShot(30000, &loop, &QEventLoop::quit);
  page.load(url);
  loop.exec();
  if (!ok) throw std::runtime_error("page did not load: " + url.toString().toStdString());
}

QVariant RunInPage(QWebEnginePage& page, const QString& script) {
  // The result lives in shared state and the loop is reached through a QPointer, so the callback
  // stays harmless if it runs after this function has returned and the local loop is gone.
  auto answer = std::make_shared<std::pair<bool, QVariant>>();
  QEventLoop loop;
  QPointer<QEventLoop> guard(&loop);
  page.runJavaScript(script, 0, [answer, guard](const QVariant& value) {
    *answer = {true, value};
    if (guard) guard->quit();
  });
  // Enters the loop only when the callback has not already run; a quit issued before exec would be
  // lost and the wait would never end.
  if (!answer->first) loop.exec(QEventLoop::ExcludeUserInputEvents);
  return answer->second;
}

void SetEveryCommonField() {
  const pugi::xml_node common =
      settings::AppendElement(settings::RootNode(*settings::SettingsDoc), "commonfields");
  for (const formfill::CommonField& field : formfill::CommonFieldTable()) {
    const std::string key(field.key);
    // Each key gets the value "common <key>"; for example, "email" becomes "common email", which
    // the labels benchmark expects to find in the page.
    settings::SetAttr(common, key.c_str(), settings::AttrValue::Text("common " + key));
  }
}

QJsonArray SaveSiteOf(html::Document& document) {
  const pugi::xml_node site = settings::FindSite(document.Url(), true, false);
  QJsonArray values;
  formfill::ForEachPageInput(
      document, site,
      [&values](const std::shared_ptr<html::InputElement>& input, pugi::xml_node recordSite) {
        // Numbers values in walk order, since values grows by one per input: the first input gets
        // "saved value 0", the next "saved value 1".
        const std::string value = "saved value " + std::to_string(values.size());
        const pugi::xml_node record = settings::AppendElement(recordSite, "inbox");
        const std::string action = input->FormAction().value_or("");
        // The form action is appended to both id and name, as in "f3" + "step0.asp" =
        // "f3step0.asp", and an input outside a form adds nothing.
        settings::SetAttr(record, "id", settings::AttrValue::Text(input->Id() + action));
        settings::SetAttr(record, "name", settings::AttrValue::Text(input->Name() + action));
        settings::SetAttr(record, "value", settings::AttrValue::Text(value));
        values.append(QString::fromStdString(value));
      });
  SetEveryCommonField();
  return values;
}

const QString kClearInputs = QStringLiteral(
    "for (const e of document.getElementsByTagName('input')) e.value = ''; "
    "document.body.offsetHeight; document.getElementsByTagName('input').length");

QString HandWrittenFill(const QJsonArray& values) {
  // Inlines the values as a compact JSON array and matches them to inputs by index, so they must
  // follow the document order of the input elements.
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

}  // namespace korvane::bench
