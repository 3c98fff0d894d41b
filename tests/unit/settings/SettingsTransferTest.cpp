#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/Error.h"
#include "settings/KorvaneOptions.h"
#include "settings/SettingsDocument.h"
#include "settings/SettingsFile.h"
#include "settings/SiteLookup.h"
#include "support/SettingsFixture.h"

namespace korvane::settings {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

const char kSiteA[] = "<korvane><sites><site url=\"a\" host=\"a\"/></sites><options/></korvane>";
const char kSiteB[] =
    "<korvane><sites><site url=\"b\" host=\"b\"/></sites><options pwdlenght=\"20\"/></korvane>";
const char kSiteC[] = "<korvane><sites><site url=\"c\" host=\"c\"/></sites><options/></korvane>";

class SettingsTransferTest : public test::SettingsFixture {
 protected:
  void SetUp() override {
    WriteSettings(kSiteA);
    SettingsStartup();
  }
  std::string Other(const char* name) const { return env.Root() + "/" + name; }
  // Another program's save, made without our lock.
  void ForeignSave(const char* text) { shell::AtomicReplace(env.SettingsFile(), text); }
};

TEST_F(SettingsTransferTest, ExportWritesTheDocumentInMemoryPrivately) {
  FindSite("added", true, false);
  ExportSettings(Other("export.xml"));
  EXPECT_THAT(test::ReadTextFile(Other("export.xml")), HasSubstr("url=\"added\""));
  struct stat info {};
  ASSERT_EQ(::stat(Other("export.xml").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadSettings(), kSiteA);  // the settings file itself is left to OK
}

// Writing over the settings file would save around OK and Cancel, also when
// it is reached through another name.
TEST_F(SettingsTransferTest, ExportRefusesTheSettingsFileItself) {
  FindSite("added", true, false);
  fs::create_symlink(env.SettingsFile(), Other("link.xml"));
  for (const std::string& path : {env.SettingsFile(), Other("link.xml")}) {
    EXPECT_THROW(ExportSettings(path), Error) << path;
  }
  EXPECT_EQ(ReadSettings(), kSiteA);
}

TEST_F(SettingsTransferTest, ImportReplacesTheDocumentAndBindsItsOptions) {
  test::WriteTextFile(Other("import.xml"), kSiteB);
  ImportSettings(Other("import.xml"));
  EXPECT_FALSE(FindSite("a", false, false));
  EXPECT_TRUE(FindSite("b", false, false));
  EXPECT_EQ(Options->GetOption(TKorvaneOptions::kPasswordLength).ToText(), "20");
  EXPECT_EQ(ReadSettings(), kSiteA);  // nothing written yet
}

// The user chose to replace the content: an age check must not undo that,
// and the save that follows wins over another program's change.
TEST_F(SettingsTransferTest, PendingImportOutlivesAgeChecksAndIsSaved) {
  test::WriteTextFile(Other("import.xml"), kSiteB);
  ImportSettings(Other("import.xml"));
  ForeignSave(kSiteC);
  ReloadIfChanged();
  EXPECT_TRUE(FindSite("b", false, false));
  SaveSettings();
  EXPECT_THAT(ReadSettings(), HasSubstr("url=\"b\""));
  EXPECT_FALSE(ImportPending());

  ForeignSave(kSiteC);  // after the save, age checks work as before
  ReloadIfChanged();
  EXPECT_TRUE(FindSite("c", false, false));
}

TEST_F(SettingsTransferTest, LoadDiscardsAPendingImport) {
  test::WriteTextFile(Other("import.xml"), kSiteB);
  ImportSettings(Other("import.xml"));
  LoadSettings();
  EXPECT_FALSE(ImportPending());
  EXPECT_TRUE(FindSite("a", false, false));
}

// A file that is no settings document imports nothing: replacing every site
// by an empty structure would be saved by the next OK.
TEST_F(SettingsTransferTest, FileThatIsNoSettingsDocumentImportsNothing) {
  const struct {
    const char* name;
    const char* content;  // nullptr: no such file
    const char* reason;
  } cases[] = {
      {"notes.txt", "just some text", "is not a settings file"},
      {"empty.xml", "", "is not a settings file"},
      {"other.xml", "<html><body/></html>", "No /korvane/sites"},
      {"missing.xml", nullptr, "could not be read"},
  };
  for (const auto& c : cases) {
    if (c.content != nullptr) test::WriteTextFile(Other(c.name), c.content);
    try {
      ImportSettings(Other(c.name));
      ADD_FAILURE() << c.name << " was imported";
    } catch (const Error& error) {
      EXPECT_THAT(error.what(), HasSubstr(Other(c.name))) << c.name;
      EXPECT_THAT(error.what(), HasSubstr(c.reason)) << c.name;
    }
    EXPECT_TRUE(FindSite("a", false, false)) << c.name;
    EXPECT_FALSE(ImportPending()) << c.name;
  }
}

TEST_F(SettingsTransferTest, DiscardingChangesReloadsTheFile) {
  SettingsSnapshot snapshot;
  FindSite("added", true, false);
  ForeignSave(kSiteC);  // the file's newest content wins
  snapshot.DiscardChanges();
  EXPECT_FALSE(FindSite("added", false, false));
  EXPECT_TRUE(FindSite("c", false, false));
}

// With nothing to reload from, the document goes back to the snapshot
// rather than to an empty structure.
TEST_F(SettingsTransferTest, DiscardingChangesWithoutAReadableFileRestoresTheSnapshot) {
  SettingsSnapshot snapshot;
  FindSite("added", true, false);
  fs::remove(env.SettingsFile());
  fs::create_symlink("/proc/self/mem", env.SettingsFile());
  snapshot.DiscardChanges();
  EXPECT_TRUE(FindSite("a", false, false));
  EXPECT_FALSE(FindSite("added", false, false));
  EXPECT_TRUE(Options->OptionsNode);
}

// A file deleted while a dialog was open: Cancel keeps the sites of the
// snapshot in memory and writes no empty file in its place; the next save
// brings them back to disk.
TEST_F(SettingsTransferTest,
       DiscardingChangesAfterTheFileWasDeletedKeepsTheSnapshotAndWritesNothing) {
  SettingsSnapshot snapshot;
  FindSite("added", true, false);
  fs::remove(env.SettingsFile());
  snapshot.DiscardChanges();
  EXPECT_FALSE(fs::exists(env.SettingsFile()));
  EXPECT_TRUE(FindSite("a", false, false));
  EXPECT_FALSE(FindSite("added", false, false));
  EXPECT_TRUE(Options->OptionsNode);
  ReloadIfChanged();  // no file is no news: the sites stay
  EXPECT_TRUE(FindSite("a", false, false));
  EXPECT_FALSE(fs::exists(env.SettingsFile()));
  SaveSettings();
  EXPECT_THAT(ReadSettings(), HasSubstr("url=\"a\""));
}

}  // namespace
}  // namespace korvane::settings
