#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/script/ScriptControl.h"

namespace korvane::html {
class WebEngineDocument;
}

namespace korvane::script {

// Runs scripts inside the page's own engine, in an isolated world of their
// own: the page cannot see the script's names, and the globals one run
// makes are deleted when it ends, so nothing it defines is there for the next. Added code is
// checked at once and runs, with the objects as parameters and their members as scope, when Run
// calls the procedure.
class WebEngineScriptControl : public ScriptControl {
 public:
  void SetLanguage(const std::string& language) override;
  // Documents of one page only; any other document is defined as null.
  void AddObject(const std::string& name, std::shared_ptr<html::Document> document,
                 bool addMembers) override;
  void AddCode(const std::string& code) override;
  // A script that outlives the time-out can only be stopped by ending the
  // page's render process; the page then stays blank until reloaded. When
  // another page shares that process it is left running instead.
  void Run(const std::string& procedure) override;
  void SetTimeout(std::chrono::milliseconds timeout) override { timeout_ = timeout; }

 private:
  struct Global {
    std::string name;
    std::shared_ptr<html::WebEngineDocument> document;  // null: defined as null
    bool addMembers = false;
  };

  html::WebEngineDocument& PageDocument() const;
  std::string Body(const std::string& code, const std::string& call) const;

  std::vector<Global> globals_;
  std::string code_;
  std::chrono::milliseconds timeout_{std::chrono::seconds(10)};
};

}  // namespace korvane::script
