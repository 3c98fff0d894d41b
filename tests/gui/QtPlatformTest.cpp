/*
 * Drives QtDialogs and QtClipboard through real Qt widgets, so a QApplication must exist. The
 * dialog methods block in a modal loop, so each test first schedules, through WhenDialogShows, an
 * action that runs inside that loop. The action finds the active modal widget, records what it
 * shows, and closes it by clicking, accepting or rejecting. The method then returns and its result
 * is checked against what was recorded.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "platform/shell/QtClipboard.h"
#include "platform/ui/QtDialogs.h"

namespace korvane::ui {
namespace {

// Acts on the dialog once it is up, as a person would, and records what it
// showed.
void WhenDialogShows(std::function<void(QWidget*)> act) {
  // A zero-delay timer fires only once an event loop turns, and the first loop to turn is the
  // dialog's own. The action therefore has to be scheduled before the blocking call; scheduled
  // after it, the action would never run. The ASSERT only returns from this lambda, so a missing
  // dialog leaves the test hanging rather than failing cleanly.
  QTimer::singleShot(0, [act = std::move(act)] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    act(dialog);
  });
}

struct Seen {
  QString caption, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttons = 0;
};

// Records the box's caption, text, icon and button count before clicking. The click closes the box
// and ends its modal loop. button(which) is null when the box lacks that button.
void Press(QWidget* dialog, QMessageBox::StandardButton which, Seen& seen) {
  auto* box = qobject_cast<QMessageBox*>(dialog);
  ASSERT_NE(box, nullptr);
  seen = {box->windowTitle(), box->text(), box->icon(), static_cast<int>(box->buttons().size())};
  box->button(which)->click();
}

TEST(QtDialogs, MessageShowsCaptionTextIconAndOneButton) {
  QtDialogs dialogs;
  Seen seen;
  WhenDialogShows([&](QWidget* dialog) { Press(dialog, QMessageBox::Ok, seen); });
  dialogs.Message("Error", "Settings file x corrupted.", Icon::Warning);
  EXPECT_EQ(seen.caption, "Error");
  EXPECT_EQ(seen.text, "Settings file x corrupted.");
  EXPECT_EQ(seen.icon, QMessageBox::Warning);
  EXPECT_EQ(seen.buttons, 1);
}

// The first answer clicks Yes and must give true with two buttons shown; the second clicks No and
// must give false.
TEST(QtDialogs, YesNoAnswersWhatWasPressed) {
  QtDialogs dialogs;
  Seen seen;
  WhenDialogShows([&](QWidget* dialog) { Press(dialog, QMessageBox::Yes, seen); });
  EXPECT_TRUE(dialogs.AskYesNo("IE Korvane", "Delete?", Icon::None));
  EXPECT_EQ(seen.buttons, 2);
  WhenDialogShows([&](QWidget* dialog) { Press(dialog, QMessageBox::No, seen); });
  EXPECT_FALSE(dialogs.AskYesNo("IE Korvane", "Delete?", Icon::None));
}

// Accepting returns the typed text, not the default "old". Passing true as the fourth argument
// must switch the field to password echo. Rejecting returns nullopt whatever the default was.
TEST(QtDialogs, InputBoxGivesTheTextOrNothingOnCancel) {
  QtDialogs dialogs;
  WhenDialogShows([](QWidget* dialog) {
    auto* input = qobject_cast<QInputDialog*>(dialog);
    ASSERT_NE(input, nullptr);
    input->setTextValue("new value");
    input->accept();
  });
  EXPECT_EQ(dialogs.InputBox("Value", "New value:", "old"), "new value");
  QLineEdit::EchoMode echo = QLineEdit::Normal;
  WhenDialogShows([&](QWidget* dialog) {
    auto* input = qobject_cast<QInputDialog*>(dialog);
    echo = input->textEchoMode();
    input->reject();
  });
  dialogs.InputBox("Value", "New password:", "secret", true);
  EXPECT_EQ(echo, QLineEdit::Password);
  WhenDialogShows([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
  EXPECT_EQ(dialogs.InputBox("Value", "New value:", "old"), std::nullopt);
}

// The title bar has room for the whole caption, however short the prompt.
TEST(QtDialogs, InputBoxIsWideEnoughForItsCaption) {
  QtDialogs dialogs;
  // The prompt "x" is far narrower than this caption, so only the caption can make the dialog this
  // wide.
  const std::string caption = "Enter a new value for the input of this row";
  int width = 0;
  WhenDialogShows([&](QWidget* dialog) {
    width = dialog->width();
    qobject_cast<QDialog*>(dialog)->reject();
  });
  dialogs.InputBox(caption, "x", "");
  // The dialog's width must exceed the caption's pixel width in the application font.
  EXPECT_GT(width,
            QFontMetrics(QApplication::font()).horizontalAdvance(QString::fromStdString(caption)));
}

// Messages carry page addresses and saved values: markup in them is text.
constexpr const char* kMarkup = "<b>x</b> & <a href='http://e.test'>y</a>";

// The format defaults to AutoText, so a label that is never found fails the PlainText check as
// well as the text check.
struct LabelSeen {
  QString text;
  Qt::TextFormat format = Qt::AutoText;
};

// The label of `dialog` that shows `text`, as the user would read it.
LabelSeen LabelShowing(QWidget* dialog, const QString& text) {
  // findChildren searches every nested widget, and the first label whose text equals `text` is
  // taken. An empty result means no label showed the markup literally.
  for (QLabel* label : dialog->findChildren<QLabel*>()) {
    if (label->text() == text) return {label->text(), label->textFormat()};
  }
  return {};
}

TEST(QtDialogs, BoxesShowMarkupAsPlainText) {
  QtDialogs dialogs;
  LabelSeen seen;
  // One closing action is reused for the message box, the yes/no box and the input box, so each
  // must show the markup unrendered in a PlainText label.
  auto close = [&](QWidget* dialog) {
    seen = LabelShowing(dialog, kMarkup);
    qobject_cast<QDialog*>(dialog)->reject();
  };
  WhenDialogShows(close);
  dialogs.Message("Error", kMarkup, Icon::Warning);
  EXPECT_EQ(seen.text, kMarkup);
  EXPECT_EQ(seen.format, Qt::PlainText);

  seen = {};
  WhenDialogShows(close);
  dialogs.AskYesNo("IE Korvane", kMarkup, Icon::Question);
  EXPECT_EQ(seen.text, kMarkup);
  EXPECT_EQ(seen.format, Qt::PlainText);

  seen = {};
  WhenDialogShows(close);
  dialogs.InputBox("Value", kMarkup, "old");
  EXPECT_EQ(seen.text, kMarkup);
  EXPECT_EQ(seen.format, Qt::PlainText);
}

struct FileDialogSeen {
  QString folder;
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  QFileDialog::AcceptMode accept = QFileDialog::AcceptOpen;
  bool confirmsOverwrite = false;
  QStringList filters;
};

// Snapshots the dialog's start folder, mode, accept mode, overwrite confirmation (the inverse of
// DontConfirmOverwrite) and name filters, then selects `path` and accepts.
void ChooseFile(QWidget* dialog, const QString& path, FileDialogSeen& seen) {
  auto* files = qobject_cast<QFileDialog*>(dialog);
  ASSERT_NE(files, nullptr);
  seen = {files->directory().absolutePath(), files->fileMode(), files->acceptMode(),
          !files->testOption(QFileDialog::DontConfirmOverwrite), files->nameFilters()};
  files->selectFile(path);
  QMetaObject::invokeMethod(files, "accept");  // protected in QFileDialog
}

TEST(QtDialogs, FileDialogsStartInTheFolderGiven) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // A real file is created because the open dialog must be in ExistingFile mode, which accepts
  // only a path that exists.
  const QString existing = folder.filePath("sites.xml");
  QFile file(existing);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const std::string start = folder.path().toStdString();
  QtDialogs dialogs;
  FileDialogSeen seen;

  WhenDialogShows([&](QWidget* dialog) { ChooseFile(dialog, existing, seen); });
  EXPECT_EQ(dialogs.OpenFileName("Load", "XML files (*.xml);;All files (*)", start),
            existing.toStdString());
  EXPECT_EQ(seen.folder, folder.path());
  EXPECT_EQ(seen.mode, QFileDialog::ExistingFile);
  // The ";;"-separated filter string must arrive as separate name filters.
  EXPECT_EQ(seen.filters, QStringList({"XML files (*.xml)", "All files (*)"}));

  // The save path does not exist yet; saving must still accept it and ask before overwriting.
  const QString fresh = folder.filePath("export.xml");
  WhenDialogShows([&](QWidget* dialog) { ChooseFile(dialog, fresh, seen); });
  EXPECT_EQ(dialogs.SaveFileName("Save", "XML files (*.xml)", start), fresh.toStdString());
  EXPECT_EQ(seen.folder, folder.path());
  EXPECT_EQ(seen.accept, QFileDialog::AcceptSave);
  EXPECT_TRUE(seen.confirmsOverwrite);
}

// Checks the text through Qt's own clipboard object after SetText.
TEST(QtClipboard, PutsPlainTextOnTheSystemClipboard) {
  shell::QtClipboard clipboard;
  clipboard.SetText("Ab3xY7");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Ab3xY7");
}

}  // namespace
}  // namespace korvane::ui
