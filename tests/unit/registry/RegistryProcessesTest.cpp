#include <gtest/gtest.h>

#include <string>

#include "platform/registry/Registry.h"
#include "support/ChildProcess.h"
#include "support/TempEnvironment.h"

namespace korvane::registry {
namespace {

// Two processes set values of one key at once, each change a read, change
// and write of the whole hive: the hive's lock keeps every one of them.
TEST(RegistryProcesses, TwoProcessesSettingValuesAtOnceLoseNone) {
  test::TempEnvironment env;
  constexpr int kEach = 100;
  const std::string key = "Software\\Shared";
  {
    test::ChildProcess first(
        {KORVANE_SETTINGS_WORKER, "add-registry-values", key, "first", std::to_string(kEach)},
        env.Root() + "/first.log");
    test::ChildProcess second(
        {KORVANE_SETTINGS_WORKER, "add-registry-values", key, "second", std::to_string(kEach)},
        env.Root() + "/second.log");
    ASSERT_EQ(first.Wait(), 0) << first.Output();
    ASSERT_EQ(second.Wait(), 0) << second.Output();
  }
  Key shared;
  ASSERT_EQ(OpenKey(Hive::CurrentUser, key, Access::Read, shared), Status::Ok);
  int missing = 0;
  for (const char* prefix : {"first", "second"}) {
    for (int i = 0; i < kEach; ++i) {
      std::string value;
      if (shared.QueryString(prefix + std::to_string(i), value) != Status::Ok ||
          value != std::to_string(i))
        ++missing;
    }
  }
  EXPECT_EQ(missing, 0);
}

}  // namespace
}  // namespace korvane::registry
