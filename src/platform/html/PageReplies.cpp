#include "platform/html/PageReplies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringView>

#include "platform/Error.h"

namespace korvane::html {
namespace {

constexpr int kRowFields = 9;

std::string Text(const QJsonValue& value) {
  return value.toString().toStdString();
}

// One row: nine texts, or one text saying why the element could not be read.
ElementRow RowOf(const QJsonArray& fields) {
  ElementRow row;
  if (fields.size() != kRowFields) {
    const std::string error = fields.isEmpty() ? std::string() : Text(fields.at(0));
    row.error = error.empty() ? "The element cannot be read." : error;
    return row;
  }
  row.type = Text(fields.at(0));
  row.id = Text(fields.at(1));
  row.name = Text(fields.at(2));
  row.value = Text(fields.at(3));
  row.inForm = fields.at(4).toString() == QLatin1String("1");
  row.action = Text(fields.at(5));
  row.hasVCard = fields.at(6).toString() == QLatin1String("1");
  row.vcard = Text(fields.at(7));
  const QString shown = fields.at(8).toString();
  if (!shown.isEmpty()) row.shown = shown == QLatin1String("1");
  return row;
}

[[noreturn]] void Garbled() {
  throw Error("The page gave a garbled list of inputs.");
}

std::optional<ElementRows> RowsOf(const QJsonValue& list) {
  if (list.isNull()) return std::nullopt;
  if (!list.isArray()) Garbled();
  const QJsonArray array = list.toArray();
  ElementRows rows;
  rows.reserve(static_cast<size_t>(array.size()));
  for (const QJsonValue& item : array) {
    if (!item.isArray()) Garbled();
    rows.push_back(RowOf(item.toArray()));
  }
  return rows;
}

}  // namespace

PageReply ParsePageReply(const QString& text) {
  PageReply reply;
  const qsizetype rowsStart = text.indexOf(QLatin1Char('\n'));
  const QStringView head = QStringView(text).first(rowsStart < 0 ? text.size() : rowsStart);
  reply.answer = QJsonDocument::fromJson(head.toUtf8()).object();
  if (rowsStart < 0) return reply;
  QJsonParseError error{};
  const QJsonDocument lists =
      QJsonDocument::fromJson(QStringView(text).sliced(rowsStart + 1).toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !lists.isArray()) Garbled();
  for (const QJsonValue& list : lists.array()) reply.rowLists.push_back(RowsOf(list));
  return reply;
}

std::vector<FrameEntry> ParseFrames(const QJsonValue& frames) {
  std::vector<FrameEntry> entries;
  for (const QJsonValue& item : frames.toArray()) {
    const QJsonArray fields = item.toArray();
    FrameEntry frame;
    frame.readable = fields.at(0).toInt() == 1;
    if (frame.readable) {
      frame.token = fields.at(1).toInt();
      frame.url = Text(fields.at(2));
      if (fields.size() > 3) frame.collection = fields.at(3).toInt(-1);
    } else {
      frame.error = Text(fields.at(1));
      if (frame.error.empty()) frame.error = "The frame refused access.";
    }
    entries.push_back(std::move(frame));
  }
  return entries;
}

}  // namespace korvane::html
