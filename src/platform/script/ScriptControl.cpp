#include "platform/script/ScriptControl.h"

#include "platform/Error.h"

namespace korvane::script {
namespace {

// Answers every request with an error: a process that installed no engine
// cannot run scripts, and says so instead of skipping them.
class NoScriptFactory : public ScriptControlFactory {
 public:
  std::unique_ptr<ScriptControl> Create() override {
    throw Error("No script engine is available in this process.");
  }
};

NoScriptFactory noScripts;
ScriptControlFactory* installed = nullptr;

}  // namespace

ScriptControlFactory& CurrentScriptFactory() {
  return installed != nullptr ? *installed : static_cast<ScriptControlFactory&>(noScripts);
}

void InstallScriptFactory(ScriptControlFactory* factory) {
  installed = factory;
}

}  // namespace korvane::script
