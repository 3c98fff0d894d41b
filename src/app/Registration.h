#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/Startup.h"

// The class factories this program serves (the browser bar's, when it is
// built in), and the registration step of every start.
namespace korvane::app {

class ClassFactoryRegistration {
 public:
  virtual ~ClassFactoryRegistration() = default;
  // Writes the factory's registry entries, or removes them when
  // `registering` is false. Throws with a text for the user on failure.
  virtual void UpdateRegistration(bool registering) = 0;
  // Makes the factory's class available to others while this process runs.
  virtual void RegisterClassObject() = 0;
};

// The process's factories, added at module initialisation, in that order.
std::vector<std::unique_ptr<ClassFactoryRegistration>>& RegisteredFactories();

// Writes every factory's entries (removes them for Unregister). A failure
// to write counts only when registering was asked for: its text is shown
// and the start ends with 1. A failure to remove shows nothing, and ends
// the start with 1. Register and Unregister end here (0 when all went
// well). Otherwise every class object is registered, and nullopt lets the
// start go on; a failure there ends the start (its text shown, 1).
std::optional<int> RunRegistrationStep(StartMode mode);

}  // namespace korvane::app
