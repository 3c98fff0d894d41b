/*
 * Keeps the band module's process-wide counters and its start and exit steps in one function-local
 * static State, reached only through BandModule's static methods. GetClassObject hands out a
 * TDeziBandFactory for CLSID_DeziBar only. CanUnloadNow and Unload answer from InUse, the live
 * objects plus locks held, and Unload runs the exit step only after a start.
 */
#include "bar/BandModule.h"

#include <utility>

#include "bar/TDeziBandFactory.h"
#include "bar/TDeziBar.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Guarded.h"

namespace korvane::bar {
namespace {

struct State {
  BandModule::Steps steps;
  bool started = false;
  long objects = 0;
  long locks = 0;
};

State& TheState() {
  static State state;
  return state;
}

}  // namespace

void BandModule::SetSteps(Steps steps) {
  TheState().steps = std::move(steps);
}

void BandModule::EnsureStarted() {
  State& state = TheState();
  if (state.started) return;
  if (state.steps.startup) state.steps.startup();
  // started is set only after startup returns, so a throwing step leaves it false and the next
  // call tries again.
  state.started = true;
}

bool BandModule::Started() {
  return TheState().started;
}

void BandModule::ObjectCreated() noexcept {
  ++TheState().objects;
}

void BandModule::ObjectDestroyed() noexcept {
  --TheState().objects;
}

void BandModule::Lock(bool lock) noexcept {
  State& state = TheState();
  if (lock) {
    ++state.locks;
  } else if (state.locks > 0) {
    --state.locks;
  }
}

long BandModule::InUse() noexcept {
  return TheState().objects + TheState().locks;
}

com::HRESULT BandModule::GetClassObject(com::REFCLSID clsid, com::REFIID iid, void** out) noexcept {
  if (out == nullptr) return com::E_POINTER;
  *out = nullptr;
  if (clsid != CLSID_DeziBar) return com::CLASS_E_CLASSNOTAVAILABLE;
  return com::Guarded([&] {
    auto factory = com::ComPtr<TDeziBandFactory>::Adopt(TDeziBandFactory::Create());
    return factory->QueryInterface(iid, out);
  });
}

com::HRESULT BandModule::CanUnloadNow() noexcept {
  return InUse() == 0 ? com::S_OK : com::S_FALSE;
}

com::HRESULT BandModule::Unload() noexcept {
  if (InUse() != 0) return com::S_FALSE;
  State& state = TheState();
  if (!state.started) return com::S_OK;
  // started is cleared before the exit step runs. A throwing exit is not retried by a later
  // Unload, and the next EnsureStarted runs startup again.
  state.started = false;
  return com::Guarded([&] {
    if (state.steps.exit) state.steps.exit();
    return com::S_OK;
  });
}

}  // namespace korvane::bar
