/*
 * Checks the options object that SettingsStartup binds to the loaded document. Each option lives
 * as an attribute of the options element and is addressed by an index constant of TKorvaneOptions.
 * Reads go through GetOption, which reports defaults when no attribute is set and picks up a file
 * another process replaced. Writes go through SetOption and reach disk only with SaveSettings.
 */
#include <gtest/gtest.h>

#include "platform/Error.h"
#include "settings/KorvaneOptions.h"
#include "settings/SettingsFile.h"
#include "support/SettingsFixture.h"

namespace korvane::settings {
namespace {

using Opt = TKorvaneOptions;

class KorvaneOptionsTest : public test::SettingsFixture {
 protected:
  AttrValue Get(int index) { return Options->GetOption(index); }
};

TEST_F(KorvaneOptionsTest, DefaultsOfAFreshDocument) {
  SettingsStartup();
  // Indexes 2, 10, 13 and -1 have no option and read as none, the same as AttrValue().
  struct Case {
    int index;
    AttrValue value;
  } cases[] = {
      {Opt::kAutoload, AttrValue::Truth(true)},
      {Opt::kSaveSSL, AttrValue::Truth(true)},
      {Opt::kBarHeight, AttrValue::Number(26)},
      {Opt::kHeaders, AttrValue::Truth(false)},
      {Opt::kAutoloadCommon, AttrValue::Truth(false)},
      {Opt::kAutosave, AttrValue::Truth(false)},
      {Opt::kPasswordLength, AttrValue::Number(10)},
      {Opt::kPasswordCopy, AttrValue::Truth(true)},
      {Opt::kShowFirst, AttrValue::Truth(true)},
      {Opt::kUpdateExisting, AttrValue::Truth(false)},
      {2, AttrValue()},
      {10, AttrValue()},
      {13, AttrValue()},
      {-1, AttrValue()},
  };
  for (const Case& c : cases) EXPECT_EQ(Get(c.index), c.value) << "index " << c.index;
}

TEST_F(KorvaneOptionsTest, SetOptionWritesTheAttributeAndASaveKeepsIt) {
  SettingsStartup();
  Options->SetOption(Opt::kPasswordLength, AttrValue::Number(12));
  Options->SetOption(Opt::kAutoloadCommon, AttrValue::Truth(true));
  EXPECT_EQ(Get(Opt::kPasswordLength).ToNumber(), 12);
  SaveSettings();
  // Attributes appear in the order they were set. The password length is stored under pwdlenght,
  // and the truth is stored as -1.
  EXPECT_EQ(ReadSettings(),
            "<korvane><sites/><options pwdlenght=\"12\" autoloadcommon=\"-1\"/></korvane>");
  // After the save the value is read from the attribute, and it compares equal to its text form.
  EXPECT_EQ(Get(Opt::kPasswordLength), AttrValue::Text("12"));
  EXPECT_TRUE(Get(Opt::kAutoloadCommon).ToTruth());
}

TEST_F(KorvaneOptionsTest, BarHeightIsWrittenButAlwaysReadsTwentySix) {
  SettingsStartup();
  Options->SetOption(Opt::kBarHeight, AttrValue::Number(40));
  EXPECT_STREQ(Options->OptionsNode.attribute("BarH").value(), "40");
  // SetOption stores the value in BarH, but GetOption does not read it back for this index.
  EXPECT_EQ(Get(Opt::kBarHeight), AttrValue::Number(26));
}

TEST_F(KorvaneOptionsTest, IndexesWithoutKeyIgnoreWrites) {
  SettingsStartup();
  // Index 1, the gaps 2, 10 and 13, and 99 have no attribute name, so none of these writes adds an
  // attribute.
  for (int index : {1, 2, 10, 13, 99}) Options->SetOption(index, AttrValue::Text("x"));
  EXPECT_EQ(Options->OptionsNode.first_attribute(), pugi::xml_attribute());
}

// Without an installation folder there is no bar page, never one at the root.
TEST_F(KorvaneOptionsTest, BarPageLiesBelowTheInstallationFolder) {
  for (const char* folder : {"", "/opt/korvane", "/opt/korvane/"}) {
    // The empty folder means no folder is registered. A trailing separator does not give a doubled
    // one in the page path.
    if (*folder != '\0') RegisterInstallDir(folder);
    SettingsStartup();
    std::string expected = *folder == '\0' ? "" : "/opt/korvane/HTML/dororeraz.html";
    EXPECT_EQ(Get(Opt::kBarPage), AttrValue::Text(expected)) << folder;
    // Shutdown lets the next round start afresh with a different registry value.
    SettingsShutdown();
  }
}

TEST_F(KorvaneOptionsTest, ReadsTheFileAnotherProcessSaved) {
  SettingsStartup();
  EXPECT_EQ(Get(Opt::kPasswordLength), AttrValue::Number(10));
  // The file is replaced the way another process's save replaces it. GetOption then reads the new
  // content without an explicit reload.
  shell::AtomicReplace(env.SettingsFile(),
                       "<korvane><sites/><options pwdlenght=\"16\" pwdcopy=\"0\"/></korvane>");
  EXPECT_EQ(Get(Opt::kPasswordLength).ToNumber(), 16);
  EXPECT_FALSE(Get(Opt::kPasswordCopy).ToTruth());
}

TEST_F(KorvaneOptionsTest, HandEditedValuesThatCannotBeConvertedFailTheCaller) {
  // The file is written before start-up. The load succeeds, and only the conversions throw.
  WriteSettings("<korvane><sites/><options pwdlenght=\"ten\" pwdcopy=\"maybe\"/></korvane>");
  SettingsStartup();
  EXPECT_THROW(Get(Opt::kPasswordLength).ToNumber(), Error);
  EXPECT_THROW(Get(Opt::kPasswordCopy).ToTruth(), Error);
}

}  // namespace
}  // namespace korvane::settings
