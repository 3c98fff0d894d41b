#pragma once

#include "platform/script/ScriptControl.h"

namespace korvane::script {

// Gives controls that run in the page's engine when a document of a
// QtWebEngine page is added, and in a QJSEngine of their own otherwise. The
// engine is chosen by the first AddObject, AddCode or Run.
class QtScriptControlFactory : public ScriptControlFactory {
 public:
  std::unique_ptr<ScriptControl> Create() override;
};

}  // namespace korvane::script
