/*
 * Hands out a script control that picks its engine late and only once: the page engine or a
 * private QJSEngine. Any language and time-out set before the choice are stored and replayed on
 * the chosen engine. Calls made after the choice are passed straight to it.
 */
#include "platform/script/QtScriptControlFactory.h"

#include <optional>

#include "platform/html/WebEnginePage.h"
#include "platform/script/QJSEngineScriptControl.h"
#include "platform/script/ScriptChecks.h"
#include "platform/script/WebEngineScriptControl.h"

namespace korvane::script {
namespace {

class SelectingScriptControl : public ScriptControl {
 public:
  void SetLanguage(const std::string& language) override {
    CheckLanguage(language);
    language_ = language;
    if (engine_) engine_->SetLanguage(language);
  }
  void AddObject(const std::string& name, std::shared_ptr<html::Document> document,
                 bool addMembers) override {
    // Only the first AddObject decides. A WebEngineDocument picks the page engine, and any later
    // document goes to whatever engine was already chosen.
    if (!engine_) Choose(dynamic_cast<html::WebEngineDocument*>(document.get()) != nullptr);
    engine_->AddObject(name, std::move(document), addMembers);
  }
  void AddCode(const std::string& code) override { Engine().AddCode(code); }
  void Run(const std::string& procedure) override { Engine().Run(procedure); }
  void SetTimeout(std::chrono::milliseconds timeout) override {
    timeout_ = timeout;
    if (engine_) engine_->SetTimeout(timeout);
  }

 private:
  ScriptControl& Engine() {
    // AddCode or Run with no object added first falls back to the engine without a page.
    if (!engine_) Choose(false);
    return *engine_;
  }
  void Choose(bool inPage) {
    if (inPage)
      engine_ = std::make_unique<WebEngineScriptControl>();
    else
      engine_ = std::make_unique<QJSEngineScriptControl>();
    if (language_) engine_->SetLanguage(*language_);
    // Replays settings made before the choice, so their order against the first AddObject does not
    // matter.
    if (timeout_) engine_->SetTimeout(*timeout_);
  }

  std::unique_ptr<ScriptControl> engine_;
  // Optional, so that an engine whose language or time-out was never set keeps its own default.
  std::optional<std::string> language_;
  std::optional<std::chrono::milliseconds> timeout_;
};

}  // namespace

std::unique_ptr<ScriptControl> QtScriptControlFactory::Create() {
  return std::make_unique<SelectingScriptControl>();
}

}  // namespace korvane::script
