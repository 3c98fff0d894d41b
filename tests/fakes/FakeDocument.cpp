/*
 * Implements the in-memory document that the tests hand to the form engine. Url, Inputs, Buttons,
 * Frames, Cookie and FillCommonFields each call MaybeFail first: it throws PageGoneError after
 * GoAway, and Error for a member named by FailOn. Each collection is built anew from a copy of the
 * document's vector when it is asked for, but the elements and frame documents are shared
 * pointers, so a write through a collection reaches the same object the test inspects. Frames are
 * separate FakeDocuments that share this document's log. A frame's refusal is only enforced when
 * the frame collection is asked for its document.
 */
#include "fakes/FakeDocument.h"

#include <utility>

#include "platform/Error.h"

namespace korvane::fakes {
namespace {

// Snapshots, as a live collection read once per walk would be.
class FakeInputCollection : public html::InputCollection {
 public:
  // The vector arrives by value, copied from the document. An AddInput after Inputs() was called
  // does not show in this collection, while its elements stay shared with the document.
  explicit FakeInputCollection(std::vector<std::shared_ptr<FakeInputElement>> elements)
      : elements_(std::move(elements)) {}
  int Length() override { return static_cast<int>(elements_.size()); }
  std::shared_ptr<html::InputElement> Item(int index) override {
    // The bounds follow Length. With two elements, index 2 or -1 throws korvane::Error, not
    // std::out_of_range.
    if (index < 0 || index >= Length()) throw Error("No element at this position.");
    return elements_[static_cast<std::size_t>(index)];
  }

 private:
  std::vector<std::shared_ptr<FakeInputElement>> elements_;
};

class FakeFrameCollection : public html::FrameCollection {
 public:
  explicit FakeFrameCollection(std::vector<FakeDocument::Frame> frames)
      : frames_(std::move(frames)) {}
  int Length() override { return static_cast<int>(frames_.size()); }
  // The range is checked before the refusal, and a refused frame still counts in Length. A walker
  // therefore sees it and gets the throw only for that one index.
  std::shared_ptr<html::Document> ItemDocument(int index) override {
    if (index < 0 || index >= Length()) throw Error("No frame at this position.");
    const FakeDocument::Frame& frame = frames_[static_cast<std::size_t>(index)];
    if (frame.refusesAccess) throw Error("SecurityError: access to the frame is denied.");
    // A frame that allows access returns the same document object that AddFrame gave the test.
    return frame.document;
  }

 private:
  std::vector<FakeDocument::Frame> frames_;
};

}  // namespace

FakeDocument::FakeDocument(std::string url, std::shared_ptr<EventLog> log)
    : url_(std::move(url)), log_(std::move(log)) {}

// gone_ is checked before failing_. After GoAway every guarded member throws PageGoneError, even
// one also named by FailOn.
void FakeDocument::MaybeFail(Member member) const {
  if (gone_) throw PageGoneError("The page is no longer available.");
  if (failing_.contains(member)) throw Error("The document cannot be read.");
}

std::string FakeDocument::Url() {
  MaybeFail(Member::Url);
  return url_;
}

std::shared_ptr<html::InputCollection> FakeDocument::Inputs() {
  MaybeFail(Member::Inputs);
  // Each call builds a new collection, so two calls give two independent snapshots of the same
  // elements.
  return std::make_shared<FakeInputCollection>(elements_);
}

std::shared_ptr<html::InputCollection> FakeDocument::Buttons() {
  MaybeFail(Member::Buttons);
  return std::make_shared<FakeInputCollection>(buttons_);
}

std::shared_ptr<html::FrameCollection> FakeDocument::Frames() {
  MaybeFail(Member::Frames);
  return std::make_shared<FakeFrameCollection>(frames_);
}

// The method is guarded as Inputs and then as CommonFields, so FailOn(Inputs) makes it throw too.
// "common" is logged before any write, so in the log it comes ahead of the sets it causes. It
// skips elements with no commonRow or with a non-empty value. An empty stored value leaves the
// element alone. Example: commonRow 1 and values {"a","b"} gives SetValue("b") and the entry "set
// <label>=b". values.at throws std::out_of_range when the row is past the end. A failing SetValue
// stops the loop and leaves earlier elements filled.
void FakeDocument::FillCommonFields(const std::vector<std::string>& values) {
  MaybeFail(Member::Inputs);  // the page library reads the inputs first
  MaybeFail(Member::CommonFields);
  if (log_) log_->push_back("common");
  for (const auto& element : elements_) {
    const std::optional<int> row = element->CommonRow();
    if (!row || !element->CurrentValue().empty()) continue;
    const std::string& value = values.at(static_cast<std::size_t>(*row));
    if (!value.empty()) element->SetValue(value);
  }
}

std::string FakeDocument::Cookie() {
  MaybeFail(Member::Cookie);
  return cookie_;
}

// Flush keeps its own checks so that it can give its own failure message. The order matches
// MaybeFail: gone first, then a FailOn(Flush) failure.
void FakeDocument::Flush() {
  if (gone_) throw PageGoneError("The page is no longer available.");
  if (failing_.contains(Member::Flush)) throw Error("The values did not reach the page.");
  if (logFlushes_) log_->push_back("flush");
}

std::shared_ptr<FakeInputElement> FakeDocument::AddInput(InputAttributes attributes) {
  // The element gets this document's log pointer, so its sets and clicks are logged in order with
  // everything else on the page.
  elements_.push_back(std::make_shared<FakeInputElement>(std::move(attributes), log_));
  return elements_.back();
}

std::shared_ptr<FakeInputElement> FakeDocument::AddButton(InputAttributes attributes) {
  // Only a type of "text" is replaced, whether it came from the default or was given. Any other
  // type, such as "button", is kept.
  if (attributes.type == "text") attributes.type = "submit";
  buttons_.push_back(std::make_shared<FakeInputElement>(std::move(attributes), log_));
  return buttons_.back();
}

std::shared_ptr<FakeDocument> FakeDocument::AddFrame(std::string url, bool refusesAccess) {
  // The frame's document shares this log, so writes inside a frame interleave with the page's own
  // entries. It starts with no elements, no cookie and no failures.
  auto document = std::make_shared<FakeDocument>(std::move(url), log_);
  frames_.push_back({document, refusesAccess});
  return document;
}

}  // namespace korvane::fakes
