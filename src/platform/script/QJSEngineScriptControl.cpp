/*
 * Runs JavaScript in a private QJSEngine that has no page. AddCode evaluates program text into the
 * engine's global object, and Run later calls one of the functions it defined. Each evaluation or
 * call sits in a scope guarded by a Watchdog, which interrupts the engine once timeout_ has
 * passed. After that scope ends, ThrowIfTimedOut turns an interrupt into an Error and clears the
 * flag, so the same engine can take more code.
 */
#include "platform/script/QJSEngineScriptControl.h"

#include <QJSEngine>
#include <QJSValue>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/Error.h"
#include "platform/script/ScriptChecks.h"

namespace korvane::script {
namespace {

// Interrupts the engine from another thread once the time-out has passed;
// the only way to stop a script that never returns.
class Watchdog {
 public:
  // The thread waits on finished_ for at most the time-out and interrupts the engine only if done_
  // is still false then; the predicate also covers spurious wake-ups and a notify that comes
  // before the wait starts.
  Watchdog(QJSEngine& engine, std::chrono::milliseconds timeout)
      : thread_([this, &engine, timeout] {
          std::unique_lock lock(mutex_);
          if (!finished_.wait_for(lock, timeout, [this] { return done_; }))
            engine.setInterrupted(true);
        }) {}
  // Setting done_ under the mutex and then joining means the thread either sees done_ and leaves
  // the engine alone, or has already interrupted it; after the join the interrupt flag no longer
  // changes.
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    finished_.notify_one();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable finished_;
  bool done_ = false;
  // Declared last, so mutex_, finished_ and done_ are built before the thread that uses them
  // starts.
  std::thread thread_;
};

}  // namespace

QJSEngineScriptControl::QJSEngineScriptControl() : engine_(std::make_unique<QJSEngine>()) {}

QJSEngineScriptControl::~QJSEngineScriptControl() = default;

void QJSEngineScriptControl::SetLanguage(const std::string& language) {
  CheckLanguage(language);
}

void QJSEngineScriptControl::AddObject(const std::string& name,
                                       std::shared_ptr<html::Document> /*document*/,
                                       bool /*addMembers*/) {
  CheckIdentifier(name);
  // The document is ignored; the name is bound to null, so the script's use of it fails in the
  // engine.
  engine_->globalObject().setProperty(QString::fromStdString(name), QJSValue(QJSValue::NullValue));
}

void QJSEngineScriptControl::AddCode(const std::string& code) {
  QJSValue result;
  QStringList exceptionTrace;
  {
    // The block ends the watchdog before ThrowIfTimedOut reads the interrupt flag.
    Watchdog watchdog(*engine_, timeout_);
    result = engine_->evaluate(QString::fromStdString(code), QString(), 1, &exceptionTrace);
  }
  ThrowIfTimedOut();
  // A non-empty exceptionTrace marks an uncaught exception even when the result is not an Error
  // object.
  if (result.isError() || !exceptionTrace.isEmpty()) throw Error(result.toString().toStdString());
}

void QJSEngineScriptControl::Run(const std::string& procedure) {
  CheckIdentifier(procedure);
  QJSValue function = engine_->globalObject().property(QString::fromStdString(procedure));
  if (!function.isCallable()) throw Error("ReferenceError: " + procedure + " is not defined");
  // A call answers a thrown value like a returned one; this tells them apart.
  QJSValue trampoline = engine_->evaluate(QStringLiteral(
      "(function (f) { try { f(); return null; } catch (e) { return {thrown: String(e)}; } })"));
  QJSValue result;
  {
    Watchdog watchdog(*engine_, timeout_);
    result = trampoline.call({function});
  }
  ThrowIfTimedOut();
  if (result.isError()) throw Error(result.toString().toStdString());
  // An object result can only come from the wrapper's catch branch; its "thrown" field holds the
  // thrown value as text.
  if (result.isObject())
    throw Error(result.property(QStringLiteral("thrown")).toString().toStdString());
}

void QJSEngineScriptControl::ThrowIfTimedOut() {
  if (!engine_->isInterrupted()) return;
  // Without this reset, the interrupt would stay set and stop every later evaluation in this
  // engine.
  engine_->setInterrupted(false);
  throw Error(TimeoutMessage(timeout_));
}

}  // namespace korvane::script
