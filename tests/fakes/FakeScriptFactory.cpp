/*
 * Provides fake script engines. Create adds a ScriptRun record to the factory and gives it to a
 * FakeScriptControl, so the record outlives the engine; the destructor only marks it destroyed.
 * Each guarded engine call appends its name to run.calls and then throws the factory's configured
 * message if failAt_ names that step, so a failed call still shows in calls. Engines keep a
 * reference to the factory and read failAt_, runTime_, onRun_ and log_ when each call is made. A
 * setting changed after Create therefore affects engines already made, and the factory must
 * outlive them.
 */
#include "fakes/FakeScriptFactory.h"

#include <algorithm>
#include <cctype>

#include "platform/Error.h"

namespace korvane::fakes {

class FakeScriptControl : public script::ScriptControl {
 public:
  FakeScriptControl(FakeScriptFactory& factory, std::shared_ptr<ScriptRun> run)
      : factory_(factory), run_(std::move(run)) {}
  ~FakeScriptControl() override { run_->destroyed = true; }

  void SetLanguage(const std::string& language) override {
    Enter(FakeScriptFactory::Step::Language, "language");
    std::string upper = language;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // The comparison ignores case, so "jscript" passes. The stored language keeps the caller's
    // spelling.
    if (upper != "JSCRIPT") throw Error("Unknown script language: " + language);
    run_->language = language;
  }

  void AddObject(const std::string& name, std::shared_ptr<html::Document> document,
                 bool addMembers) override {
    Enter(FakeScriptFactory::Step::AddObject, "object");
    run_->objects.push_back({name, std::move(document), addMembers});
  }

  void AddCode(const std::string& code) override {
    Enter(FakeScriptFactory::Step::AddCode, "code");
    run_->code += code;
  }

  void Run(const std::string& procedure) override {
    Enter(FakeScriptFactory::Step::Run, "run");
    run_->procedure = procedure;
    // A definition counts only as the exact text "function <name>(". "function Fill (" with a
    // blank before the parenthesis is reported as undefined.
    if (run_->code.find("function " + procedure + "(") == std::string::npos)
      throw Error("'" + procedure + "' is undefined");
    // A run time of zero, the default, skips every time-out check. With a run time of 500 ms, a
    // time-out of 200 ms throws and a time-out of 500 ms passes, since only a strictly longer run
    // fails.
    if (factory_.runTime_.count() > 0) {
      if (!run_->timeout) throw Error("fake script: would never return (no time-out set)");
      if (factory_.runTime_ > *run_->timeout)
        throw Error("The script ran too long and was stopped.");
    }
    // OnRun runs only once every check has passed, so a failed run leaves the page untouched. The
    // "script" entry is logged after whatever sets OnRun logged.
    if (factory_.onRun_) factory_.onRun_(*run_);
    if (factory_.log_) factory_.log_->push_back("script " + procedure);
  }

  void SetTimeout(std::chrono::milliseconds timeout) override {
    // SetTimeout has no Step, so it can never be made to fail, yet it is still recorded in calls.
    run_->calls.push_back("timeout");
    run_->timeout = timeout;
  }

 private:
  void Enter(FakeScriptFactory::Step step, const char* call) {
    run_->calls.push_back(call);
    if (factory_.failAt_ == step) throw Error(factory_.failMessage_);
  }

  FakeScriptFactory& factory_;
  std::shared_ptr<ScriptRun> run_;
};

std::unique_ptr<script::ScriptControl> FakeScriptFactory::Create() {
  // A failing Create records no ScriptRun, so Runs() keeps its size.
  if (failAt_ == Step::Create) throw Error(failMessage_);
  runs_.push_back(std::make_shared<ScriptRun>());
  return std::make_unique<FakeScriptControl>(*this, runs_.back());
}

void FakeScriptFactory::FailAt(Step step, std::string message) {
  failAt_ = step;
  failMessage_ = std::move(message);
}

}  // namespace korvane::fakes
