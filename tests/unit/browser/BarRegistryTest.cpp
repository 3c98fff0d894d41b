/*
 * Tests for FindRegisteredBars, each run inside a TempEnvironment whose hive files start empty.
 * The helpers write what a bar needs: a band class with an InProcServer32 module, optionally
 * marked with the horizontal bar category, and a button under the extensions key that names its
 * text, handler class and band class. Found flattens each result to "text|band|module" so that one
 * matcher can compare whole lists. The tests cover which buttons are offered, which hive wins for
 * the same button, and that a hive file others can write is skipped and reported.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "browser/BarRegistry.h"
#include "platform/registry/Registry.h"
#include "support/TempEnvironment.h"

namespace korvane::browser {
namespace {

using registry::Hive;

constexpr const char* kBand = "{A7EC4FB0-0F23-11D4-AC02-00104BF92213}";
constexpr const char* kButton = "{F6130222-0FF7-11D4-AC04-00104BF92213}";

// Creates the key when absent and writes one string value; an ASSERT failing here ends only this
// helper, and the calling test goes on.
void Set(Hive hive, const std::string& path, const char* name, const std::string& value) {
  registry::Key key;
  ASSERT_EQ(registry::CreateKey(hive, path, key), registry::Status::Ok);
  ASSERT_EQ(key.SetString(name, value), registry::Status::Ok);
}

// A band counts as horizontal by the mere presence of its category key, which holds no values.
void RegisterBand(const std::string& clsid, const std::string& module, bool horizontal = true) {
  Set(Hive::ClassesRoot, "CLSID\\" + clsid + "\\InProcServer32", "", module);
  if (horizontal) {
    registry::Key category;
    registry::CreateKey(Hive::ClassesRoot,
                        "CLSID\\" + clsid + "\\Implemented Categories\\" + kHorizontalBarCategory,
                        category);
  }
}

// The handler defaults to kExplorerBarHandler; passing any other class makes the button a
// different kind.
void AddButton(Hive hive, const std::string& button, const std::string& text,
               const std::string& band, const std::string& handler = kExplorerBarHandler) {
  const std::string key = std::string(kExtensionsKey) + "\\" + button;
  Set(hive, key, "ButtonText", text);
  Set(hive, key, "CLSID", handler);
  Set(hive, key, "BandCLSID", band);
}

std::vector<std::string> Found() {
  std::vector<std::string> found;
  for (const RegisteredBar& bar : FindRegisteredBars())
    found.push_back(bar.buttonText + "|" + bar.bandClsid + "|" + bar.modulePath);
  return found;
}

TEST(BarRegistry, TheMachinesButtonOpensTheRegisteredBand) {
  test::TempEnvironment env;
  RegisterBand(kBand, "/opt/korvane/lib/libkorvane_band.so");
  AddButton(Hive::LocalMachine, kButton, "IE Korvane", kBand);
  EXPECT_THAT(Found(), ::testing::ElementsAre(std::string("IE Korvane|") + kBand +
                                              "|/opt/korvane/lib/libkorvane_band.so"));
}

TEST(BarRegistry, TheUsersEntryWinsForTheSameButton) {
  test::TempEnvironment env;
  RegisterBand(kBand, "/m.so");
  AddButton(Hive::LocalMachine, kButton, "Machine", kBand);
  // The user's button identifier is in lower case yet replaces the machine's entry, so button
  // identifiers match regardless of case.
  AddButton(Hive::CurrentUser, "{f6130222-0ff7-11d4-ac04-00104bf92213}", "User", kBand);
  EXPECT_THAT(Found(), ::testing::ElementsAre(std::string("User|") + kBand + "|/m.so"));
}

// Buttons of other kinds, and bands that are no horizontal bar or name no
// module, are not offered.
TEST(BarRegistry, OnlyHorizontalBarsWithAModuleAreOffered) {
  test::TempEnvironment env;
  // Traced: the first band lacks the category, the script button names another handler, and the
  // "no module" button points at a band never registered; only "good" remains.
  RegisterBand("{00000000-0000-0000-0000-000000000001}", "/vertical.so", false);
  RegisterBand("{00000000-0000-0000-0000-000000000002}", "/ok.so");
  AddButton(Hive::LocalMachine, "{10000000-0000-0000-0000-000000000001}", "vertical",
            "{00000000-0000-0000-0000-000000000001}");
  AddButton(Hive::LocalMachine, "{10000000-0000-0000-0000-000000000002}", "script button",
            "{00000000-0000-0000-0000-000000000002}", "{1FBA04EE-3024-11D2-8F1F-0000F87ABD16}");
  AddButton(Hive::LocalMachine, "{10000000-0000-0000-0000-000000000003}", "no module",
            "{00000000-0000-0000-0000-000000000003}");
  AddButton(Hive::LocalMachine, "{10000000-0000-0000-0000-000000000004}", "good",
            "{00000000-0000-0000-0000-000000000002}");
  EXPECT_THAT(Found(),
              ::testing::ElementsAre("good|{00000000-0000-0000-0000-000000000002}|/ok.so"));
}

TEST(BarRegistry, NothingRegisteredOffersNothing) {
  test::TempEnvironment env;
  EXPECT_TRUE(FindRegisteredBars().empty());
}

// A hive others may change could name any module to run: the browser reads
// none of it and says why; the other hives still count.
TEST(BarRegistry, AHiveOthersMayChangeIsNotRead) {
  test::TempEnvironment env;
  RegisterBand(kBand, "/m.so");
  AddButton(Hive::LocalMachine, kButton, "Machine", kBand);
  AddButton(Hive::CurrentUser, kButton, "User", kBand);
  // Mode 0666 lets others write the user hive, so its button is ignored and one message names the
  // file and its mode; the machine's entry is still offered.
  ASSERT_EQ(::chmod(registry::HiveFilePath(Hive::CurrentUser).c_str(), 0666), 0);
  std::vector<std::string> refused;
  const std::vector<RegisteredBar> bars = FindRegisteredBars(&refused);
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0].buttonText, "Machine");
  EXPECT_THAT(refused, ::testing::ElementsAre(::testing::AllOf(
                           ::testing::HasSubstr(registry::HiveFilePath(Hive::CurrentUser)),
                           ::testing::HasSubstr("may be changed by other users (mode 0666)"))));

  // Once the classes hive is writable by others no band module can be read and nothing is offered;
  // refused then holds two messages.
  ASSERT_EQ(::chmod(registry::HiveFilePath(Hive::ClassesRoot).c_str(), 0602), 0);
  EXPECT_TRUE(FindRegisteredBars(&refused).empty());
  EXPECT_EQ(refused.size(), 2u);
}

}  // namespace
}  // namespace korvane::browser
