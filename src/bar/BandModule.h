#pragma once

#include <functional>

#include "platform/com/IUnknown.h"

namespace korvane::bar {

// The band module's process-wide state: its live band objects and server
// locks, and the steps it runs once per process. The first band object made
// through the class factory runs the start-up step (in the module, the
// settings store's start-up: every band object of the process then shares
// that one store); Unload runs the exit step, never a static destructor.
// Used on the user-interface thread only.
class BandModule {
 public:
  struct Steps {
    std::function<void()> startup;
    std::function<void()> exit;
  };
  // The module installs its steps when loaded; a program that carries the
  // band classes itself (the editor) installs none.
  static void SetSteps(Steps steps);

  // Runs the start-up step unless it already ran. Throws what it throws.
  static void EnsureStarted();
  static bool Started();

  static void ObjectCreated() noexcept;
  static void ObjectDestroyed() noexcept;
  static void Lock(bool lock) noexcept;
  // Band objects alive plus locks held.
  static long InUse() noexcept;

  // The entry points' answers (ModuleEntry.h).
  static com::HRESULT GetClassObject(com::REFCLSID clsid, com::REFIID iid, void** out) noexcept;
  static com::HRESULT CanUnloadNow() noexcept;
  static com::HRESULT Unload() noexcept;
};

}  // namespace korvane::bar
