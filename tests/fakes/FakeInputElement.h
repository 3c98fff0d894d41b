#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/html/Page.h"

namespace korvane::fakes {

// What happened on a page, in order, shared by a page, its frames and the
// fake script engine: "set <label>=<value>", "click <label>", "script <procedure>".
using EventLog = std::vector<std::string>;

// How an INPUT element looks when it is added to a fake page.
struct InputAttributes {
  std::string type = "text";
  std::string id{};
  std::string name{};
  std::string value{};
  std::optional<std::string> formAction{};  // nullopt: the element is in no form
  std::optional<std::string> vcardName{};   // nullopt: the element declares none
  // The common field (its row) that the page library would put in while the
  // element is empty; nullopt: none.
  std::optional<int> commonRow{};
};

// An INPUT element of the in-memory page. Records writes and clicks; any
// member can be told to fail.
class FakeInputElement : public html::InputElement {
 public:
  enum class Member { Type, Id, Name, Value, Form, VCardName, SetValue, Click };
  enum class Failure { KorvaneError, StdException };

  FakeInputElement(InputAttributes attributes, std::shared_ptr<EventLog> log);

  std::string Type() override;
  std::string Id() override;
  std::string Name() override;
  std::string Value() override;
  std::optional<std::string> FormAction() override;
  std::string VCardName() override;
  void SetValue(const std::string& value) override;
  void Click() override;

  // From now on the member throws (korvane::Error, or a plain std::exception).
  void FailOn(Member member, Failure failure = Failure::KorvaneError);

  // Inspection, never failing.
  const std::string& CurrentValue() const { return attributes_.value; }
  std::optional<int> CommonRow() const { return attributes_.commonRow; }
  const std::vector<std::string>& Writes() const { return writes_; }
  int Clicks() const { return clicks_; }
  // The element's id, else its name: how the event log names it.
  const std::string& Label() const {
    return attributes_.id.empty() ? attributes_.name : attributes_.id;
  }

 private:
  void MaybeFail(Member member) const;

  InputAttributes attributes_;
  std::shared_ptr<EventLog> log_;
  std::set<Member> failing_;
  Failure failure_ = Failure::KorvaneError;
  std::vector<std::string> writes_;
  int clicks_ = 0;
};

}  // namespace korvane::fakes
