#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fakes/FakeInputElement.h"
#include "platform/script/ScriptControl.h"

namespace korvane::fakes {

struct AddedObject {
  std::string name;
  std::shared_ptr<html::Document> document;
  bool addMembers = false;
};

// What one engine made by the factory was asked to do.
struct ScriptRun {
  std::vector<std::string> calls;  // "timeout", "language", "object", "code", "run" in call order
  std::string language;
  std::vector<AddedObject> objects;
  std::string code;
  std::string procedure;
  std::optional<std::chrono::milliseconds> timeout;
  bool destroyed = false;
};

// Makes fake script engines and records every run. A fake engine behaves like
// a real one where the form engine depends on it: it accepts only JScript, it
// can run only a function that its code defines, and a run that takes longer
// than the time-out is stopped with an error. It can be told to fail at any
// step, and `OnRun` stands for what the script does to the page.
class FakeScriptFactory : public script::ScriptControlFactory {
 public:
  enum class Step { Create, Language, AddObject, AddCode, Run };

  std::unique_ptr<script::ScriptControl> Create() override;

  // Engines made from now on throw korvane::Error with `message` at `step`.
  void FailAt(Step step, std::string message);
  // How long the script would run; with no time-out set it would never be
  // stopped, which the fake reports as an error of its own.
  void SetRunTime(std::chrono::milliseconds runTime) { runTime_ = runTime; }
  void OnRun(std::function<void(ScriptRun&)> action) { onRun_ = std::move(action); }
  // Successful runs are noted as "script <procedure>".
  void SetLog(std::shared_ptr<EventLog> log) { log_ = std::move(log); }

  const std::vector<std::shared_ptr<ScriptRun>>& Runs() const { return runs_; }

 private:
  friend class FakeScriptControl;

  std::vector<std::shared_ptr<ScriptRun>> runs_;
  std::optional<Step> failAt_;
  std::string failMessage_;
  std::chrono::milliseconds runTime_{0};
  std::function<void(ScriptRun&)> onRun_;
  std::shared_ptr<EventLog> log_;
};

}  // namespace korvane::fakes
