#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/html/Page.h"

// The per-site script that runs on the page after it has been filled.
namespace korvane::formfill {

// The function the program text defines and the one that is run. The options
// dialog's Test button uses the same pair.
inline constexpr const char* kCompletionProcedure = "iekorvane";
// A script that runs longer is stopped and ends the fill with an error.
inline constexpr std::chrono::seconds kCompletionScriptTimeout{10};

// The script, unchanged, as the body of the function kCompletionProcedure:
// " function iekorvane() { " + script + " }".
std::string CompletionProgramText(const std::string& script);

// Runs the script as JScript in a fresh engine with the page document as the
// global `document` (its members global too); without a document (the options
// dialog opened for a stored site) there is none. An empty script creates no
// engine. Syntax errors, run-time errors and the time-out throw
// korvane::Error.
void RunCompletionScript(const std::shared_ptr<html::Document>& document,
                         const std::string& script);

}  // namespace korvane::formfill
