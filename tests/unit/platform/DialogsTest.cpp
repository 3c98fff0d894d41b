/*
 * Tests ScriptedDialogs, which answers boxes from a queue and records each box it shows, and the
 * global ShowMessage path through InstallDialogs. Answers come from QueueAnswers or from
 * KORVANE_UI_ANSWERS, read together with KORVANE_UI_LOG when FromEnvironment builds the object.
 * Once the queue is empty, yes/no boxes answer No and file boxes answer Cancel. The log gets one
 * tab-separated line per box and must be private and never written through a symlink.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/ui/Dialogs.h"
#include "support/TempEnvironment.h"

namespace korvane::ui {
namespace {

// The variables are unset again once the object is built; the later logging in these tests shows
// the object keeps what it read.
ScriptedDialogs FromEnvironment(const std::string& log, const char* answers) {
  ::setenv("KORVANE_UI_LOG", log.c_str(), 1);
  ::setenv("KORVANE_UI_ANSWERS", answers, 1);
  ScriptedDialogs dialogs = ScriptedDialogs::FromEnvironment();
  ::unsetenv("KORVANE_UI_LOG");
  ::unsetenv("KORVANE_UI_ANSWERS");
  return dialogs;
}

TEST(ScriptedDialogs, AnswersInOrderThenCancelAndNo) {
  ScriptedDialogs dialogs;
  dialogs.QueueAnswers({"Yes", "typed text", "/tmp/export.xml"});
  EXPECT_TRUE(dialogs.AskYesNo("Confirm", "Delete?", Icon::None));
  EXPECT_EQ(dialogs.InputBox("Value", "New value:", "old"), "typed text");
  EXPECT_EQ(dialogs.SaveFileName("Export", "XML files (*.xml)", "/opt/korvane"), "/tmp/export.xml");
  // The queue held three answers, so this fourth box finds it empty and answers No; the open box
  // after it answers Cancel and returns nullopt.
  EXPECT_FALSE(dialogs.AskYesNo("Confirm", "Again?", Icon::None));
  EXPECT_EQ(dialogs.OpenFileName("Import", "XML files (*.xml)", "/srv"), std::nullopt);
  ASSERT_EQ(dialogs.Shown().size(), 5u);
  EXPECT_EQ(dialogs.Shown()[2].folder, "/opt/korvane");
  EXPECT_EQ(dialogs.Shown()[3].answer, "No");
  EXPECT_EQ(dialogs.Shown()[4].answer, "Cancel");
  EXPECT_EQ(dialogs.Shown()[4].kind, "open");
  EXPECT_EQ(dialogs.Shown()[4].folder, "/srv");
}

TEST(ScriptedDialogs, LogsOneLinePerBoxFromTheEnvironment) {
  test::TempEnvironment env;
  const std::string log = env.Root() + "/ui.log";
  ScriptedDialogs dialogs = FromEnvironment(log, "No,Yes,/tmp/in.xml");
  dialogs.Message("Error", "two\nlines\tand a tab", Icon::Warning);
  EXPECT_FALSE(dialogs.AskYesNo("IE Korvane", "Sure?", Icon::None));
  EXPECT_TRUE(dialogs.AskYesNo("IE Korvane", "Really?", Icon::None));
  dialogs.OpenFileName("Import", "XML files (*.xml);;All files (*)", "/opt/korvane");
  // Message boxes log OK as their answer and open boxes add the start folder after the answer. The
  // newline and tab in the text are written as backslash escapes, so each box stays on one line.
  EXPECT_EQ(test::ReadTextFile(log),
            "message\tError\ttwo\\nlines\\tand a tab\tOK\n"
            "yesno\tIE Korvane\tSure?\tNo\n"
            "yesno\tIE Korvane\tReally?\tYes\n"
            "open\tImport\tXML files (*.xml);;All files (*)\t/tmp/in.xml\t/opt/korvane\n");
}

// The boxes may show passwords.
TEST(ScriptedDialogs, LogIsForTheUserAloneAndNeverWrittenThroughASymlink) {
  test::TempEnvironment env;
  const std::string log = env.Root() + "/ui.log";
  const std::string target = env.Root() + "/elsewhere";
  const std::string planted = env.Root() + "/planted.log";
  test::WriteTextFile(target, "kept\n");
  ASSERT_EQ(::symlink(target.c_str(), planted.c_str()), 0);

  // Under umask 022 a plainly created file would get 0644, so the 0600 check below shows the log
  // sets its own mode. The planted symlink's target still reading "kept" shows the log was not
  // written through the link.
  const mode_t oldMask = ::umask(022);
  FromEnvironment(log, "").Message("Error", "shown", Icon::Warning);
  FromEnvironment(planted, "").Message("Error", "shown", Icon::Warning);
  ::umask(oldMask);

  struct stat info {};
  ASSERT_EQ(::stat(log.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(test::ReadTextFile(log), "message\tError\tshown\tOK\n");
  EXPECT_EQ(test::ReadTextFile(target), "kept\n");
}

TEST(Dialogs, PlainMessageCarriesTheApplicationTitle) {
  ScriptedDialogs dialogs;
  InstallDialogs(&dialogs);
  ShowMessage("Hello");
  InstallDialogs(nullptr);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].caption, "IE Korvane");
  EXPECT_EQ(dialogs.Shown()[0].kind, "message");
}

}  // namespace
}  // namespace korvane::ui
