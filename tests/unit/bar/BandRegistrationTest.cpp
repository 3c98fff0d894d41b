/*
 * Tests UpdateBandRegistration, which writes or removes the band's registry entries in three
 * hives, against a registry kept in files inside a temporary environment. kEntries lists each
 * value expected after registering: its hive, key and name, plus either text or a DWORD.
 * ExpectEntries checks, per hive, that all of them are present with the right type or that none of
 * their keys exists. Tests cover overwriting stale values, a hive the user cannot write, a missing
 * module path, removing only the band's own keys, and unregistering that leaves a key behind.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bar/BandRegistration.h"
#include "platform/Error.h"
#include "platform/registry/Registry.h"
#include "support/TempEnvironment.h"

namespace korvane::bar {
namespace {

using registry::Hive;
using registry::Status;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

// Paths derived from the band's class id: the class key under CLSID, the explorer bar key and the
// button key; the bar and button paths are used under both LocalMachine and CurrentUser.
const std::string kClass = std::string("CLSID\\") + kBandClsid;
const std::string kMachineBar = std::string(kExplorerBarsKey) + kBandClsid;
const std::string kButton = std::string(kExtensionsKey) + kBandButton;

// A program path with a blank, written as it is.
const BandServers kServers = {"/opt/IE Korvane/bin/korvane",
                              "/opt/IE Korvane/lib/korvane/libkorvane_band.so"};

// One expected value. An empty name is the key's default value; a set number means REG_DWORD,
// otherwise the value is the REG_SZ text.
struct Value {
  Hive hive;
  std::string key;
  std::string name;
  std::string text;                                    // for a REG_SZ value
  std::optional<std::uint32_t> number = std::nullopt;  // for a REG_DWORD value
};

// The bar entry is mirrored between hives: LocalMachine holds name Bar with text DORoreraz,
// CurrentUser holds name DORoreraz with text Bar. BarSize is the DWORD 28 in both.
const std::vector<Value> kEntries = {
    {Hive::ClassesRoot, kClass, "", "IE Korvane"},
    {Hive::ClassesRoot, kClass + "\\LocalServer32", "", kServers.executable},
    {Hive::ClassesRoot, kClass + "\\ProgID", "", "korvane.ZozoDevorudaDid"},
    {Hive::ClassesRoot, "korvane.ZozoDevorudaDid", "", "Zozo Devoruda Did"},
    {Hive::ClassesRoot, "korvane.ZozoDevorudaDid\\Clsid", "", kBandClsid},
    {Hive::ClassesRoot, kClass + "\\InProcServer32", "", kServers.module},
    {Hive::ClassesRoot, kClass + "\\InProcServer32", "ThreadingModel", "Apartment"},
    {Hive::ClassesRoot, kClass + "\\Instance", "CLSID", kBandClsid},
    {Hive::LocalMachine, kMachineBar, "Bar", "DORoreraz"},
    {Hive::LocalMachine, kMachineBar, "BarSize", "", 28},
    {Hive::LocalMachine, kButton, "Default Visible", "yes"},
    {Hive::LocalMachine, kButton, "ButtonText", "IE Korvane"},
    {Hive::LocalMachine, kButton, "CLSID", "{E0DD6CAB-2D10-11D2-8F1A-0000F87ABD16}"},
    {Hive::LocalMachine, kButton, "BandCLSID", kBandClsid},
    {Hive::CurrentUser, kMachineBar, "DORoreraz", "Bar"},
    {Hive::CurrentUser, kMachineBar, "BarSize", "", 28},
    {Hive::CurrentUser, kButton, "Default Visible", "yes"},
    {Hive::CurrentUser, kButton, "ButtonText", "IE Korvane"},
    {Hive::CurrentUser, kButton, "CLSID", "{E0DD6CAB-2D10-11D2-8F1A-0000F87ABD16}"},
    {Hive::CurrentUser, kButton, "BandCLSID", kBandClsid},
};

class BandRegistrationTest : public ::testing::Test {
 protected:
  // A key counts as existing when it opens for reading; no values are looked at.
  static bool Exists(Hive hive, const std::string& path) {
    registry::Key key;
    return registry::OpenKey(hive, path, registry::Access::Read, key) == Status::Ok;
  }
  // A key that cannot be opened gives an empty list, the same as a key with no subkeys.
  static std::vector<std::string> Subkeys(Hive hive, const std::string& path) {
    registry::Key key;
    std::vector<std::string> names;
    if (registry::OpenKey(hive, path, registry::Access::Read, key) == Status::Ok)
      key.SubkeyNames(names);
    return names;
  }
  // Being void, this helper may use ASSERT; a failure ends only the helper, and the calling test
  // goes on.
  static void Write(Hive hive, const std::string& path, const std::string& name,
                    const std::string& text) {
    registry::Key key;
    ASSERT_EQ(registry::CreateKey(hive, path, key), Status::Ok);
    ASSERT_EQ(key.SetString(name, text), Status::Ok);
  }
  // The hive's file exists and the user may not write it.
  static void MakeReadOnly(Hive hive) {
    // The dummy value makes the hive's file exist, so chmod has a file RootFolder()/HiveName.reg
    // to change.
    Write(hive, "Seed", "", "");
    const std::string file = registry::RootFolder() + "/" + registry::HiveName(hive) + ".reg";
    // 0444 leaves read permission only, for owner, group and others.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  }
  // Every entry of `hive` is there with its type, or none is.
  void ExpectEntries(Hive hive, bool present) {
    for (const Value& v : kEntries) {
      if (v.hive != hive) continue;
      SCOPED_TRACE(std::string(registry::HiveName(hive)) + "\\" + v.key + " " + v.name);
      registry::Key key;
      // Absence is checked per key, not per value: every listed key must fail to open.
      if (!present) {
        EXPECT_NE(registry::OpenKey(hive, v.key, registry::Access::Read, key), Status::Ok);
        continue;
      }
      ASSERT_EQ(registry::OpenKey(hive, v.key, registry::Access::Read, key), Status::Ok);
      std::string text;
      std::uint32_t number = 0;
      // A DWORD entry must also refuse to read as a string, so a REG_SZ "28" would not pass.
      if (v.number) {
        ASSERT_EQ(key.QueryDword(v.name, number), Status::Ok);
        EXPECT_EQ(number, *v.number);
        EXPECT_EQ(key.QueryString(v.name, text), Status::WrongType);
      } else {
        ASSERT_EQ(key.QueryString(v.name, text), Status::Ok);
        EXPECT_EQ(text, v.text);
      }
    }
  }

  // Each test gets its own temporary registry folder.
  test::TempEnvironment env;
};

TEST_F(BandRegistrationTest, RegisteringWritesEveryEntryWithItsType) {
  UpdateBandRegistration(true, kServers);
  for (Hive hive : {Hive::ClassesRoot, Hive::LocalMachine, Hive::CurrentUser})
    ExpectEntries(hive, true);
  // The class key holds exactly these, the category and the empty bag.
  EXPECT_THAT(Subkeys(Hive::ClassesRoot, kClass),
              UnorderedElementsAre("LocalServer32", "ProgID", "InProcServer32",
                                   "Implemented Categories", "Instance"));
  // The category key holds only kCommBandCategory, and Instance holds InitPropertyBag, which
  // ExpectEntries does not check.
  EXPECT_THAT(Subkeys(Hive::ClassesRoot, kClass + "\\Implemented Categories"),
              UnorderedElementsAre(kCommBandCategory));
  EXPECT_THAT(Subkeys(Hive::ClassesRoot, kClass + "\\Instance"),
              UnorderedElementsAre("InitPropertyBag"));
}

// The stale seeds must all be replaced, including type: BarSize as the string 5 where a DWORD
// belongs, an old class name, a different threading model. Registering twice shows a second pass
// succeeds over its own entries.
TEST_F(BandRegistrationTest, RegisteringAgainOverwritesWhatIsThere) {
  Write(Hive::LocalMachine, kMachineBar, "BarSize", "5");
  Write(Hive::ClassesRoot, kClass, "", "old");
  Write(Hive::ClassesRoot, kClass + "\\InProcServer32", "ThreadingModel", "Both");
  UpdateBandRegistration(true, kServers);
  UpdateBandRegistration(true, kServers);
  for (Hive hive : {Hive::ClassesRoot, Hive::LocalMachine, Hive::CurrentUser})
    ExpectEntries(hive, true);
}

// error is the exact message expected, or nullopt when registering must succeed; the three flags
// say which hives end with all their entries.
struct ReadOnlyCase {
  Hive readOnly;
  std::optional<std::string> error;
  bool classes, machine, user;
};

// The class part is required; the machine's and the user's roots are not.
TEST_F(BandRegistrationTest, ARootTheUserMayNotWrite) {
  // A read-only class root throws and leaves nothing. A read-only machine hive raises no error but
  // leaves the user hive empty too. A read-only user hive keeps classes and machine entries.
  const ReadOnlyCase cases[] = {
      {Hive::ClassesRoot, "Error creating system registry entry", false, false, false},
      {Hive::LocalMachine, std::nullopt, true, false, false},
      {Hive::CurrentUser, std::nullopt, true, true, false},
  };
  for (const ReadOnlyCase& c : cases) {
    SCOPED_TRACE(registry::HiveName(c.readOnly));
    // Each case gets its own environment, so one case's read-only hive and entries do not reach
    // the next.
    test::TempEnvironment own;
    MakeReadOnly(c.readOnly);
    try {
      UpdateBandRegistration(true, kServers);
      EXPECT_FALSE(c.error);
    } catch (const Error& error) {
      // value_or gives an unexpected throw in a success case a readable mismatch.
      EXPECT_EQ(std::string(error.what()), c.error.value_or("no error"));
    }
    ExpectEntries(Hive::ClassesRoot, c.classes);
    ExpectEntries(Hive::LocalMachine, c.machine);
    ExpectEntries(Hive::CurrentUser, c.user);
  }
}

// An empty module path throws an Error naming the module file, and the class key is never created.
TEST_F(BandRegistrationTest, WithoutItsModuleNothingIsRegistered) {
  try {
    UpdateBandRegistration(true, {kServers.executable, ""});
    ADD_FAILURE() << "registered without a module";
  } catch (const Error& error) {
    EXPECT_THAT(error.what(), HasSubstr("libkorvane_band.so"));
  }
  EXPECT_FALSE(Exists(Hive::ClassesRoot, kClass));
}

// Neighbours: other classes, bars and buttons, a key named like ours with
// more after it, a program identifier of our name that names another class.
TEST_F(BandRegistrationTest, UnregisteringRemovesOurKeysAndNoNeighbours) {
  // Each neighbour is written before registering and must still exist after unregistering,
  // including kClass + ".old", whose name begins with our key.
  const std::vector<std::pair<Hive, std::string>> neighbours = {
      {Hive::ClassesRoot, "CLSID\\{11111111-0F23-11D4-AC02-00104BF92213}\\InProcServer32"},
      {Hive::ClassesRoot, kClass + ".old"},
      {Hive::ClassesRoot, "other.ZozoDevorudaDid\\Clsid"},
      {Hive::LocalMachine,
       std::string(kExplorerBarsKey) + "{22222222-0F23-11D4-AC02-00104BF92213}"},
      {Hive::LocalMachine, std::string(kExtensionsKey) + "{33333333-0FF7-11D4-AC04-00104BF92213}"},
      {Hive::CurrentUser, std::string(kExplorerBarsKey) + "{22222222-0F23-11D4-AC02-00104BF92213}"},
      {Hive::CurrentUser, std::string(kExtensionsKey) + "{33333333-0FF7-11D4-AC04-00104BF92213}"},
  };
  for (const auto& [hive, path] : neighbours) Write(hive, path, "", "theirs");
  // A value on the parent bars key must also stay.
  Write(Hive::LocalMachine, "Software\\Microsoft\\Internet Explorer\\Explorer Bars", "Kept", "1");
  UpdateBandRegistration(true, kServers);

  UpdateBandRegistration(false, kServers);
  for (Hive hive : {Hive::ClassesRoot, Hive::LocalMachine, Hive::CurrentUser})
    ExpectEntries(hive, false);
  EXPECT_FALSE(Exists(Hive::ClassesRoot, kClass));
  EXPECT_FALSE(Exists(Hive::ClassesRoot, "korvane.ZozoDevorudaDid"));
  EXPECT_FALSE(BandKeysPresent(kServers));
  for (const auto& [hive, path] : neighbours) EXPECT_TRUE(Exists(hive, path)) << path;
  registry::Key bars;
  std::string kept;
  ASSERT_EQ(
      registry::OpenKey(Hive::LocalMachine, "Software\\Microsoft\\Internet Explorer\\Explorer Bars",
                        registry::Access::Read, bars),
      Status::Ok);
  EXPECT_EQ(bars.QueryString("Kept", kept), Status::Ok);

  // A program identifier of our name that another class took stays.
  Write(Hive::ClassesRoot, "korvane.ZozoDevorudaDid\\Clsid", "",
        "{11111111-0F23-11D4-AC02-00104BF92213}");
  // Once the program identifier's Clsid names another class, unregistering leaves that key in
  // place.
  UpdateBandRegistration(false, kServers);
  EXPECT_TRUE(Exists(Hive::ClassesRoot, "korvane.ZozoDevorudaDid\\Clsid"));
}

TEST_F(BandRegistrationTest, UnregisteringFailsWhenOneOfOurKeysStays) {
  // Unregistering with nothing registered is not an error.
  UpdateBandRegistration(false, kServers);  // nothing there: no failure
  UpdateBandRegistration(true, kServers);
  // With the user hive read-only, removal throws an Error naming HKEY_CURRENT_USER, yet the class
  // and machine keys are gone; BandKeysPresent stays true because the user's keys remain.
  MakeReadOnly(Hive::CurrentUser);
  try {
    UpdateBandRegistration(false, kServers);
    ADD_FAILURE() << "no failure reported";
  } catch (const Error& error) {
    EXPECT_THAT(error.what(), HasSubstr("HKEY_CURRENT_USER"));
  }
  EXPECT_FALSE(Exists(Hive::ClassesRoot, kClass));
  EXPECT_FALSE(Exists(Hive::LocalMachine, kMachineBar));
  EXPECT_TRUE(BandKeysPresent(kServers));
}

}  // namespace
}  // namespace korvane::bar
