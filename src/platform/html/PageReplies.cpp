/*
 * Turns a page's reply text into a PageReply. The part before the first line break goes through
 * Qt's JSON reader as the answer object, and the rest goes through RowListsReader, a hand-written
 * reader for the nested string arrays of element rows. RowListsReader walks one QStringView with a
 * single cursor: ReadArray handles brackets and commas and hands each item to a callback,
 * ReadString decodes escapes and surrogate pairs into UTF-8, and any malformed or truncated input
 * ends in Garbled, which throws Error. ParseFrames separately turns an answer's frame list into
 * FrameEntry values, telling bound frames from refused ones by their first field.
 */
#include "platform/html/PageReplies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringView>

#include "platform/Error.h"
#include "platform/Utf8.h"

namespace korvane::html {
namespace {

// A well-formed row has exactly this many texts; a row of any other length is read as an error
// report.
constexpr int kRowFields = 9;

std::string Text(const QJsonValue& value) {
  return value.toString().toStdString();
}

[[noreturn]] void Garbled() {
  throw Error("The page gave a garbled list of inputs.");
}

// Reads the row lists, JSON arrays of arrays of arrays of strings (a list
// may be null), straight into UTF-8 texts: the general JSON reader and its
// conversions cost several times more for the hundreds of rows of a page.
class RowListsReader {
 public:
  explicit RowListsReader(QStringView text) : text_(text) {}

  // The top level is an array whose items are null or an array of rows, so "[null,[]]" gives two
  // lists: nullopt, then an empty ElementRows.
  RowLists Read() {
    RowLists lists;
    ReadArray([&] {
      if (TakeNull()) {
        lists.emplace_back(std::nullopt);
      } else {
        ElementRows rows;
        ReadArray([&] { rows.push_back(ReadRow()); });
        lists.emplace_back(std::move(rows));
      }
    });
    SkipBlanks();
    // Only blanks may follow the closing bracket; any other trailing text throws.
    if (at_ != text_.size()) Garbled();
    return lists;
  }

 private:
  // One row: nine texts, or one text saying why the element could not be read.
  ElementRow ReadRow() {
    std::vector<std::string> fields;
    fields.reserve(kRowFields);
    ReadArray([&] { fields.push_back(ReadString()); });
    ElementRow row;
    if (fields.size() != kRowFields) {
      // A short row's first text becomes the error, so ["denied"] yields the error "denied"; an
      // empty row, or one whose first text is empty, gets the stock message.
      row.error = fields.empty() || fields[0].empty() ? "The element cannot be read." : fields[0];
      return row;
    }
    row.type = std::move(fields[0]);
    row.id = std::move(fields[1]);
    row.name = std::move(fields[2]);
    row.value = std::move(fields[3]);
    // Flags are true only for the exact text "1"; any other text, "true" included, reads as false.
    row.inForm = fields[4] == "1";
    row.action = std::move(fields[5]);
    row.hasVCard = fields[6] == "1";
    row.vcard = std::move(fields[7]);
    row.purpose = std::move(fields[8]);
    return row;
  }

  template <class ReadItem>
  void ReadArray(ReadItem&& readItem) {
    Expect(u'[');
    SkipBlanks();
    // Peek gives '\0' at the end, so a truncated text skips this branch and throws when readItem
    // finds nothing to read.
    if (Peek() == u']') {
      ++at_;
      return;
    }
    for (;;) {
      readItem();
      SkipBlanks();
      const char16_t next = Next();
      if (next == u']') return;
      // A trailing comma as in "[[],]" is caught by the next readItem, which meets ']' where it
      // expects '[' or '"'.
      if (next != u',') Garbled();
      SkipBlanks();
    }
  }

  std::string ReadString() {
    Expect(u'"');
    std::string out;
    for (;;) {
      // Plain ASCII, the bulk of a page's texts, is copied a run at a time.
      const qsizetype run = at_;
      while (at_ < text_.size() && IsPlainAscii(text_[at_].unicode())) ++at_;
      // Every character in the run is below 0x80, so the narrowing cast gives the same single
      // UTF-8 byte.
      for (qsizetype i = run; i < at_; ++i) out += static_cast<char>(text_[i].unicode());
      // Next throws at the end of the text, so an unterminated string throws instead of returning
      // what was read.
      char32_t c = Next();
      if (c == u'"') return out;
      if (c < 0x20) Garbled();
      if (c == u'\\') c = ReadEscape();
      if (c >= 0xD800 && c <= 0xDBFF)
        c = ReadLowSurrogate(c);
      else if (c >= 0xDC00 && c <= 0xDFFF)
        c = 0xFFFD;
      AppendUtf8(out, c);
    }
  }

