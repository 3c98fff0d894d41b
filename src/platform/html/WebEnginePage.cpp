#include "platform/html/WebEnginePage.h"

#include <array>
#include <utility>
#include <vector>

#include "platform/Error.h"

namespace korvane::html {
namespace {

std::string Text(const QJsonValue& value) {
  return value.toString().toStdString();
}

QJsonObject RefArgs(const DocumentRef& ref) {
  return {{QStringLiteral("path"), PageChannel::PathJson(ref.path)},
          {QStringLiteral("token"), ref.token}};
}

// One element's properties as the page last reported them.
struct ElementRow {
  std::string error;  // set when the page failed to report the element
  std::string type, id, name, value;
  bool inForm = false;
  std::string action;
  bool hasVCard = false;
  std::string vcard;
};

// Reads the rows the page sent: a JSON array of arrays of texts, as
// JSON.stringify writes it. Anything else throws, for the page may have
// tampered with the writer.
class RowsReader {
 public:
  explicit RowsReader(QStringView text) : text_(text) {}

  std::vector<ElementRow> Rows() {
    std::vector<ElementRow> rows;
    Expect(u'[');
    while (!Take(u']')) {
      if (!rows.empty()) Expect(u',');
      rows.push_back(Row());
    }
    if (position_ != text_.size()) Garbled();
    return rows;
  }

 private:
  ElementRow Row() {
    std::array<std::string, 8> fields;
    size_t count = 0;
    Expect(u'[');
    while (!Take(u']')) {
      if (count > 0) Expect(u',');
      std::string text = Text();
      if (count < fields.size()) fields[count] = std::move(text);
      ++count;
    }
    ElementRow row;
    if (count != fields.size()) {
      row.error = count == 0 || fields[0].empty() ? "The element cannot be read." : fields[0];
      return row;
    }
    row.type = std::move(fields[0]);
    row.id = std::move(fields[1]);
    row.name = std::move(fields[2]);
    row.value = std::move(fields[3]);
    row.inForm = fields[4] == "1";
    row.action = std::move(fields[5]);
    row.hasVCard = fields[6] == "1";
    row.vcard = std::move(fields[7]);
    return row;
  }

  std::string Text() {
    Expect(u'"');
    const qsizetype start = position_;
    bool plain = true;
    for (;; ++position_) {
      if (position_ >= text_.size()) Garbled();
      const char16_t unit = text_[position_].unicode();
      if (unit == u'"') break;
      if (unit == u'\\') {
        plain = false;
        ++position_;
      } else if (unit >= 0x80) {
        plain = false;
      }
    }
    const QStringView raw = text_.sliced(start, position_ - start);
    ++position_;
    if (!plain) return Unescaped(raw).toStdString();
    std::string ascii(static_cast<size_t>(raw.size()), '\0');
    for (qsizetype i = 0; i < raw.size(); ++i)
      ascii[static_cast<size_t>(i)] = static_cast<char>(raw[i].unicode());
    return ascii;
  }

  QString Unescaped(QStringView raw) {
    QString text;
    text.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
      if (raw[i] != u'\\') {
        text += raw[i];
        continue;
      }
      if (++i >= raw.size()) Garbled();
      switch (raw[i].unicode()) {
        case u'"':
          text += u'"';
          break;
        case u'\\':
          text += u'\\';
          break;
        case u'/':
          text += u'/';
          break;
        case u'b':
          text += u'\b';
          break;
        case u'f':
          text += u'\f';
          break;
        case u'n':
          text += u'\n';
          break;
        case u'r':
          text += u'\r';
          break;
        case u't':
          text += u'\t';
          break;
        case u'u':
          text += QChar(HexUnit(raw, i + 1));
          i += 4;
          break;
        default:
          Garbled();
      }
    }
    return text;
  }

  static char16_t HexUnit(QStringView raw, qsizetype start) {
    if (start + 4 > raw.size()) Garbled();
    bool ok = false;
    const uint unit = raw.sliced(start, 4).toUInt(&ok, 16);
    if (!ok) Garbled();
    return static_cast<char16_t>(unit);
  }

  void Expect(char16_t unit) {
    if (!Take(unit)) Garbled();
  }
  bool Take(char16_t unit) {
    if (position_ >= text_.size() || text_[position_] != unit) return false;
    ++position_;
    return true;
  }
  [[noreturn]] static void Garbled() { throw Error("The page gave a garbled list of inputs."); }

