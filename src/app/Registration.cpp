#include "app/Registration.h"

#include <exception>
#include <string>

#include "settings/SettingsFile.h"

namespace korvane::app {
namespace {

std::string TextOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "The registration failed.";
  }
}

// Updates every factory's entries. Outside register mode a failure is
// passed over and the next factory still gets its turn; in register mode
// the first failure ends the step, and its text comes back ("" when none).
std::string UpdateAll(StartMode mode) {
  for (const auto& factory : RegisteredFactories()) {
    try {
      factory->UpdateRegistration(mode != StartMode::Unregister);
    } catch (...) {
      if (mode == StartMode::Register) return TextOf(std::current_exception());
    }
  }
  return "";
}

std::optional<int> RegisterClassObjects() {
  try {
    for (const auto& factory : RegisteredFactories()) factory->RegisterClassObject();
  } catch (...) {
    settings::ShowError(TextOf(std::current_exception()));
    return 1;
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::unique_ptr<ClassFactoryRegistration>>& RegisteredFactories() {
  static std::vector<std::unique_ptr<ClassFactoryRegistration>> factories;
  return factories;
}

std::optional<int> RunRegistrationStep(StartMode mode) {
  const std::string failure = UpdateAll(mode);
  if (!failure.empty()) {
    settings::ShowError(failure);
    return 1;
  }
  if (mode == StartMode::Register || mode == StartMode::Unregister) return 0;
  return RegisterClassObjects();
}

}  // namespace korvane::app
