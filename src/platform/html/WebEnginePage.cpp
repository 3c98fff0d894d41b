/*
 * Implements documents, input collections and frames on top of a PageChannel that carries calls to
 * the page library. BindTop binds the top document and keeps the rows of its inputs and its
 * frames' inputs that came with the bind answer, so the first Inputs call does not ask the page
 * again. CollectionState holds one collection's rows, is registered with the channel to hear value
 * changes, and reads its rows again when the channel's generation has moved on. Documents and
 * collections compare stored generations with the channel's to decide whether cached addresses,
 * rows and frame lists still hold. Their destructors only queue releases of the page's registry
 * entries. Elements and frame collections are thin views that keep their collection or parent
 * document alive through a shared pointer.
 */
#include "platform/html/WebEnginePage.h"

#include <QJsonDocument>
#include <QUrl>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/Error.h"

namespace korvane::html {
namespace {

std::string Text(const QJsonValue& value) {
  return value.toString().toStdString();
}

// Every call about a document names it by its frame path and its token.
QJsonObject RefArgs(const DocumentRef& ref) {
  return {{QStringLiteral("path"), PageChannel::PathJson(ref.path)},
          {QStringLiteral("token"), ref.token}};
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
    // Observe is given the shared pointer to the state, which the constructor could not hand out;
    // this is why states are built through Make.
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
  // The release is queued rather than called, so destroying a collection never waits on the page.
  ~CollectionState() override { channel_->QueueRelease(ref_, id_); }
  // A copy would queue the release of the same registry id a second time.
  CollectionState(const CollectionState&) = delete;
  CollectionState& operator=(const CollectionState&) = delete;

  int Length() const { return static_cast<int>(rows_.size()); }

  const ElementRow& Row(int index) {
    // A stale generation refreshes all rows before the read. at() throws std::out_of_range for a
    // bad index, and a row the page could not read throws its own message.
    if (generation_ != channel_->Generation()) Refresh();
    const ElementRow& row = rows_.at(static_cast<size_t>(index));
    if (!row.error.empty()) throw Error(row.error);
    return row;
  }

  void SetValue(int index, const std::string& value) {
    channel_->QueueWrite(ref_, id_, index, value);
    // The kept row takes the new text at once, so a following Value read needs no round trip while
    // the generation holds.
    rows_.at(static_cast<size_t>(index)).value = value;
  }

  // One call for all of the collection's inputs, made only where one of
  // them is an empty text or password input as last read; its answer
  // carries the values written.
  void FillCommonFields(const std::vector<std::string>& values) {
    if (generation_ != channel_->Generation()) Refresh();
    // A collection of filled text inputs and buttons makes no call; one empty text or password row
    // that the page could read is enough to send all values.
    const bool anyEmpty = std::ranges::any_of(rows_, [](const ElementRow& row) {
      return row.error.empty() && row.value.empty() &&
             (row.type == "text" || row.type == "password");
    });
    if (!anyEmpty) return;
    QJsonArray texts;
    for (const std::string& value : values) texts.append(QString::fromStdString(value));
    QJsonObject args = Args();
    args.insert(QStringLiteral("values"), texts);
    channel_->Call(QStringLiteral("common"), args);
  }

  void ValueChanged(int index, const std::string& value) override {
    // Indexes outside the rows as read are ignored, not thrown on.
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
    // Every collection call names the document and the collection id as "cid".
    args.insert(QStringLiteral("cid"), id_);
    return args;
  }

  // Same elements, read again: identity holds even when the page moved them.
  void Refresh() {
    RowLists lists;
    channel_->Call(QStringLiteral("refresh"), Args(), &lists);
    // The first list must keep its row count; a different count throws, because indexes held by
    // element views would no longer match.
    if (lists.empty() || !lists[0] || lists[0]->size() != rows_.size())
      throw Error("The page has changed since it was read.");
    rows_ = std::move(*lists[0]);
    // The generation advances only after a successful read, so a throw leaves the state stale and
    // the next access tries again.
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
  // Each accessor goes through Row, so any of them may refresh the collection or throw the row's
  // error.
  std::string Type() override { return Row().type; }
  std::string Id() override { return Row().id; }
  std::string Name() override { return Row().name; }
  std::string Value() override { return Row().value; }
  std::optional<std::string> FormAction() override {
    const ElementRow& row = Row();
    // nullopt marks an input outside any form; an empty action text still means the input is
    // inside one.
    if (!row.inForm) return std::nullopt;
    return row.action;
  }
  // The vCard name the element declares, else the one its autocomplete
  // purpose stands for.
  std::string VCardName() override {
    const ElementRow& row = Row();
    if (row.hasVCard) return row.vcard;
    // This throws where VCardNameOrEmpty returns the empty purpose.
    if (row.purpose.empty()) throw Error("The element declares no vCard name.");
    return row.purpose;
  }
  std::string VCardNameOrEmpty() override {
    const ElementRow& row = Row();
    return row.hasVCard ? row.vcard : row.purpose;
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
    // The index is checked against the current length here; each element view holds the collection
    // state alive.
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
    // A refused frame throws the message it was read with; a bound frame's document comes from the
    // parent's cache.
    if (!frame.readable) throw Error(frame.error);
    return parent_->FrameDocument(index, frame);
  }

 private:
  std::shared_ptr<WebEngineDocument> parent_;
  std::vector<FrameEntry> frames_;
};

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
  // This overwrites the default token that RefArgs put in, with the one reserved from the channel.
  args.insert(QStringLiteral("token"), channel->ReserveTokens(1));
  args.insert(QStringLiteral("firstToken"), channel->ReserveTokens(0));
  RowLists lists;
  const QJsonArray answer = channel->Call(QStringLiteral("bind"), args, &lists).toArray();
  // The answer must be a four-item array of token, address, collection id and frame list, together
  // with a first row list for the top document.
  if (answer.size() != 4 || lists.empty() || !lists[0]) throw Error("The page gave no document.");
  ref.token = answer.at(0).toInt();
  // The address the page reports goes through the channel's check before it is kept.
  const std::string address = channel->ConfirmedTopAddress(Text(answer.at(1)));
  auto document = std::make_shared<WebEngineDocument>(channel, std::move(ref), address);
  // After the top document's rows are moved out, lists still holds the frames' row lists from
  // index 1 on, which KeepFrames hands to the frames.
  document->KeepUnreadInputs(answer.at(2).toInt(), std::move(*lists[0]));
  document->KeepFrames(answer.at(3), lists);
  return document;
}

void WebEngineDocument::KeepUnreadInputs(int collection, ElementRows rows) {
  // Kept rows that are replaced have their collection released first, so its registry entry does
  // not stay behind.
  DropUnreadInputs();
  unreadInputs_ = UnreadInputs{collection, std::move(rows), channel_->Generation()};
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
  channel_->ThrowIfGone();  // a remembered address is no proof that the page is there
  // The address is read from the page again only once the generation has moved on; only the top
  // document, with an empty path, has it checked by the channel.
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
  // A fresh collection is reused, so all views share its rows and the values written through them.
  if (inputs_ && Fresh(inputsGeneration_))
    return std::make_shared<WebEngineInputCollection>(inputs_);
  // Rows kept from binding or from a parent's frame read serve while fresh. Otherwise an "inputs"
  // call fetches them and also renews the frame list.
  if (!unreadInputs_ || !Fresh(unreadInputs_->generation)) {
    QJsonObject args = RefJson();
    args.insert(QStringLiteral("firstToken"), channel_->ReserveTokens(0));
    RowLists lists;
    const QJsonArray answer = channel_->Call(QStringLiteral("inputs"), args, &lists).toArray();
    if (answer.size() != 2 || lists.empty() || !lists[0])
      throw Error("The page gave no list of inputs.");
    KeepUnreadInputs(answer.at(0).toInt(), std::move(*lists[0]));
    KeepFrames(answer.at(1), lists);
  }
  UnreadInputs reading = std::move(*unreadInputs_);
  // The collection id now belongs to CollectionState, which releases it; resetting here keeps
  // DropUnreadInputs from queueing a second release.
  unreadInputs_.reset();
  inputs_ = CollectionState::Make(channel_, ref_, reading.collection, std::move(reading.rows));
  inputsGeneration_ = channel_->Generation();
  return std::make_shared<WebEngineInputCollection>(inputs_);
}

std::shared_ptr<InputCollection> WebEngineDocument::Buttons() {
  channel_->ThrowIfGone();
  RowLists lists;
  // Buttons are not cached: each call reads a new collection, and the answer must be a number, the
  // collection id.
  const QJsonValue answer = channel_->Call(QStringLiteral("buttons"), RefJson(), &lists);
  if (!answer.isDouble() || lists.empty() || !lists[0])
    throw Error("The page gave no list of buttons.");
  return std::make_shared<WebEngineInputCollection>(
      CollectionState::Make(channel_, ref_, answer.toInt(), std::move(*lists[0])));
}

std::shared_ptr<FrameCollection> WebEngineDocument::Frames() {
  channel_->ThrowIfGone();
  if (!frames_ || !Fresh(framesGeneration_)) {
    QJsonObject args = RefJson();
    args.insert(QStringLiteral("firstToken"), channel_->ReserveTokens(0));
    RowLists none;
    // The frames call brings no row lists, so no frame document gets kept inputs from it.
    KeepFrames(channel_->Call(QStringLiteral("frames"), args), none);
  }
  // The entries are copied, and the collection holds the parent so that FrameDocument keeps
  // working.
  return std::make_shared<WebEngineFrameCollection>(shared_from_this(), *frames_);
}

void WebEngineDocument::FillCommonFields(const std::vector<std::string>& values) {
  // Inputs makes sure inputs_ is set and current, using the rows kept at binding when they are
  // still fresh.
  Inputs();  // the collection the library fills, read at binding where it can
  inputs_->FillCommonFields(values);
}

std::shared_ptr<Document> WebEngineDocument::FrameDocument(int index, const FrameEntry& frame) {
  auto& kept = frameDocuments_[index];
  // Documents are cached per frame index; a different token at that index builds a new document in
  // place of the kept one.
  if (!kept || kept->Ref().token != frame.token) {
    DocumentRef ref{ref_.path, frame.token};
    // A frame's path is its parent's path plus its index: parent [1] and index 2 give [1, 2].
    ref.path.push_back(index);
    kept = std::make_shared<WebEngineDocument>(channel_, std::move(ref), frame.url);
  }
  return kept;
}

void WebEngineDocument::KeepFrames(const QJsonValue& answer, RowLists& rowLists) {
  frames_ = ParseFrames(answer);
  // Documents built for the old frame list are dropped from the cache; documents held elsewhere
  // stay alive.
  frameDocuments_.clear();
  channel_->ReserveTokens(static_cast<int>(frames_->size()));
  framesGeneration_ = channel_->Generation();
  // Frames whose inputs came along get their documents now, holding them.
  for (size_t i = 0; i < frames_->size(); ++i) {
    const FrameEntry& frame = (*frames_)[i];
    // Row list i + 1 belongs to frame i, because list 0 is the parent's own. Refused frames,
    // frames without a collection and frames with a null or absent list are skipped.
    if (!frame.readable || frame.collection < 0 || i + 1 >= rowLists.size() || !rowLists[i + 1])
      continue;
    auto document =
        std::static_pointer_cast<WebEngineDocument>(FrameDocument(static_cast<int>(i), frame));
    document->KeepUnreadInputs(frame.collection, std::move(*rowLists[i + 1]));
  }
}

void WebEngineDocument::Flush() {
  channel_->Flush();
}

QString WebEngineDocument::CheckedOrigin() {
  // A non-string answer gives an empty QString.
  return channel_->Call(QStringLiteral("check"), RefJson()).toString();
}

}  // namespace korvane::html
