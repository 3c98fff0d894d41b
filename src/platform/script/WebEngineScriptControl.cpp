#include "platform/script/WebEngineScriptControl.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVariantMap>

#include "platform/Error.h"
#include "platform/html/WebEnginePage.h"
#include "platform/script/ScriptChecks.h"

namespace korvane::script {
namespace {

// One isolated world for every script of a page (html::kScriptWorld). A
// world per run would leave one script context per run in the page until it
// navigates; instead each run takes back the globals it made (see Run).
using html::kScriptWorld;

QString JsonString(const QString& text) {
  const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString JsonString(const std::string& text) {
  return JsonString(QString::fromStdString(text));
}

// The frame's document in the script's world, refused when the frame now
// shows a page of another origin than the one checked just before.
QString DocumentExpression(const html::DocumentRef& ref, const QString& origin) {
  QString window = QStringLiteral("window");
  for (int position : ref.path) window += QLatin1Char('[') + QString::number(position) + ']';
  return QStringLiteral(
             "(function (w) { if (w.location.origin !== %1) throw new Error('The page has "
             "changed since it was read.'); return w.document; })(%2)")
      .arg(JsonString(origin), window);
}

QVariantMap Answer(const QVariant& answer) {
  const QVariantMap reply = answer.toMap();
  if (reply.isEmpty()) throw Error("The script gave no answer; the page may have been replaced.");
  if (reply.contains(QStringLiteral("err")))
    throw Error(reply.value(QStringLiteral("err")).toString().toStdString());
  return reply;
}

}  // namespace

void WebEngineScriptControl::SetLanguage(const std::string& language) {
  CheckLanguage(language);
}

void WebEngineScriptControl::AddObject(const std::string& name,
                                       std::shared_ptr<html::Document> document, bool addMembers) {
  CheckIdentifier(name);
  auto page = std::dynamic_pointer_cast<html::WebEngineDocument>(document);
  if (page && !globals_.empty()) {
    for (const Global& global : globals_)
      if (global.document && &global.document->Channel() != &page->Channel())
        throw Error("A script can reach one page only.");
  }
  globals_.push_back({name, std::move(page), addMembers});
}

html::WebEngineDocument& WebEngineScriptControl::PageDocument() const {
  for (const Global& global : globals_)
    if (global.document) return *global.document;
  throw Error("No page was given to the script.");
}

std::string WebEngineScriptControl::Body(const std::string& code, const std::string& call) const {
  std::string opening, closing;
  for (const Global& global : globals_) {
    if (!global.document || !global.addMembers) continue;
    opening += "with (" + global.name + ") {\n";
    closing += "\n}";
  }
  return opening + code + closing + "\n" + call;
}

void WebEngineScriptControl::AddCode(const std::string& code) {
  html::WebEngineDocument& page = PageDocument();
  QStringList parameters;
  for (const Global& global : globals_) parameters << JsonString(global.name);
  parameters << JsonString(Body(code_ + code, ""));
  // Only compiled, never run; an isolated world is free of the page's
  // content-security rules, which may forbid compiling text.
  const QString check = QStringLiteral(
                            "(function () { try { new Function(%1); return {ok: 1}; } "
                            "catch (e) { return {err: String(e)}; } })()")
                            .arg(parameters.join(QLatin1Char(',')));
  QVariant answer;
  if (!page.Channel().Evaluate(check, kScriptWorld, timeout_, answer))
    throw Error(TimeoutMessage(timeout_));
  Answer(answer);
  code_ += code + "\n";
}

void WebEngineScriptControl::Run(const std::string& procedure) {
  CheckIdentifier(procedure);
  html::WebEngineDocument& page = PageDocument();
  QStringList names, objects;
  for (const Global& global : globals_) {
    names << QString::fromStdString(global.name);
    if (!global.document) {
      objects << QStringLiteral("null");
      continue;
    }
    // Applies the gathered writes first, so the script sees a filled page.
    const QString origin = global.document->CheckedOrigin();
    objects << DocumentExpression(global.document->Ref(), origin);
  }
  // Globals that the script makes (a name assigned without a declaration,
  // window.x = ...) are deleted when it ends: nothing one run defines is there
  // for the next.
  const QString script =
      QStringLiteral(
          "(function () {\n"
          "const names = Object.getOwnPropertyNames, before = new Set(names(globalThis));\n"
          "function message(e) { try { return String(e); } catch (x) { return 'Error'; } }\n"
          "function run() {\n"
          "var objects;\n"
          "try { objects = [%1]; } catch (e) { return {err: message(e)}; }\n"
          "try { (function (%2) {\n%3\n}).apply(null, objects); }\n"
          "catch (e) { return {err: message(e)}; }\n"
          "return {ok: 1};\n"
          "}\n"
          "try { return run(); } finally {\n"
          "  for (const name of names(globalThis))\n"
          "    if (!before.has(name)) try { delete globalThis[name]; } catch (e) {}\n"
          "}\n"
          "})()")
          .arg(objects.join(QLatin1Char(',')), names.join(QLatin1Char(',')),
               QString::fromStdString(Body(code_, procedure + "();")));
  html::PageChannel& channel = page.Channel();
  QVariant answer;
  const bool answered = channel.Evaluate(script, kScriptWorld, timeout_, answer);
  channel.NotePageCodeRan();
  if (!answered) {
    if (!channel.EndRenderer()) {
      throw Error(TimeoutMessage(timeout_) +
                  " The page shares its process with another page, so it was left running.");
    }
    throw Error(TimeoutMessage(timeout_));
  }
  Answer(answer);
}

}  // namespace korvane::script
