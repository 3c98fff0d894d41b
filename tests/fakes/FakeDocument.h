#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fakes/FakeInputElement.h"
#include "platform/html/Page.h"

namespace korvane::fakes {

// An in-memory page or frame document: INPUT and BUTTON elements in document
// order and
// frames, some of which may refuse access as a frame from another origin does.
// Frames share the event log of the document they were added to.
class FakeDocument : public html::Document {
 public:
  enum class Member { Url, Inputs, Buttons, Frames, CommonFields, Cookie, Flush };

  explicit FakeDocument(std::string url,
                        std::shared_ptr<EventLog> log = std::make_shared<EventLog>());

  std::string Url() override;
  std::shared_ptr<html::InputCollection> Inputs() override;
  std::shared_ptr<html::InputCollection> Buttons() override;
  std::shared_ptr<html::FrameCollection> Frames() override;
  // Stands in for the page library's rules: an empty input whose commonRow
  // is set takes that row's value, if one is stored. Logged as "common".
  void FillCommonFields(const std::vector<std::string>& values) override;
  std::string Cookie() override;
  // Writes reach the fake page at once; a flush is only noted, as "flush"
  // in the event log once LogFlushes() was called.
  void Flush() override;

  std::shared_ptr<FakeInputElement> AddInput(InputAttributes attributes);
  // A BUTTON element: its `value` is the caption, its type submit when none
  // is given.
  std::shared_ptr<FakeInputElement> AddButton(InputAttributes attributes);
  // A frame showing a new document at `url`. With `refusesAccess` its document
  // exists but reading it from this page throws.
  std::shared_ptr<FakeDocument> AddFrame(std::string url, bool refusesAccess = false);
  void SetCookie(std::string cookie) { cookie_ = std::move(cookie); }
  // The document now stands at another address, as after a navigation.
  void SetUrl(std::string url) { url_ = std::move(url); }
  void LogFlushes() { logFlushes_ = true; }
  // From now on the member throws korvane::Error.
  void FailOn(Member member) { failing_.insert(member); }
  // From now on every member throws korvane::PageGoneError, as when the
  // page's render process ended.
  void GoAway() { gone_ = true; }

  const std::vector<std::shared_ptr<FakeInputElement>>& Elements() const { return elements_; }
  const EventLog& Log() const { return *log_; }
  const std::shared_ptr<EventLog>& SharedLog() const { return log_; }

  struct Frame {
    std::shared_ptr<FakeDocument> document;
    bool refusesAccess = false;
  };

 private:
  void MaybeFail(Member member) const;

  std::string url_;
  std::shared_ptr<EventLog> log_;
  std::vector<std::shared_ptr<FakeInputElement>> elements_;
  std::vector<std::shared_ptr<FakeInputElement>> buttons_;
  std::vector<Frame> frames_;
  std::string cookie_;
  std::set<Member> failing_;
  bool logFlushes_ = false;
  bool gone_ = false;
};

}  // namespace korvane::fakes
