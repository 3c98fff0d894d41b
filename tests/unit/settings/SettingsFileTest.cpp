/*
 * Runs the settings file through start-up, save, reload and shutdown, using the fixture's folders,
 * registry and scripted dialogs. SettingsStartup looks up the folder and the install directory,
 * then loads the file or creates the default one. It also sets aside files that are no settings
 * document and binds Options to the loaded document. SaveSettings refuses to write over a file
 * another program changed since the load, while ReloadIfChanged and GetOption read such a change
 * in; none of them treats the process's own save as a change. Each test then checks the process
 * state, the file on disk and the boxes shown.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <filesystem>
#include <fstream>

#include "platform/Error.h"
#include "platform/registry/Registry.h"
#include "platform/shell/FileLock.h"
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
  // FolderOf ends in a separator, so file names are appended to it directly.
  std::string Folder() const { return shell::FolderOf(env.SettingsFile()); }
  static mode_t Mode(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    // Only the permission bits are kept. If stat fails, the zeroed struct makes this 0.
    return info.st_mode & 0777;
  }
};

TEST_F(SettingsFileTest, FirstRunCreatesFolderAndDefaultFileSilentlyAndPrivately) {
  ASSERT_FALSE(fs::exists(Folder()));
  SettingsStartup();
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(SettingsPath, env.SettingsFile());
  // Start-up writes the default structure at once and shows no box. File and folder get owner-only
  // access.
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
  // A good file is loaded as it is and is not rewritten.
  EXPECT_EQ(ReadSettings(), text);
  EXPECT_THAT(Boxes(), IsEmpty());
}

// Every file that is no settings document is moved aside, never lost, and
// the user is told where it went and why it could not be used.
TEST_F(SettingsFileTest, UnreadableFilesAreSetAsideAndReplaced) {
  const struct {
    const char* text;
    const char* reason;
  } unreadable[] = {
      {"", "No document element found at byte 0"},
      {"<korvane><sites>", "Start-end tags mismatch at byte 15"},
      {"<other><sites/></other>", "No /korvane/sites element"},
      {"<korvane><options/></korvane>", "No /korvane/sites element"},
      {"\xff\xfe garbage", "No document element found at byte 15"},
  };
  // Each case starts with no folder and no shown boxes, so the first backup name is always
  // iek1.tmp.
  for (const auto& [text, reason] : unreadable) {
    SCOPED_TRACE(text);
    fs::remove_all(Folder());
    dialogs.ClearShown();
    WriteSettings(text);
    SettingsStartup();
    const std::string backup = Folder() + "iek1.tmp";
    // Two boxes appear in this order: first the parse or structure error in parentheses, then
    // where the original went.
    EXPECT_THAT(Boxes(),
                ElementsAre("Error: Settings file " + env.SettingsFile() +
                                " corrupted. Using standard structure instead.\n(" + reason + ".)",
                            "IE Korvane: Original files saved as " + backup));
    // The backup keeps the original bytes, invalid ones included, and a default file takes the
    // original's place.
    EXPECT_EQ(test::ReadTextFile(backup), text);
    EXPECT_EQ(ReadSettings(), kDefaultStructure);
    SettingsShutdown();
  }
}

TEST_F(SettingsFileTest, TakenBackupNamesAreSkipped) {
  // Backup names count up from 1 and skip names in use. With iek1 and iek2 taken, the broken file
  // goes to iek3.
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
  // Takes every name TempFileName gives for n from 1 to 0xFFFF, which leaves the broken file no
  // name to be moved to.
  for (unsigned n = 1; n <= 0xFFFF; ++n) {
    std::ofstream(shell::TempFileName(Folder(), "iek", n)).put('x');
  }
  WriteSettings("<broken");
  SettingsStartup();
  // One box reports the corrupt file, and one says it could not be moved.
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_THAT(Boxes().back(), ::testing::HasSubstr("could not be moved aside"));
  EXPECT_EQ(ReadSettings(), "<broken");
  EXPECT_TRUE(SitesNode(*SettingsDoc));  // works on the default structure in memory
  EXPECT_TRUE(Options->OptionsNode);
  // A change in memory does not make saving possible. The save throws and the broken file stays on
  // disk.
  FindSite("new", true, false);
  EXPECT_THROW(SaveSettings(), Error);
  EXPECT_EQ(ReadSettings(), "<broken");
}

TEST_F(SettingsFileTest, MissingOptionsElementIsAddedInMemoryAndSavedLater) {
  WriteSettings("<korvane><sites/></korvane>");
  // A file with sites but no options element is not corrupt: no box is shown, and the element is
  // added in memory only.
  SettingsStartup();
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_TRUE(OptionsNode(*SettingsDoc));
  EXPECT_EQ(ReadSettings(), "<korvane><sites/></korvane>");
  SaveSettings();
  EXPECT_EQ(ReadSettings(), "<korvane><sites/><options/></korvane>");
}

TEST_F(SettingsFileTest, InstallFolderComesFromTheRegistryWhenPresent) {
  SettingsStartup();
  // Without the registry value InstallDir is empty, and the settings path does not depend on it.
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
  // A DWORD where text is expected is ignored. InstallDir stays empty and start-up goes on with
  // the default file.
  ASSERT_EQ(key.SetDword(kInstallValue, 5), registry::Status::Ok);
  SettingsStartup();
  EXPECT_EQ(InstallDir, "");
  EXPECT_EQ(ReadSettings(), kDefaultStructure);
  EXPECT_TRUE(Options->OptionsNode);
}

TEST_F(SettingsFileTest, ReadOnlyMachineHiveDoesNotMoveTheSettings) {
  RegisterInstallDir("/opt/korvane");
  ::chmod((env.RegistryRoot() + "/HKEY_LOCAL_MACHINE.reg").c_str(), 0400);
  // With the machine hive file read-only, start-up still reads the install folder from it, and the
  // settings path stays the same.
  SettingsStartup();
  EXPECT_EQ(InstallDir, "/opt/korvane");
  EXPECT_EQ(SettingsPath, env.SettingsFile());
}

TEST_F(SettingsFileTest, FailedSaveReportsAndLeavesTheOldFile) {
  SettingsStartup();
  // The site is added in memory only, so a failed save must leave the default text on disk.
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
  // With a folder at the settings path, start-up keeps a document in memory, saves throw, and the
  // folder is not removed.
  fs::create_directories(env.SettingsFile());
  SettingsStartup();  // the failed first save is not shown at start-up
  EXPECT_TRUE(SitesNode(*SettingsDoc));
  EXPECT_THROW(SaveSettings(), Error);
  EXPECT_TRUE(fs::is_directory(env.SettingsFile()));
}

// A reload after our own save would throw away what was changed in memory
// since, and free every node a caller holds.
TEST_F(SettingsFileTest, OwnSaveIsNoChangeToReload) {
  SettingsStartup();
  SaveSettings();
  // The node is taken after the save, and a reload would free it.
  const pugi::xml_node site = FindSite("added after the save", true, false);
  // GetOption checks the file's age, and the process's own last save must not count as a change.
  Options->GetOption(TKorvaneOptions::kAutoload);
  // The same node handle comes back, so the document was not reloaded.
  EXPECT_EQ(FindSite("added after the save", false, false), site);
}

// Another process's save is seen even within the same clock tick and size.
TEST_F(SettingsFileTest, AgeCheckSeesAnotherProcessesSaveWithTheSameTimeAndSize) {
  WriteSettings("<korvane><sites><site url=\"a\"/></sites><options/></korvane>");
  SettingsStartup();
  struct stat before {};
  ::stat(env.SettingsFile().c_str(), &before);
  shell::AtomicReplace(env.SettingsFile(),
                       "<korvane><sites><site url=\"b\"/></sites><options/></korvane>");
  // The old times are put back, and the new file differs only in a against b. So neither size nor
  // times show the change, yet ReloadIfChanged must still see it.
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ::utimensat(AT_FDCWD, env.SettingsFile().c_str(), times, 0);
  ReloadIfChanged();
  EXPECT_TRUE(FindSite("b", false, false));
  EXPECT_FALSE(FindSite("a", false, false));
}

TEST_F(SettingsFileTest, WithoutApplicationDataFolderEverythingStaysInMemory) {
  ::unsetenv("XDG_CONFIG_HOME");
  // With neither XDG_CONFIG_HOME nor HOME set, there is no folder for the settings.
  const char* home = std::getenv("HOME");
  std::string oldHome = home ? home : "";
  ::unsetenv("HOME");
  SettingsStartup();
  // HOME is restored right after start-up so that the rest of the process sees it again.
  if (!oldHome.empty()) ::setenv("HOME", oldHome.c_str(), 1);
  EXPECT_EQ(SettingsPath, "");
  EXPECT_TRUE(SitesNode(*SettingsDoc));
  // With no path, save and reload do nothing and throw nothing.
  EXPECT_NO_THROW(SaveSettings());
  EXPECT_NO_THROW(ReloadIfChanged());
}

TEST_F(SettingsFileTest, ShutdownClearsTheProcessState) {
  RegisterInstallDir("/opt/k");
  SettingsStartup();
  SettingsShutdown();
  // Shutdown resets all four pieces of process state, including the install folder that was
  // registered.
  EXPECT_EQ(SettingsDoc, nullptr);
  EXPECT_EQ(Options, nullptr);
  EXPECT_EQ(SettingsPath, "");
  EXPECT_EQ(InstallDir, "");
}

// A regular file that opens and then fails every read with an I/O error,
// even for root.
constexpr const char* kUnreadableFile = "/proc/self/mem";

// Puts a link to a file in place of the settings file, atomically.
void ReplaceWithLinkTo(const std::string& settingsFile, const char* target) {
  // The link is first given a name of its own, because create_symlink fails on a path that exists.
  // rename then swaps it in, so the settings file never goes missing in between.
  const std::string link = settingsFile + ".link";
  fs::create_symlink(target, link);
  fs::rename(link, settingsFile);
}

// These two documents have the same layout and differ only in their site.
const char kSiteA[] = "<korvane><sites><site url=\"a\" host=\"a\"/></sites><options/></korvane>";
const char kSiteB[] = "<korvane><sites><site url=\"b\" host=\"b\"/></sites><options/></korvane>";

// A file that cannot be read is not a corrupt file: it is never moved or
// overwritten, the document in memory stays, and saves wait for a good load.
TEST_F(SettingsFileTest, FileThatCannotBeReadIsKeptAndNothingIsSaved) {
  WriteSettings(kSiteA);
  SettingsStartup();
  ReplaceWithLinkTo(env.SettingsFile(), kUnreadableFile);
  ReloadIfChanged();
  ASSERT_EQ(Boxes().size(), 1u);
  // One box reports the read failure and gives the system's error text.
  EXPECT_THAT(Boxes()[0], ::testing::HasSubstr("could not be read"));
  EXPECT_THAT(Boxes()[0], ::testing::HasSubstr("Input/output error"));
  EXPECT_TRUE(FindSite("a", false, false));  // memory as it was
  // Saving is refused while the last load failed, so the unreadable file is not replaced.
  EXPECT_THROW(SaveSettings(), Error);
  EXPECT_EQ(fs::read_symlink(env.SettingsFile()), kUnreadableFile);
  EXPECT_FALSE(fs::exists(Folder() + "iek1.tmp"));

  // This removes the link itself, not the file it points to.
  fs::remove(env.SettingsFile());
  WriteSettings(kSiteB);
  ReloadIfChanged();  // readable again
  EXPECT_TRUE(FindSite("b", false, false));
  EXPECT_NO_THROW(SaveSettings());
}

TEST_F(SettingsFileTest, FileThatCannotBeReadAtStartUpLeavesTheDefaultInMemoryOnly) {
  fs::create_directories(Folder());
  ReplaceWithLinkTo(env.SettingsFile(), kUnreadableFile);
  // Start-up cannot read the file, so the default structure lives in memory only.
  SettingsStartup();
  EXPECT_TRUE(SitesNode(*SettingsDoc));
  EXPECT_TRUE(Options->OptionsNode);
  FindSite("new", true, false);
  // Saving stays refused because no load has succeeded.
  EXPECT_THROW(SaveSettings(), Error);
  EXPECT_EQ(fs::read_symlink(env.SettingsFile()), kUnreadableFile);
  EXPECT_FALSE(fs::exists(Folder() + "iek1.tmp"));
}

// A writer that did not take the lock: its file is not overwritten silently.
TEST_F(SettingsFileTest, SaveRefusesWhenAnotherProgramChangedTheFileSinceTheLoad) {
  WriteSettings(kSiteA);
  SettingsStartup();
  FindSite("mine", true, false);
  // The file is replaced without the lock, after the load.
  shell::AtomicReplace(env.SettingsFile(), kSiteB);
  try {
    SaveSettings();
    FAIL() << "the other program's file was overwritten";
  } catch (const Error& error) {
    EXPECT_THAT(error.what(), ::testing::HasSubstr("changed by another program"));
  }
  EXPECT_EQ(ReadSettings(), kSiteB);
}

// Boxes wait until the lock is let go: another process must never wait for
// the user of this one.
TEST_F(SettingsFileTest, NoBoxIsShownWhileTheLockIsHeld) {
  struct LockWatchingDialogs : ui::ScriptedDialogs {
    std::vector<bool> lockHeld;
    void Message(const std::string& caption, const std::string& text, ui::Icon icon) override {
      // Records, at each message, whether this process holds the settings lock.
      lockHeld.push_back(shell::FileLock::HeldByThisProcess(LockPathOf(SettingsPath)));
      ScriptedDialogs::Message(caption, text, icon);
    }
  } watching;
  ui::InstallDialogs(&watching);
  WriteSettings("<broken");
  SettingsStartup();
  // Both boxes, the one for the corrupt file and the one for the backup, came after the lock was
  // let go.
  EXPECT_THAT(watching.lockHeld, ElementsAre(false, false));
  ui::InstallDialogs(&dialogs);
}

TEST_F(SettingsFileTest, SymbolicLinkIsSavedThroughAndKept) {
  const std::string target = env.Root() + "/elsewhere/sites.xml";
  test::WriteTextFile(target, kSiteA);
  fs::create_directories(Folder());
  // The settings file is a link to a file elsewhere.
  fs::create_symlink(target, env.SettingsFile());
  SettingsStartup();
  FindSite("added", true, false);
  SaveSettings();
  // The save writes into the target and keeps the link, instead of putting a regular file in its
  // place.
  EXPECT_TRUE(fs::is_symlink(env.SettingsFile()));
  EXPECT_THAT(test::ReadTextFile(target), ::testing::HasSubstr("added"));
  EXPECT_TRUE(FindSite("added", false, false));
  Options->GetOption(TKorvaneOptions::kAutoload);  // our own save: no reload
  EXPECT_TRUE(FindSite("added", false, false));
}

// A process killed during a save leaves its temp file, a whole copy with the
// passwords in it; the next start and the next save remove such files.
TEST_F(SettingsFileTest, StaleTempFilesAreRemovedAtStartUpAndBeforeEachSave) {
  WriteSettings(kSiteA);
  // Stale temp files are named after the settings file, followed by .saving- and a suffix.
  const std::string stale[] = {env.SettingsFile() + ".saving-a1B2c3",
                               env.SettingsFile() + ".saving-ZZZZZZ"};
  const std::string kept[] = {env.SettingsFile() + ".lock", env.SettingsFile() + ".backup",
                              Folder() + "iek1.tmp", Folder() + "other.xml.saving-a1B2c3"};
  for (const std::string& path : stale) test::WriteTextFile(path, kSiteA);
  for (const std::string& path : kept) test::WriteTextFile(path, "keep");
  SettingsStartup();
  for (const std::string& path : stale) EXPECT_FALSE(fs::exists(path)) << path;
  for (const std::string& path : kept) EXPECT_TRUE(fs::exists(path)) << path;

  // A stale file that shows up later is removed by the next save.
  test::WriteTextFile(stale[0], kSiteA);
  SaveSettings();
  EXPECT_FALSE(fs::exists(stale[0]));
}

TEST(WithBackslash, AppendsOneSeparator) {
  // An empty path gets a single separator, and a separator is added only when it is missing.
  EXPECT_EQ(WithBackslash(""), "/");
  EXPECT_EQ(WithBackslash("/opt/k"), "/opt/k/");
  EXPECT_EQ(WithBackslash("/opt/k/"), "/opt/k/");
}

}  // namespace
}  // namespace korvane::settings
