#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "settings/SettingsDocument.h"
#include "settings/SettingsFile.h"
#include "support/ChildProcess.h"
#include "support/SettingsFixture.h"

namespace korvane::settings {
namespace {

using ::testing::IsEmpty;

class SettingsProcessesTest : public test::SettingsFixture {
 protected:
  static std::set<std::string> SavedUrls() {
    std::set<std::string> urls;
    for (pugi::xml_node site : AllSites(*SettingsDoc)) urls.insert(site.attribute("url").value());
    return urls;
  }
};

// Two processes add sites to one settings file at once, each site one command
// (age check, change, save) under the settings lock: every site of both ends
// up in the file, once.
TEST_F(SettingsProcessesTest, TwoProcessesAddingSitesAtOnceLoseNone) {
  constexpr int kEach = 100;
  const std::string prefixes[] = {"https://first.example/", "https://second.example/"};
  {
    test::ChildProcess first(
        {KORVANE_SETTINGS_WORKER, "add-sites", prefixes[0], std::to_string(kEach)},
        env.Root() + "/first.log");
    test::ChildProcess second(
        {KORVANE_SETTINGS_WORKER, "add-sites", prefixes[1], std::to_string(kEach)},
        env.Root() + "/second.log");
    ASSERT_EQ(first.Wait(), 0) << first.Output();
    ASSERT_EQ(second.Wait(), 0) << second.Output();
  }
  std::set<std::string> expected;
  for (const std::string& prefix : prefixes) {
    for (int i = 0; i < kEach; ++i) expected.insert(prefix + std::to_string(i));
  }
  SettingsStartup();
  EXPECT_EQ(SavedUrls(), expected);
  EXPECT_EQ(AllSites(*SettingsDoc).size(), expected.size());
  EXPECT_THAT(Boxes(), IsEmpty());
}

}  // namespace
}  // namespace korvane::settings
