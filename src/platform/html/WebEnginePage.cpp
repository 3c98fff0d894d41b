#include "platform/html/WebEnginePage.h"

#include <QJsonDocument>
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
  // Whether a person can see it and type into it; read apart, on demand.
  std::optional<bool> shown;
};

// One row as the page sent it: nine texts, or one text saying why the
// element could not be read.
ElementRow RowOf(const QJsonArray& fields) {
  ElementRow row;
  if (fields.size() != 9) {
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

// The rows the page sent, a JSON array of arrays of texts. Anything else
// throws: the page may have tampered with the writer.
std::vector<ElementRow> ParseRows(const QString& text) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isArray())
    throw Error("The page gave a garbled list of inputs.");
  std::vector<ElementRow> rows;
  const QJsonArray array = document.array();
  rows.reserve(static_cast<size_t>(array.size()));
  for (const QJsonValue& item : array) {
    if (!item.isArray()) throw Error("The page gave a garbled list of inputs.");
    rows.push_back(RowOf(item.toArray()));
  }
  return rows;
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

}  // namespace

// The elements of one collection, held in the page's registry under `id`.
class CollectionState : public CollectionObserver,
                        public std::enable_shared_from_this<CollectionState> {
 public:
  static std::shared_ptr<CollectionState> Make(std::shared_ptr<PageChannel> channel,
                                               DocumentRef ref, int id,
                                               std::vector<ElementRow> rows) {
    auto state =
        std::make_shared<CollectionState>(std::move(channel), std::move(ref), id, std::move(rows));
    state->channel_->Observe(state->ref_.token, id, state);
    return state;
  }

  CollectionState(std::shared_ptr<PageChannel> channel, DocumentRef ref, int id,
                  std::vector<ElementRow> rows)
      : channel_(std::move(channel)),
        ref_(std::move(ref)),
        id_(id),
        generation_(channel_->Generation()),
        rows_(std::move(rows)) {}
  ~CollectionState() override { channel_->QueueRelease(ref_, id_); }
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

  // Read for every empty text and password input of the collection at once,
  // the first time one of them is asked about; others answer false.
  bool Shown(int index) {
    const ElementRow& row = Row(index);
    if (row.shown) return *row.shown;
    const QJsonArray answer = channel_->Call(QStringLiteral("shown"), Args()).toArray();
    for (qsizetype i = 0; i + 1 < answer.size(); i += 2) {
      const auto at = static_cast<size_t>(answer.at(i).toInt());
      if (at < rows_.size()) rows_[at].shown = answer.at(i + 1).toInt() == 1;
    }
    if (!rows_[static_cast<size_t>(index)].shown) rows_[static_cast<size_t>(index)].shown = false;
    return *rows_[static_cast<size_t>(index)].shown;
  }

  void ValueChanged(int index, const std::string& value) override {
    if (index >= 0 && index < Length()) rows_[static_cast<size_t>(index)].value = value;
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

namespace {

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
  bool ShownAndEditable() override { return collection_->Shown(index_); }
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

}  // namespace

// Each frame's document was bound when the frames were read; a frame that
// refused access keeps the browser's message. The parent keeps the frames'
// documents, so a second walk over the page reads nothing again.
class WebEngineFrameCollection : public FrameCollection {
 public:
  WebEngineFrameCollection(std::shared_ptr<WebEngineDocument> parent,
                           std::vector<FrameEntry> frames)
      : parent_(std::move(parent)), frames_(std::move(frames)) {}
  int Length() override { return static_cast<int>(frames_.size()); }
  std::shared_ptr<Document> ItemDocument(int index) override {
    if (index < 0 || index >= Length())
      throw Error("There is no frame at position " + std::to_string(index) + ".");
    const FrameEntry& frame = frames_[static_cast<size_t>(index)];
    if (!frame.readable) throw Error(frame.error);
    return parent_->FrameDocument(index, frame);
  }

 private:
  std::shared_ptr<WebEngineDocument> parent_;
  std::vector<FrameEntry> frames_;
};

WebEngineBrowser::WebEngineBrowser(QWebEnginePage* page, std::chrono::milliseconds callTimeout)
    : channel_(std::make_shared<PageChannel>(page, callTimeout)) {}

WebEngineBrowser::~WebEngineBrowser() = default;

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

// Only queues the release of what the page keeps for it: a destructor never
// waits on the page.
WebEngineDocument::~WebEngineDocument() {
  DropUnreadInputs();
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
  const std::string address = channel->ConfirmedTopAddress(Text(answer.at(1)));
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
    if (ref_.path.empty()) url_ = channel_->ConfirmedTopAddress(url_);
    urlGeneration_ = channel_->Generation();
  }
  return url_;
}

std::string WebEngineDocument::Cookie() {
  return Text(channel_->Call(QStringLiteral("cookie"), RefJson()));
}

std::shared_ptr<InputCollection> WebEngineDocument::Inputs() {
  channel_->ThrowIfGone();
  if (inputs_ && Fresh(inputsGeneration_))
    return std::make_shared<WebEngineInputCollection>(inputs_);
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
  inputs_ = CollectionState::Make(channel_, ref_, reading.collection, ParseRows(reading.rows));
  inputsGeneration_ = channel_->Generation();
  return std::make_shared<WebEngineInputCollection>(inputs_);
}

std::shared_ptr<FrameCollection> WebEngineDocument::Frames() {
  channel_->ThrowIfGone();
  if (!frames_ || !Fresh(framesGeneration_)) {
    QJsonObject args = RefJson();
    args.insert(QStringLiteral("firstToken"), channel_->ReserveTokens(0));
    KeepFrames(channel_->Call(QStringLiteral("frames"), args));
  }
  return std::make_shared<WebEngineFrameCollection>(shared_from_this(), *frames_);
}

std::shared_ptr<Document> WebEngineDocument::FrameDocument(int index, const FrameEntry& frame) {
  auto& kept = frameDocuments_[index];
  if (!kept || kept->Ref().token != frame.token) {
    DocumentRef ref{ref_.path, frame.token};
    ref.path.push_back(index);
    kept = std::make_shared<WebEngineDocument>(channel_, std::move(ref), frame.url);
  }
  return kept;
}

void WebEngineDocument::KeepFrames(const QJsonValue& answer) {
  frames_ = ParseFrames(answer);
  frameDocuments_.clear();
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
