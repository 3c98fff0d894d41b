/*
 * Implements the recording input element. Each interface member first calls MaybeFail with its own
 * tag, then reads or changes the attributes it was given at construction. SetValue changes the
 * value that later Value and CurrentValue calls return, appends it to writes_ and logs it under
 * Label. Click counts and logs. FailOn adds members to the failing set, but one failure kind
 * covers them all.
 */
#include "fakes/FakeInputElement.h"

#include <stdexcept>
#include <utility>

#include "platform/Error.h"

namespace korvane::fakes {

FakeInputElement::FakeInputElement(InputAttributes attributes, std::shared_ptr<EventLog> log)
    : attributes_(std::move(attributes)), log_(std::move(log)) {}

void FakeInputElement::MaybeFail(Member member) const {
  if (!failing_.contains(member)) return;
  // The kind of failure is shared by every failing member, and the last FailOn call decides it.
  // For example, FailOn(Value) followed by FailOn(Click, StdException) makes Value throw
  // std::runtime_error as well.
  if (failure_ == Failure::StdException) throw std::runtime_error("fake element failure");
  throw Error("The element cannot be used.");
}

std::string FakeInputElement::Type() {
  MaybeFail(Member::Type);
  return attributes_.type;
}

std::string FakeInputElement::Id() {
  MaybeFail(Member::Id);
  return attributes_.id;
}

std::string FakeInputElement::Name() {
  MaybeFail(Member::Name);
  return attributes_.name;
}

std::string FakeInputElement::Value() {
  MaybeFail(Member::Value);
  return attributes_.value;
}

std::optional<std::string> FakeInputElement::FormAction() {
  // FormAction is guarded by the tag Member::Form.
  MaybeFail(Member::Form);
  return attributes_.formAction;
}

std::string FakeInputElement::VCardName() {
  MaybeFail(Member::VCardName);
  // When no vCard name was given, this throws Error even though the member is not failing. Callers
  // see a missing name as an exception, not as an empty string.
  if (!attributes_.vcardName) throw Error("The element declares no vCard name.");
  return *attributes_.vcardName;
}

void FakeInputElement::SetValue(const std::string& value) {
  // A failing SetValue throws before anything changes, so the value, writes_ and the log all stay
  // as they were.
  MaybeFail(Member::SetValue);
  attributes_.value = value;
  writes_.push_back(value);
  // log_ may be null, and then the write is only kept in writes_. With both id and name empty, the
  // entry reads "set =<value>".
  if (log_) log_->push_back("set " + Label() + "=" + value);
}

void FakeInputElement::Click() {
  MaybeFail(Member::Click);
  ++clicks_;
  if (log_) log_->push_back("click " + Label());
}

void FakeInputElement::FailOn(Member member, Failure failure) {
  failing_.insert(member);
  failure_ = failure;
}

}  // namespace korvane::fakes