  // Quote and backslash end the fast run so that the slow path handles them.
  static bool IsPlainAscii(char16_t c) { return c >= 0x20 && c < 0x80 && c != u'"' && c != u'\\'; }

  char32_t ReadEscape() {
    switch (Next()) {
      case u'"':
        return u'"';
      case u'\\':
        return u'\\';
      case u'/':
        return u'/';
      case u'b':
        return u'\b';
      case u'f':
        return u'\f';
      case u'n':
        return u'\n';
      case u'r':
        return u'\r';
      case u't':
        return u'\t';
      case u'u':
        return ReadHex4();
      default:
        Garbled();
    }
  }

  // The second half of a surrogate pair, written plain or as \uXXXX; a lone
  // half reads as the replacement character.
  char32_t ReadLowSurrogate(char32_t high) {
    const qsizetype start = at_;
    char32_t low = 0;
    if (Peek() == u'\\' && at_ + 1 < text_.size() && text_[at_ + 1] == u'u') {
      at_ += 2;
      low = ReadHex4();
    } else if (at_ < text_.size()) {
      low = text_[at_++].unicode();
    }
    // For example, high 0xD83D with low 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (low >= 0xDC00 && low <= 0xDFFF) return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
    // The cursor goes back when no low half follows, so the character after a lone high half is
    // read again normally; a closing quote, for instance, still ends the string.
    at_ = start;
    return 0xFFFD;
  }

  char32_t ReadHex4() {
    char32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const char16_t c = Next();
      // Each digit shifts the earlier ones up by four bits, so "00e9" gives 0xE9.
      value <<= 4;
      if (c >= u'0' && c <= u'9')
        value |= c - u'0';
      else if (c >= u'a' && c <= u'f')
        value |= c - u'a' + 10;
      else if (c >= u'A' && c <= u'F')
        value |= c - u'A' + 10;
      else
        Garbled();
    }
    return value;
  }

  bool TakeNull() {
    // Only the four letters are checked: "nullx" takes "null" and leaves "x", which the comma
    // check in ReadArray then rejects.
    if (!text_.sliced(at_).startsWith(u"null")) return false;
    at_ += 4;
    return true;
  }

  void SkipBlanks() {
    while (at_ < text_.size() && (text_[at_] == u' ' || text_[at_] == u'\n' ||
                                  text_[at_] == u'\r' || text_[at_] == u'\t'))
      ++at_;
  }
  char16_t Peek() const { return at_ < text_.size() ? text_[at_].unicode() : u'\0'; }
  char16_t Next() {
    if (at_ >= text_.size()) Garbled();
    return text_[at_++].unicode();
  }
  void Expect(char16_t c) {
    if (Next() != c) Garbled();
  }

  QStringView text_;
  qsizetype at_ = 0;
};

}  // namespace

PageReply ParsePageReply(const QString& text) {
  PageReply reply;
  // The answer and the row lists are split at the first line break.
  const qsizetype rowsStart = text.indexOf(QLatin1Char('\n'));
  const QStringView head = QStringView(text).first(rowsStart < 0 ? text.size() : rowsStart);
  reply.answer = QJsonDocument::fromJson(head.toUtf8()).object();
  // Without a line break, rowLists stays empty.
  if (rowsStart < 0) return reply;
  reply.rowLists = RowListsReader(QStringView(text).sliced(rowsStart + 1)).Read();
  return reply;
}

std::vector<FrameEntry> ParseFrames(const QJsonValue& frames) {
  std::vector<FrameEntry> entries;
  for (const QJsonValue& item : frames.toArray()) {
    const QJsonArray fields = item.toArray();
    FrameEntry frame;
    // QJsonArray::at past the end gives an undefined value, so missing fields read as 0 or empty
    // text. Only a first field of exactly 1 marks a bound frame; anything else is read as refused.
    frame.readable = fields.at(0).toInt() == 1;
    if (frame.readable) {
      frame.token = fields.at(1).toInt();
      frame.url = Text(fields.at(2));
      // The collection is optional, and toInt(-1) keeps -1 when the fourth field is not a number.
      if (fields.size() > 3) frame.collection = fields.at(3).toInt(-1);
    } else {
      frame.error = Text(fields.at(1));
      // A refused frame always has a message, so the Error it later throws is never empty.
      if (frame.error.empty()) frame.error = "The frame refused access.";
    }
    entries.push_back(std::move(frame));
  }
  return entries;
}

}  // namespace korvane::html
