#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "platform/html/Page.h"

// What the page library sends back, read into plain values. The library runs
// in a world the page cannot reach, yet its text is read as untrusted all
// the same: anything malformed throws korvane::Error, never crashes.
namespace korvane::html {

// One element's properties as the page last reported them.
struct ElementRow {
  std::string error;  // set when the page failed to report the element
  std::string type, id, name, value;
  bool inForm = false;
  std::string action;
  bool hasVCard = false;
  std::string vcard;
  std::string purpose;  // what its autocomplete attribute declares, read as a vCard name
};
using ElementRows = std::vector<ElementRow>;

// A frame as its parent document last read it: bound under `token` with its
// address and, when its inputs came along, their collection; or refused with
// the browser's message.
struct FrameEntry {
  bool readable = false;
  int token = 0;
  std::string url;
  std::string error;
  int collection = -1;  // -1: its inputs were not read with it
};

// One reply: the answer object, and the lists of rows that came with it
// (the document asked about first, then each of its frames, null for a frame
// that was not read).
using RowLists = std::vector<std::optional<ElementRows>>;
struct PageReply {
  QJsonObject answer;
  RowLists rowLists;
};

// The reply text: a JSON object, then, after a line break, a JSON array of
// row lists. Throws korvane::Error when either part is garbled.
PageReply ParsePageReply(const QString& text);

// The frame list of an answer: [1, token, address, collection?] for a bound
// frame, [0, message] for one that refused access.
std::vector<FrameEntry> ParseFrames(const QJsonValue& frames);

}  // namespace korvane::html
