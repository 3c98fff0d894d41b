#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace korvane::html {
class Document;
}

// A script engine that runs short JavaScript programs, optionally against a
// page. Errors (syntax, run time, time-out) throw korvane::Error carrying the
// engine's message.
namespace korvane::script {

class ScriptControl {
 public:
  virtual ~ScriptControl() = default;
  // Only "JScript" (any case) is accepted; another language throws.
  virtual void SetLanguage(const std::string& language) = 0;
  // Makes `document` a global under `name`; with `addMembers` the document's
  // own members (forms, all, location, ...) are global names too.
  virtual void AddObject(const std::string& name, std::shared_ptr<html::Document> document,
                         bool addMembers) = 0;
  // Adds program text; a syntax error throws.
  virtual void AddCode(const std::string& code) = 0;
  // Runs the global function `procedure` to its end; its result is ignored.
  virtual void Run(const std::string& procedure) = 0;
  // Longest time Run may take before it is stopped with an error.
  virtual void SetTimeout(std::chrono::milliseconds timeout) = 0;
};

// Makes a fresh engine for each run: nothing of one run is seen by the next.
class ScriptControlFactory {
 public:
  virtual ~ScriptControlFactory() = default;
  virtual std::unique_ptr<ScriptControl> Create() = 0;
};

// The process's factory; the caller keeps ownership of what it installs.
ScriptControlFactory& CurrentScriptFactory();
void InstallScriptFactory(ScriptControlFactory* factory);

}  // namespace korvane::script
