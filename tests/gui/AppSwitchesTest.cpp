/*
 * Tests the program's start-up. They cover switch parsing, the answers given without a window, the
 * registration step that runs at every start, recording the install folder in the registry, and
 * locating the bar's module. They also run the built program end to end as a child process under
 * /usr/bin/timeout. The fixtures derive from SettingsFixture, which gives each test a root folder
 * (env) and a record of shown dialogs. ProgramTest points HOME into that root, and
 * ProgramRegistrationTest sends the program's message boxes to a log file there so a test can
 * check that none appeared.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/BandServer.h"
#include "app/InstallFolder.h"
#include "app/Registration.h"
#include "app/Startup.h"
#include "bar/BandRegistration.h"
#include "platform/registry/Registry.h"
#include "settings/SettingsFile.h"
#include "support/ChildProcess.h"
#include "support/ScopedVariable.h"
#include "support/SettingsFixture.h"

namespace korvane::app {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// One parse case: the arguments, the mode expected from them, and the arguments expected back as
// unknown, in their order.
struct SwitchCase {
  std::vector<std::string> args;
  StartMode mode;
  std::vector<std::string> unknown;
};

TEST(AppSwitchesTest, SwitchesAreReadAfterSlashOrDashInAnyCase) {
  // A single '/' or '-' followed by the name, in any letter case, selects a switch. A bare
  // "regserver", a double-dash "--regserver" and a lone "/" come back as unknown. With several
  // switches, "--help" wins even when it comes first, "/embedding" after "/regserver" gives
  // Automation, and "-regserver" after "/unregserver" gives Register. "--record-install-dir" with
  // no following argument is unknown and leaves the mode Normal.
  const SwitchCase cases[] = {
      {{"/regserver"}, StartMode::Register, {}},
      {{"-UnRegServer"}, StartMode::Unregister, {}},
      {{"/automation"}, StartMode::Automation, {}},
      {{"-EMBEDDING"}, StartMode::Automation, {}},
      {{}, StartMode::Normal, {}},
      {{"/bogus"}, StartMode::Normal, {"/bogus"}},
      {{"regserver", "--regserver", "/"}, StartMode::Normal, {"regserver", "--regserver", "/"}},
      {{"--version"}, StartMode::Version, {}},
      {{"--help", "/regserver"}, StartMode::Help, {}},
      {{"/regserver", "/embedding"}, StartMode::Automation, {}},
      {{"/unregserver", "-regserver"}, StartMode::Register, {}},
      {{"--record-install-dir", "/opt/k"}, StartMode::RecordInstallDir, {}},
      {{"--record-install-dir"}, StartMode::Normal, {"--record-install-dir"}},
  };
  for (const SwitchCase& c : cases) {
    // The argument list appears in any failure message, so the failing row can be identified.
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const StartOptions options = ParseSwitches(c.args);
    EXPECT_EQ(options.mode, c.mode);
    EXPECT_THAT(options.unknown, ElementsAreArray(c.unknown));
  }
  // installDir takes the argument that follows the switch.
  EXPECT_EQ(ParseSwitches({"--record-install-dir", "/opt/k"}).installDir, "/opt/k");
}

TEST(AppSwitchesTest, HelpListsEverySwitchAndVersionIsOneLine) {
  std::ostringstream out, err;
  EXPECT_EQ(AnswerWithoutWindow(ParseSwitches({"--version"}), out, err), 0);
  EXPECT_EQ(out.str(), "IE Korvane v1.06\n");

  // This empties out so the help text is checked on its own. err is not emptied, so the later
  // check covers both calls.
  out.str("");
  EXPECT_EQ(AnswerWithoutWindow(ParseSwitches({"--help"}), out, err), 0);
  // Each registration switch must appear in both its slash and dash forms, each followed by a
  // blank.
  for (const char* name : {"REGSERVER", "UNREGSERVER", "AUTOMATION", "EMBEDDING"}) {
    EXPECT_THAT(out.str(), HasSubstr(std::string("/") + name + " ")) << name;
    EXPECT_THAT(out.str(), HasSubstr(std::string("-") + name + " ")) << name;
  }
  for (const char* name : {"--help", "--version", "--record-install-dir"})
    EXPECT_THAT(out.str(), HasSubstr(name));
  EXPECT_EQ(err.str(), "");
  // A switch that needs the normal start gets nullopt: there is no answer, and start-up goes on.
  EXPECT_EQ(AnswerWithoutWindow(ParseSwitches({"/regserver"}), out, err), std::nullopt);
}

// A factory that records what the registration step asks of it.
class RecordingFactory : public ClassFactoryRegistration {
 public:
  // The log is held by reference and must outlive the factory. Each flag makes its step throw
  // std::runtime_error after the call has been recorded.
  RecordingFactory(std::vector<std::string>& log, bool failUpdate, bool failClassObject)
      : log_(log), failUpdate_(failUpdate), failClassObject_(failClassObject) {}
  void UpdateRegistration(bool registering) override {
    log_.push_back(registering ? "register" : "unregister");
    if (failUpdate_) throw std::runtime_error("Registry is read-only");
  }
  void RegisterClassObject() override {
    log_.push_back("class object");
    if (failClassObject_) throw std::runtime_error("Class object refused");
  }

 private:
  std::vector<std::string>& log_;
  bool failUpdate_, failClassObject_;
};

class RegistrationStepTest : public test::SettingsFixture {
 protected:
  // RegisteredFactories() is a list shared beyond this fixture. Clearing it here keeps a
  // RecordingFactory, which refers to this fixture's log, from outliving the test.
  ~RegistrationStepTest() override { RegisteredFactories().clear(); }
  std::vector<std::string> log;
};

// exit is nullopt when the step lets start-up go on. calls lists the factory calls in order, and
// boxes lists the message boxes shown.
struct StepCase {
  StartMode mode;
  bool failUpdate;
  bool failClassObject;
  std::optional<int> exit;
  std::vector<std::string> calls;
  std::vector<std::string> boxes;
};

// Registration runs at every start; its failure counts only when
// registering was asked for.
TEST_F(RegistrationStepTest, UpdatesEveryFactoryAndCountsFailuresOnlyWhenRegistering) {
  // Normal and Automation starts make both calls and swallow an update failure, with no exit and
  // no box. Register and Unregister make only the update call and end with 0 or 1. A failed
  // Register shows "Error: " followed by the exception text, while a failed Unregister ends with 1
  // and shows nothing. A failed class object ends even a Normal start with 1 and a box.
  const StepCase cases[] = {
      {StartMode::Normal, false, false, std::nullopt, {"register", "class object"}, {}},
      {StartMode::Automation, true, false, std::nullopt, {"register", "class object"}, {}},
      {StartMode::Register, false, false, 0, {"register"}, {}},
      {StartMode::Register, true, false, 1, {"register"}, {"Error: Registry is read-only"}},
      {StartMode::Unregister, false, false, 0, {"unregister"}, {}},
      {StartMode::Unregister, true, false, 1, {"unregister"}, {}},
      {StartMode::Normal,
       false,
       true,
       1,
       {"register", "class object"},
       {"Error: Class object refused"}},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // Each row starts with an empty log, no shown dialogs and a single fresh factory, so no row
    // sees another's calls.
    log.clear();
    dialogs.ClearShown();
    RegisteredFactories().clear();
    RegisteredFactories().push_back(
        std::make_unique<RecordingFactory>(log, c.failUpdate, c.failClassObject));
    EXPECT_EQ(RunRegistrationStep(c.mode), c.exit);
    EXPECT_THAT(log, ElementsAreArray(c.calls));
    EXPECT_THAT(Boxes(), ElementsAreArray(c.boxes));
  }
}

class InstallFolderTest : public test::SettingsFixture {
 protected:
  // Returns an empty string when the key cannot be opened for reading. The result of QueryString
  // is not checked, so a missing value also reads as empty.
  static std::string Recorded() {
    registry::Key key;
    std::string folder;
    if (registry::OpenKey(registry::Hive::LocalMachine, settings::kInstallKey,
                          registry::Access::Read, key) == registry::Status::Ok)
      key.QueryString(settings::kInstallValue, folder);
    return folder;
  }
};

// An installed program finds its data beside bin/ and records it once; a
// value already there, whoever wrote it, stays while it holds the bar page.
TEST_F(InstallFolderTest, AnInstalledProgramRecordsItsDataFolderUnlessOneIsRecorded) {
  const std::string prefix = env.Root() + "/prefix";
  std::filesystem::create_directories(prefix + "/bin");
  // A bin folder alone is not enough. Until the bar page exists under share/korvane/HTML, no data
  // folder is found.
  EXPECT_EQ(InstalledDataFolder(prefix + "/bin"), "");
  test::WriteTextFile(prefix + "/share/korvane/HTML/dororeraz.html", "<title>IE Korvane</title>");
  EXPECT_EQ(InstalledDataFolder(prefix + "/bin"), prefix + "/share/korvane");

  std::ostringstream said;
  // The first recording is silent: nothing is written to `said`.
  RecordOwnInstallDir(prefix + "/bin", said);
  EXPECT_EQ(Recorded(), prefix + "/share/korvane");
  EXPECT_EQ(said.str(), "");
  std::string error;
  // The recorded folder still holds the bar page, so another folder is reported as Kept and is not
  // written.
  EXPECT_EQ(RecordInstallDir("/elsewhere", error), RecordResult::Kept);
  EXPECT_EQ(Recorded(), prefix + "/share/korvane");

  registry::Key key;
  ASSERT_EQ(registry::OpenKey(registry::Hive::LocalMachine, settings::kInstallKey,
                              registry::Access::Full, key),
            registry::Status::Ok);
  // The string value is replaced by a number under the same name. Even then, RecordInstallDir must
  // return Kept and leave it in place.
  ASSERT_EQ(key.DeleteValue(settings::kInstallValue), registry::Status::Ok);
  ASSERT_EQ(key.SetDword(settings::kInstallValue, 7), registry::Status::Ok);
  EXPECT_EQ(RecordInstallDir("/elsewhere", error), RecordResult::Kept);
}

// A recorded folder that no longer holds the bar page (a removed checkout)
// gives way to the installed one, which says so once.
TEST_F(InstallFolderTest, AFolderWithoutTheBarPageIsReplacedOnce) {
  const std::string prefix = env.Root() + "/prefix";
  test::WriteTextFile(prefix + "/share/korvane/HTML/dororeraz.html", "<title>IE Korvane</title>");
  std::filesystem::create_directories(prefix + "/bin");
  std::string error;
  // This records a folder that does not exist, as a removed checkout would leave behind. Nothing
  // was recorded before, so the result is Recorded.
  ASSERT_EQ(RecordInstallDir(env.Root() + "/removed-checkout", error), RecordResult::Recorded);

  std::ostringstream said;
  // The first call replaces the stale folder and says so. The second finds the new folder valid
  // and stays silent, so `said` holds exactly one line.
  RecordOwnInstallDir(prefix + "/bin", said);
  RecordOwnInstallDir(prefix + "/bin", said);
  EXPECT_EQ(Recorded(), prefix + "/share/korvane");
  EXPECT_EQ(said.str(), "korvane: The recorded installation folder " + env.Root() +
                            "/removed-checkout no longer holds HTML/dororeraz.html; recorded " +
                            prefix + "/share/korvane instead.\n");
}

// The program itself: the register switches end it without a window (a
// window would keep it running until `timeout` ends it with 124).
class ProgramTest : public test::SettingsFixture {
 protected:
  // Prepends "/usr/bin/timeout <seconds> <program>" so a run that opens a window is killed, and
  // timeout then ends with 124. The child's output goes to output.txt in the root and is kept in
  // `output` for the failure messages.
  int Run(std::vector<std::string> args, const char* seconds = "30") {
    args.insert(args.begin(), {"/usr/bin/timeout", seconds, KORVANE_PROGRAM});
    test::ChildProcess program(args, env.Root() + "/output.txt");
    const int code = program.Wait();
    output = program.Output();
    return code;
  }
  std::string output;

 private:
  // The program writes the browsers' host manifests under HOME too: the
  // test's own folder stands in for it.
  test::ScopedVariable home_{"HOME", env.Root() + "/home"};
};

TEST_F(ProgramTest, RegisterSwitchesEndTheProgramWithoutAWindow) {
  // The outer KORVANE_UI_LOG is saved here and restored by hand further down, because this setenv
  // is not scoped.
  const char* outerLog = std::getenv("KORVANE_UI_LOG");
  const std::string savedLog = outerLog ? outerLog : "";
  const std::string boxLog = env.Root() + "/boxes.log";
  ::setenv("KORVANE_UI_LOG", boxLog.c_str(), 1);
  for (const char* flag : {"/UNREGSERVER", "-rEgSeRvEr"}) {
    SCOPED_TRACE(flag);
    EXPECT_EQ(Run({flag}), 0) << output;
  }
  // An unknown switch next to a register switch still ends with 0, with a note about it in the
  // output.
  EXPECT_EQ(Run({"-RegServer", "/bogus"}), 0) << output;
  EXPECT_THAT(output, HasSubstr("unknown switch \"/bogus\""));
  // EMBEDDING starts the program as usual: its window keeps it running.
  EXPECT_EQ(Run({"-Embedding"}, "2"), 124) << output;
  EXPECT_EQ(Run({"--version"}), 0);
  EXPECT_EQ(output, "IE Korvane v1.06\n");
  // Puts back the outer value, or removes the variable if none was set before.
  if (outerLog != nullptr) ::setenv("KORVANE_UI_LOG", savedLog.c_str(), 1);
  if (outerLog == nullptr) ::unsetenv("KORVANE_UI_LOG");
  EXPECT_EQ(test::ReadTextFile(boxLog), "");
  // The settings store's start-up ran: the file is there.
  EXPECT_TRUE(std::filesystem::exists(env.SettingsFile()));
}

// The bar's module lies beside the program (the build tree) or in the
// installed tree's lib/korvane/; what is registered is canonical, and a
// blank in a path stays as it is.
TEST(BandServersTest, TheModuleIsFoundBesideTheProgramOrInTheInstalledTree) {
  test::TempEnvironment env;
  // The root is made canonical so it compares equal with the canonical paths BandServersOf
  // returns. The folder name adds a blank to every path.
  const std::string root = std::filesystem::canonical(env.Root()).string() + "/IE Korvane";
  test::WriteTextFile(root + "/bin/korvane", "");
  std::filesystem::create_symlink(root + "/bin/korvane", root + "/korvane-link");
  // The link resolves to the path of its target.
  EXPECT_EQ(BandServersOf(root + "/korvane-link").executable, root + "/bin/korvane");
  // With no module in either place, module is empty.
  EXPECT_EQ(BandServersOf(root + "/bin/korvane").module, "");
  test::WriteTextFile(root + "/lib/korvane/libkorvane_band.so", "");
  // The "../" is resolved, and the copy in lib/korvane/ is found when it is the only one.
  EXPECT_EQ(BandServersOf(root + "/bin/../bin/korvane").module,
            root + "/lib/korvane/libkorvane_band.so");
  test::WriteTextFile(root + "/bin/libkorvane_band.so", "");
  // When both copies exist, the one beside the program is chosen.
  EXPECT_EQ(BandServersOf(root + "/bin/korvane").module, root + "/bin/libkorvane_band.so");
}

// The program run with its boxes logged to a file of the test's own.
class ProgramRegistrationTest : public ProgramTest {
 protected:
  std::string Boxes() const {
    // A missing log file reads as no boxes.
    return std::filesystem::exists(boxLog) ? test::ReadTextFile(boxLog) : "";
  }
  // The hive's file exists and the user may not write it.
  static void MakeReadOnly(registry::Hive hive) {
    // Creating a key first makes the hive's .reg file exist. chmod 0444 then removes write
    // permission for the owner too.
    registry::Key key;
    ASSERT_EQ(registry::CreateKey(hive, "Seed", key), registry::Status::Ok);
    const std::string file = registry::RootFolder() + "/" + registry::HiveName(hive) + ".reg";
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  }
  static std::string Text(registry::Hive hive, const std::string& path, const char* name) {
    registry::Key key;
    std::string text;
    if (registry::OpenKey(hive, path, registry::Access::Read, key) == registry::Status::Ok)
      key.QueryString(name, text);
    return text;
  }

  const std::string boxLog = env.Root() + "/boxes.log";
  // These are the paths expected in the registry after /regserver, computed for the built program.
  const bar::BandServers servers = BandServersOf(KORVANE_PROGRAM);

 private:
  test::ScopedVariable logVariable_{"KORVANE_UI_LOG", boxLog};
};

TEST_F(ProgramRegistrationTest, RegServerWritesTheBarAndUnregServerRemovesOnlyOurs) {
  // The built module must be present for the InProcServer32 check to mean anything.
  ASSERT_NE(servers.module, "");
  const std::string classKey = std::string("CLSID\\") + bar::kBandClsid;
  // A key that does not belong to the program, placed under the extensions key. Unregistering must
  // leave it.
  const std::string neighbour =
      std::string(bar::kExtensionsKey) + "{0D0D0D0D-0000-0000-0000-000000000000}";
  registry::Key key;
  ASSERT_EQ(registry::CreateKey(registry::Hive::LocalMachine, neighbour, key),
            registry::Status::Ok);

  // Registering also writes the native-messaging host manifests, under the test's HOME and under
  // the AppData folder.
  EXPECT_EQ(Run({"/regserver"}), 0) << output;
  const std::string firefoxManifest =
      env.Root() + "/home/.mozilla/native-messaging-hosts/korvane.native_host.json";
  EXPECT_TRUE(std::filesystem::exists(firefoxManifest));
  EXPECT_TRUE(std::filesystem::exists(env.AppData() +
                                      "/chromium/NativeMessagingHosts/korvane.native_host.json"));
  // The class key's default values: LocalServer32 holds the program and InProcServer32 the module.
  EXPECT_EQ(Text(registry::Hive::ClassesRoot, classKey + "\\LocalServer32", ""),
            servers.executable);
  EXPECT_EQ(Text(registry::Hive::ClassesRoot, classKey + "\\InProcServer32", ""), servers.module);
  EXPECT_EQ(Text(registry::Hive::CurrentUser, std::string(bar::kExtensionsKey) + bar::kBandButton,
                 "ButtonText"),
            "IE Korvane");

  EXPECT_EQ(Run({"-UNREGSERVER"}), 0) << output;
  // All of the program's keys and its manifest are gone, while the neighbour key still opens.
  EXPECT_FALSE(bar::BandKeysPresent(servers));
  EXPECT_FALSE(std::filesystem::exists(firefoxManifest));
  EXPECT_EQ(registry::OpenKey(registry::Hive::LocalMachine, neighbour, registry::Access::Read, key),
            registry::Status::Ok);
  EXPECT_EQ(Boxes(), "");
}

// "Error creating system registry entry" ends REGSERVER with 1; a normal
// start swallows it and shows its window.
TEST_F(ProgramRegistrationTest, AClassRootThatCannotBeWrittenIsReportedUnderRegServerOnly) {
  // With the ClassesRoot hive file read-only, writing the class key fails.
  MakeReadOnly(registry::Hive::ClassesRoot);
  EXPECT_EQ(Run({"-RegServer"}), 1) << output;
  EXPECT_THAT(Boxes(), HasSubstr("Error creating system registry entry"));
  // The log is removed so the next check sees only boxes from the next run.
  std::filesystem::remove(boxLog);
  // The same failure under /embedding is swallowed: the program keeps running until timeout ends
  // it, and no box is shown.
  EXPECT_EQ(Run({"/embedding"}, "2"), 124) << output;
  EXPECT_EQ(Boxes(), "");
}

TEST_F(ProgramRegistrationTest, UnregServerEndsWithOneWhenOneOfOurKeysStays) {
  EXPECT_EQ(Run({"/regserver"}), 0) << output;
  // Registering first puts the program's keys in CurrentUser. Making the hive read-only then keeps
  // one of them in place, so unregistering ends with 1 and still shows no box.
  MakeReadOnly(registry::Hive::CurrentUser);
  EXPECT_EQ(Run({"/unregserver"}), 1) << output;
  EXPECT_EQ(Boxes(), "");
}

// Registering on a machine without a display (a server, a container) needs
// no window: it runs, and its error is said on standard error.
TEST_F(ProgramRegistrationTest, RegisteringWorksWithoutADisplay) {
  // For the test's duration this unsets the box log, the platform override and both display
  // variables, so no window could open.
  const test::ScopedVariable unset[] = {{"KORVANE_UI_LOG", std::nullopt},
                                        {"QT_QPA_PLATFORM", std::nullopt},
                                        {"DISPLAY", std::nullopt},
                                        {"WAYLAND_DISPLAY", std::nullopt}};
  EXPECT_EQ(Run({"/regserver"}), 0) << output;
  MakeReadOnly(registry::Hive::ClassesRoot);
  EXPECT_EQ(Run({"/regserver"}), 1) << output;
  // With no display, the error appears on the output prefixed with "korvane: " instead of in a
  // box.
  EXPECT_THAT(output, HasSubstr("korvane: Error creating system registry entry"));
}

}  // namespace
}  // namespace korvane::app