  QStringView text_;
  qsizetype position_ = 0;
};

std::vector<ElementRow> ParseRows(const QString& text) {
  return RowsReader(text).Rows();
}

std::vector<FrameEntry> ParseFrames(const QJsonValue& answer) {
  std::vector<FrameEntry> frames;
  for (const QJsonValue& item : answer.toArray()) {
    const QJsonArray fields = item.toArray();
    FrameEntry frame;
    frame.readable = fields.at(0).toInt() == 1;
    if (frame.readable) {
      frame.token = fields.at(1).toInt();
      frame.url = Text(fields.at(2));
    } else {
      frame.error = Text(fields.at(1));
      if (frame.error.empty()) frame.error = "The frame refused access.";
    }
    frames.push_back(std::move(frame));
  }
  return frames;
}

// The elements of one collection, held in the page's registry under `id`.
class CollectionState {
 public:
  CollectionState(std::shared_ptr<PageChannel> channel, DocumentRef ref, int id,
                  std::vector<ElementRow> rows)
      : channel_(std::move(channel)),
        ref_(std::move(ref)),
        id_(id),
        generation_(channel_->Generation()),
        rows_(std::move(rows)) {}
  ~CollectionState() { channel_->QueueRelease(ref_, id_); }
  CollectionState(const CollectionState&) = delete;
  CollectionState& operator=(const CollectionState&) = delete;

  int Length() const { return static_cast<int>(rows_.size()); }

  const ElementRow& Row(int index) {
    if (generation_ != channel_->Generation()) Refresh();
    const ElementRow& row = rows_.at(static_cast<size_t>(index));
    if (!row.error.empty()) throw Error(row.error);
    return row;
  }

  void SetValue(int index, const std::string& value) {
    channel_->QueueWrite(ref_, id_, index, value);
    rows_.at(static_cast<size_t>(index)).value = value;
  }

  void Click(int index) {
    QJsonObject args = Args();
    args.insert(QStringLiteral("index"), index);
    channel_->Call(QStringLiteral("click"), args);
  }

 private:
  QJsonObject Args() const {
    QJsonObject args = RefArgs(ref_);
    args.insert(QStringLiteral("cid"), id_);
    return args;
  }

  // Same elements, read again: identity holds even when the page moved them.
  void Refresh() {
    QString text;
    channel_->Call(QStringLiteral("refresh"), Args(), &text);
    std::vector<ElementRow> rows = ParseRows(text);
    if (rows.size() != rows_.size()) throw Error("The page has changed since it was read.");
    rows_ = std::move(rows);
    generation_ = channel_->Generation();
  }

  std::shared_ptr<PageChannel> channel_;
  DocumentRef ref_;
  int id_;
  std::uint64_t generation_;
  std::vector<ElementRow> rows_;
};

class WebEngineInputElement : public InputElement {
 public:
  WebEngineInputElement(std::shared_ptr<CollectionState> collection, int index)
      : collection_(std::move(collection)), index_(index) {}
  std::string Type() override { return Row().type; }
  std::string Id() override { return Row().id; }
  std::string Name() override { return Row().name; }
  std::string Value() override { return Row().value; }
  std::optional<std::string> FormAction() override {
    const ElementRow& row = Row();
    if (!row.inForm) return std::nullopt;
    return row.action;
  }
  std::string VCardName() override {
    const ElementRow& row = Row();
    if (!row.hasVCard) throw Error("The element declares no vCard name.");
    return row.vcard;
  }
  void SetValue(const std::string& value) override { collection_->SetValue(index_, value); }
  void Click() override { collection_->Click(index_); }

 private:
  const ElementRow& Row() { return collection_->Row(index_); }

  std::shared_ptr<CollectionState> collection_;
  int index_;
};

class WebEngineInputCollection : public InputCollection {
 public:
  explicit WebEngineInputCollection(std::shared_ptr<CollectionState> state)
      : state_(std::move(state)) {}
  int Length() override { return state_->Length(); }
  std::shared_ptr<InputElement> Item(int index) override {
    if (index < 0 || index >= state_->Length())
      throw Error("There is no input at position " + std::to_string(index) + ".");
    return std::make_shared<WebEngineInputElement>(state_, index);
  }

 private:
  std::shared_ptr<CollectionState> state_;
};

// Each frame's document was bound when the frames were read; a frame that
// refused access keeps the browser's message.
class WebEngineFrameCollection : public FrameCollection {
 public:
  WebEngineFrameCollection(std::shared_ptr<PageChannel> channel, std::vector<int> parentPath,
                           std::vector<FrameEntry> frames)
      : channel_(std::move(channel)),
        parentPath_(std::move(parentPath)),
        frames_(std::move(frames)) {}
  int Length() override { return static_cast<int>(frames_.size()); }
  std::shared_ptr<Document> ItemDocument(int index) override {
    if (index < 0 || index >= Length())
      throw Error("There is no frame at position " + std::to_string(index) + ".");
    const FrameEntry& frame = frames_[static_cast<size_t>(index)];
    if (!frame.readable) throw Error(frame.error);
    DocumentRef ref{parentPath_, frame.token};
    ref.path.push_back(index);
    return std::make_shared<WebEngineDocument>(channel_, std::move(ref), frame.url);
  }

