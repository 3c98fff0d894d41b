#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <filesystem>
#include <fstream>

#include "platform/Error.h"
#include "platform/registry/Registry.h"
#include "settings/KorvaneOptions.h"
#include "settings/SettingsDocument.h"
#include "settings/SettingsFile.h"
#include "settings/SiteLookup.h"
#include "support/SettingsFixture.h"

namespace korvane::settings {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

class SettingsFileTest : public test::SettingsFixture {
 protected:
  std::string Folder() const { return shell::FolderOf(env.SettingsFile()); }
  static mode_t Mode(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
  }
};

TEST_F(SettingsFileTest, FirstRunCreatesFolderAndDefaultFileSilentlyAndPrivately) {
  ASSERT_FALSE(fs::exists(Folder()));
  SettingsStartup();
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(SettingsPath, env.SettingsFile());
  EXPECT_EQ(ReadSettings(), kDefaultStructure);
  EXPECT_EQ(Mode(env.SettingsFile()), 0600u);
  EXPECT_EQ(Mode(Folder()), 0700u);
  EXPECT_TRUE(Options != nullptr && Options->OptionsNode);
}

TEST_F(SettingsFileTest, LoadsAnExistingFileAndLeavesItAlone) {
  const std::string text =
      "<korvane><sites><site url=\"a\" host=\"a\"/></sites><options/></korvane>";
  WriteSettings(text);
  SettingsStartup();
  EXPECT_TRUE(FindSite("a", false, false));
  EXPECT_EQ(ReadSettings(), text);
  EXPECT_THAT(Boxes(), IsEmpty());
}

// Every unreadable file is moved aside, never lost, and the user is told where.
TEST_F(SettingsFileTest, UnreadableFilesAreSetAsideAndReplaced) {
  const char* unreadable[] = {"", "<korvane><sites>", "<other><sites/></other>",
                              "<korvane><options/></korvane>", "\xff\xfe garbage"};
  for (const char* text : unreadable) {
    SCOPED_TRACE(text);
    fs::remove_all(Folder());
    dialogs.ClearShown();
    WriteSettings(text);
    SettingsStartup();
    const std::string backup = Folder() + "iek1.tmp";
    EXPECT_THAT(Boxes(), ElementsAre("Error: Settings file " + env.SettingsFile() +
                                         " corrupted. Using standard structure instead.",
                                     "IE Korvane: Original files saved as " + backup));
    EXPECT_EQ(test::ReadTextFile(backup), text);
    EXPECT_EQ(ReadSettings(), kDefaultStructure);
    SettingsShutdown();
  }
}

TEST_F(SettingsFileTest, TakenBackupNamesAreSkipped) {
  test::WriteTextFile(Folder() + "iek1.tmp", "earlier backup");
  test::WriteTextFile(Folder() + "iek2.tmp", "another");
  WriteSettings("<broken");
  SettingsStartup();
  EXPECT_EQ(test::ReadTextFile(Folder() + "iek1.tmp"), "earlier backup");
  EXPECT_EQ(test::ReadTextFile(Folder() + "iek3.tmp"), "<broken");
  EXPECT_EQ(Boxes().back(), "IE Korvane: Original files saved as " + Folder() + "iek3.tmp");
}

TEST_F(SettingsFileTest, FileThatCannotBeSetAsideIsNeverOverwritten) {
  fs::create_directories(Folder());
  for (unsigned n = 1; n <= 0xFFFF; ++n) {
    std::ofstream(shell::TempFileName(Folder(), "iek", n)).put('x');
  }
  WriteSettings("<broken");
  SettingsStartup();
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_THAT(Boxes().back(), ::testing::HasSubstr("could not be moved aside"));
  EXPECT_EQ(ReadSettings(), "<broken");
  EXPECT_TRUE(SitesNode(*SettingsDoc));  // works on the default structure in memory
  EXPECT_TRUE(Options->OptionsNode);
  FindSite("new", true, false);
  EXPECT_THROW(SaveSettings(), Error);
  EXPECT_EQ(ReadSettings(), "<broken");
}

TEST_F(SettingsFileTest, MissingOptionsElementIsAddedInMemoryAndSavedLater) {
  WriteSettings("<korvane><sites/></korvane>");
  SettingsStartup();
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_TRUE(OptionsNode(*SettingsDoc));
  EXPECT_EQ(ReadSettings(), "<korvane><sites/></korvane>");
  SaveSettings();
  EXPECT_EQ(ReadSettings(), "<korvane><sites/><options/></korvane>");
}

TEST_F(SettingsFileTest, InstallFolderComesFromTheRegistryWhenPresent) {
  SettingsStartup();
  EXPECT_EQ(InstallDir, "");
  EXPECT_EQ(SettingsPath, env.SettingsFile());
  SettingsShutdown();

  RegisterInstallDir("/opt/korvane");
  SettingsStartup();
  EXPECT_EQ(InstallDir, "/opt/korvane");
  EXPECT_EQ(SettingsPath, env.SettingsFile());
}

TEST_F(SettingsFileTest, ValueOfTheWrongTypeStillLoadsTheSettings) {
  registry::Key key;
  ASSERT_EQ(registry::CreateKey(registry::Hive::LocalMachine, kInstallKey, key),
            registry::Status::Ok);
  ASSERT_EQ(key.SetDword(kInstallValue, 5), registry::Status::Ok);
  SettingsStartup();
  EXPECT_EQ(InstallDir, "");
  EXPECT_EQ(ReadSettings(), kDefaultStructure);
  EXPECT_TRUE(Options->OptionsNode);
}

TEST_F(SettingsFileTest, ReadOnlyMachineHiveDoesNotMoveTheSettings) {
  RegisterInstallDir("/opt/korvane");
  ::chmod((env.RegistryRoot() + "/HKEY_LOCAL_MACHINE.reg").c_str(), 0400);
  SettingsStartup();
  EXPECT_EQ(InstallDir, "/opt/korvane");
  EXPECT_EQ(SettingsPath, env.SettingsFile());
}

TEST_F(SettingsFileTest, FailedSaveReportsAndLeavesTheOldFile) {
  SettingsStartup();
  FindSite("kept only in memory", true, false);
  ::chmod(env.SettingsFile().c_str(), 0400);
  try {
    SaveSettings();
    FAIL() << "a read-only file was written";
  } catch (const Error& error) {
    EXPECT_THAT(error.what(), ::testing::HasSubstr(env.SettingsFile()));
  }
  EXPECT_EQ(ReadSettings(), kDefaultStructure);
  EXPECT_EQ(fs::directory_iterator(Folder())->path().filename(), "sites.xml");  // no temp left
}

TEST_F(SettingsFileTest, FolderInPlaceOfTheFileMakesSavesFail) {
  fs::create_directories(env.SettingsFile());
  SettingsStartup();  // the failed first save is not shown at start-up
  EXPECT_TRUE(SitesNode(*SettingsDoc));
  EXPECT_THROW(SaveSettings(), Error);
  EXPECT_TRUE(fs::is_directory(env.SettingsFile()));
}

TEST_F(SettingsFileTest, SaveLeavesTheNextAgeCheckToReloadOnce) {
  SettingsStartup();
  SaveSettings();
  SetAttr(Options->OptionsNode, "marker", AttrValue::Text("unsaved"));
  Options->GetOption(TKorvaneOptions::kAutoload);  // reloads: the marker is gone
  EXPECT_FALSE(Options->OptionsNode.attribute("marker"));
  SetAttr(Options->OptionsNode, "marker", AttrValue::Text("unsaved"));
  Options->GetOption(TKorvaneOptions::kAutoload);  // same age: no reload
  EXPECT_TRUE(Options->OptionsNode.attribute("marker"));
}

// Another process's save is seen even within the same clock tick and size.
TEST_F(SettingsFileTest, AgeCheckSeesAnotherProcessesSaveWithTheSameTimeAndSize) {
  WriteSettings("<korvane><sites><site url=\"a\"/></sites><options/></korvane>");
  SettingsStartup();
  struct stat before {};
  ::stat(env.SettingsFile().c_str(), &before);
  shell::AtomicReplace(env.SettingsFile(),
                       "<korvane><sites><site url=\"b\"/></sites><options/></korvane>");
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ::utimensat(AT_FDCWD, env.SettingsFile().c_str(), times, 0);
  ReloadIfChanged();
  EXPECT_TRUE(FindSite("b", false, false));
  EXPECT_FALSE(FindSite("a", false, false));
}

TEST_F(SettingsFileTest, WithoutApplicationDataFolderEverythingStaysInMemory) {
  ::unsetenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  std::string oldHome = home ? home : "";
  ::unsetenv("HOME");
  SettingsStartup();
  if (!oldHome.empty()) ::setenv("HOME", oldHome.c_str(), 1);
  EXPECT_EQ(SettingsPath, "");
  EXPECT_TRUE(SitesNode(*SettingsDoc));
  EXPECT_NO_THROW(SaveSettings());
  EXPECT_NO_THROW(ReloadIfChanged());
}

TEST_F(SettingsFileTest, ShutdownClearsTheProcessState) {
  RegisterInstallDir("/opt/k");
  SettingsStartup();
  SettingsShutdown();
  EXPECT_EQ(SettingsDoc, nullptr);
  EXPECT_EQ(Options, nullptr);
  EXPECT_EQ(SettingsPath, "");
  EXPECT_EQ(InstallDir, "");
}

TEST(WithBackslash, AppendsOneSeparator) {
  EXPECT_EQ(WithBackslash(""), "/");
  EXPECT_EQ(WithBackslash("/opt/k"), "/opt/k/");
  EXPECT_EQ(WithBackslash("/opt/k/"), "/opt/k/");
}

}  // namespace
}  // namespace korvane::settings
