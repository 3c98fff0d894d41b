#include "formfill/CompletionScript.h"

#include "platform/script/ScriptControl.h"

namespace korvane::formfill {

std::string CompletionProgramText(const std::string& script) {
  return std::string(" function ") + kCompletionProcedure + "() { " + script + " }";
}

void RunCompletionScript(const std::shared_ptr<html::Document>& document,
                         const std::string& script) {
  if (script.empty()) return;
  const std::string program = CompletionProgramText(script);
  // The engine lives for this run only: nothing a script defines is seen by
  // the next one.
  const std::unique_ptr<script::ScriptControl> control = script::CurrentScriptFactory().Create();
  // Before any code is added: the script text can end the function early and
  // run code of its own while the program is read.
  control->SetTimeout(kCompletionScriptTimeout);
  control->SetLanguage("JScript");
  if (document) control->AddObject("document", document, true);
  control->AddCode(program);
  control->Run(kCompletionProcedure);
}

}  // namespace korvane::formfill