 private:
  std::shared_ptr<PageChannel> channel_;
  std::vector<int> parentPath_;
  std::vector<FrameEntry> frames_;
};

}  // namespace

WebEngineBrowser::WebEngineBrowser(QWebEnginePage* page, std::chrono::milliseconds callTimeout)
    : channel_(std::make_shared<PageChannel>(page, callTimeout)) {}

WebEngineBrowser::~WebEngineBrowser() {
  channel_->FlushQuietly();
}

std::shared_ptr<Document> WebEngineBrowser::CurrentDocument() {
  return WebEngineDocument::BindTop(channel_);
}

void WebEngineBrowser::Flush() {
  channel_->Flush();
}

WebEngineDocument::WebEngineDocument(std::shared_ptr<PageChannel> channel, DocumentRef ref,
                                     std::string url)
    : channel_(std::move(channel)),
      ref_(std::move(ref)),
      url_(std::move(url)),
      urlGeneration_(channel_->Generation()) {}

WebEngineDocument::~WebEngineDocument() {
  DropUnreadInputs();
  channel_->FlushQuietly();
}

std::shared_ptr<WebEngineDocument> WebEngineDocument::BindTop(
    const std::shared_ptr<PageChannel>& channel) {
  DocumentRef ref;
  QJsonObject args = RefArgs(ref);
  args.insert(QStringLiteral("token"), channel->ReserveTokens(1));
  args.insert(QStringLiteral("firstToken"), channel->ReserveTokens(0));
  QString rows;
  const QJsonArray answer = channel->Call(QStringLiteral("bind"), args, &rows).toArray();
  if (answer.size() != 4) throw Error("The page gave no document.");
  ref.token = answer.at(0).toInt();
  const std::string address = Text(answer.at(1));
  channel->ConfirmTopAddress(address);
  auto document = std::make_shared<WebEngineDocument>(channel, std::move(ref), address);
  document->KeepFrames(answer.at(3));
  document->unreadInputs_ = UnreadInputs{answer.at(2).toInt(), std::move(rows)};
  return document;
}

void WebEngineDocument::DropUnreadInputs() {
  if (!unreadInputs_) return;
  channel_->QueueRelease(ref_, unreadInputs_->collection);
  unreadInputs_.reset();
}

QJsonObject WebEngineDocument::RefJson() const {
  return RefArgs(ref_);
}

bool WebEngineDocument::Fresh(std::uint64_t generation) const {
  return generation == channel_->Generation();
}

std::string WebEngineDocument::Url() {
  if (!Fresh(urlGeneration_)) {
    url_ = Text(channel_->Call(QStringLiteral("url"), RefJson()));
    if (ref_.path.empty()) channel_->ConfirmTopAddress(url_);
    urlGeneration_ = channel_->Generation();
  }
  return url_;
}

std::string WebEngineDocument::Cookie() {
  return Text(channel_->Call(QStringLiteral("cookie"), RefJson()));
}

std::shared_ptr<InputCollection> WebEngineDocument::Inputs() {
  UnreadInputs reading;
  if (unreadInputs_ && Fresh(framesGeneration_)) {
    reading = std::move(*unreadInputs_);
    unreadInputs_.reset();
  } else {
    DropUnreadInputs();
    QJsonObject args = RefJson();
    args.insert(QStringLiteral("firstToken"), channel_->ReserveTokens(0));
    const QJsonArray answer =
        channel_->Call(QStringLiteral("inputs"), args, &reading.rows).toArray();
    if (answer.size() != 2) throw Error("The page gave no list of inputs.");
    KeepFrames(answer.at(1));
    reading.collection = answer.at(0).toInt();
  }
  auto state = std::make_shared<CollectionState>(channel_, ref_, reading.collection,
                                                 ParseRows(reading.rows));
  return std::make_shared<WebEngineInputCollection>(std::move(state));
}

std::shared_ptr<FrameCollection> WebEngineDocument::Frames() {
  if (!frames_ || !Fresh(framesGeneration_)) {
    QJsonObject args = RefJson();
    args.insert(QStringLiteral("firstToken"), channel_->ReserveTokens(0));
    KeepFrames(channel_->Call(QStringLiteral("frames"), args));
  }
  return std::make_shared<WebEngineFrameCollection>(channel_, ref_.path, *frames_);
}

void WebEngineDocument::KeepFrames(const QJsonValue& answer) {
  frames_ = ParseFrames(answer);
  channel_->ReserveTokens(static_cast<int>(frames_->size()));
  framesGeneration_ = channel_->Generation();
}

void WebEngineDocument::Flush() {
  channel_->Flush();
}

QString WebEngineDocument::CheckedOrigin() {
  return channel_->Call(QStringLiteral("check"), RefJson()).toString();
}

}  // namespace korvane::html
