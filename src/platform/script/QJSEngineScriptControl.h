#pragma once

#include <memory>

#include "platform/script/ScriptControl.h"

class QJSEngine;

namespace korvane::script {

// Runs scripts without a page, in a QJSEngine of its own. A document handed
// to AddObject cannot be reached from here: its name is defined as null, so
// a script that uses it fails with the engine's own message.
class QJSEngineScriptControl : public ScriptControl {
 public:
  QJSEngineScriptControl();
  ~QJSEngineScriptControl() override;
  void SetLanguage(const std::string& language) override;
  void AddObject(const std::string& name, std::shared_ptr<html::Document> document,
                 bool addMembers) override;
  void AddCode(const std::string& code) override;
  void Run(const std::string& procedure) override;
  void SetTimeout(std::chrono::milliseconds timeout) override { timeout_ = timeout; }

 private:
  void ThrowIfTimedOut();

  std::unique_ptr<QJSEngine> engine_;
  std::chrono::milliseconds timeout_{std::chrono::seconds(10)};
};

}  // namespace korvane::script
