#include "platform/html/WebEnginePage.h"

#include <utility>
#include <vector>

#include "platform/Error.h"

namespace korvane::html {
namespace {

std::string Text(const QVariant& value) {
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

ElementRow ParseRow(const QVariantList& fields) {
  ElementRow row;
  if (fields.size() < 8) {
    row.error = fields.isEmpty() ? "The element cannot be read." : Text(fields[0]);
    return row;
  }
  row.type = Text(fields[0]);
  row.id = Text(fields[1]);
  row.name = Text(fields[2]);
  row.value = Text(fields[3]);
  row.inForm = fields[4].toInt() != 0;
  row.action = Text(fields[5]);
  row.hasVCard = fields[6].toInt() != 0;
  row.vcard = Text(fields[7]);
  return row;
}

std::vector<ElementRow> ParseRows(const QVariant& answer) {
  std::vector<ElementRow> rows;
  for (const QVariant& fields : answer.toList()) rows.push_back(ParseRow(fields.toList()));
  return rows;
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
    std::vector<ElementRow> rows = ParseRows(channel_->Call(QStringLiteral("refresh"), Args()));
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
struct FrameEntry {
  bool readable = false;
  int token = 0;
  std::string error;
};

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
    return std::make_shared<WebEngineDocument>(channel_, std::move(ref));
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
  DocumentRef ref;
  QJsonObject args = RefArgs(ref);
  args.insert(QStringLiteral("token"), channel_->ReserveTokens(1));
  ref.token = channel_->Call(QStringLiteral("bind"), args).toInt();
  return std::make_shared<WebEngineDocument>(channel_, std::move(ref));
}

void WebEngineBrowser::Flush() {
  channel_->Flush();
}

WebEngineDocument::WebEngineDocument(std::shared_ptr<PageChannel> channel, DocumentRef ref)
    : channel_(std::move(channel)), ref_(std::move(ref)) {}

WebEngineDocument::~WebEngineDocument() {
  channel_->FlushQuietly();
}

QJsonObject WebEngineDocument::RefJson() const {
  return RefArgs(ref_);
}

std::string WebEngineDocument::Url() {
  return Text(channel_->Call(QStringLiteral("url"), RefJson()));
}

std::string WebEngineDocument::Cookie() {
  return Text(channel_->Call(QStringLiteral("cookie"), RefJson()));
}

std::shared_ptr<InputCollection> WebEngineDocument::Inputs() {
  const QVariantList answer = channel_->Call(QStringLiteral("inputs"), RefJson()).toList();
  if (answer.size() != 2) throw Error("The page gave no list of inputs.");
  auto state =
      std::make_shared<CollectionState>(channel_, ref_, answer[0].toInt(), ParseRows(answer[1]));
  return std::make_shared<WebEngineInputCollection>(std::move(state));
}

std::shared_ptr<FrameCollection> WebEngineDocument::Frames() {
  QJsonObject args = RefJson();
  args.insert(QStringLiteral("firstToken"), channel_->ReserveTokens(0));
  const QVariantList answer = channel_->Call(QStringLiteral("frames"), args).toList();
  channel_->ReserveTokens(static_cast<int>(answer.size()));
  std::vector<FrameEntry> frames;
  for (const QVariant& item : answer) {
    const QVariantList fields = item.toList();
    FrameEntry frame;
    frame.readable = fields.value(0).toInt() == 1;
    if (frame.readable)
      frame.token = fields.value(1).toInt();
    else
      frame.error = fields.value(1).toString().toStdString();
    if (!frame.readable && frame.error.empty()) frame.error = "The frame refused access.";
    frames.push_back(std::move(frame));
  }
  return std::make_shared<WebEngineFrameCollection>(channel_, ref_.path, std::move(frames));
}

void WebEngineDocument::Flush() {
  channel_->Flush();
}

QString WebEngineDocument::CheckedOrigin() {
  return channel_->Call(QStringLiteral("check"), RefJson()).toString();
}

}  // namespace korvane::html
