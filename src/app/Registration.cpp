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

// Updates every factory's entries and answers the first failure's text
// (nullopt when none failed). In register mode the first failure ends the
// step; otherwise every factory still gets its turn.
std::optional<std::string> UpdateAll(StartMode mode) {
  std::optional<std::string> failure;
  for (const auto& factory : RegisteredFactories()) {
    try {
      factory->UpdateRegistration(mode != StartMode::Unregister);
    } catch (...) {
      if (!failure) failure = TextOf(std::current_exception());
      if (mode == StartMode::Register) break;
    }
  }
  return failure;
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
  const std::optional<std::string> failure = UpdateAll(mode);
  if (mode == StartMode::Register) {
    if (!failure) return 0;
    settings::ShowError(*failure);
    return 1;
  }
  // Removal shows nothing, but a key left behind ends the program with 1.
  if (mode == StartMode::Unregister) return failure ? 1 : 0;
  return RegisterClassObjects();
}

}  // namespace korvane::app
