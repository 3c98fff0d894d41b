#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "platform/shell/QtClipboard.h"
#include "platform/ui/QtDialogs.h"

namespace korvane::ui {
namespace {

// Acts on the dialog once it is up, as a person would, and records what it
// showed.
void WhenDialogShows(std::function<void(QWidget*)> act) {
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

TEST(QtDialogs, YesNoAnswersWhatWasPressed) {
  QtDialogs dialogs;
  Seen seen;
  WhenDialogShows([&](QWidget* dialog) { Press(dialog, QMessageBox::Yes, seen); });
  EXPECT_TRUE(dialogs.AskYesNo("IE Korvane", "Delete?", Icon::None));
  EXPECT_EQ(seen.buttons, 2);
  WhenDialogShows([&](QWidget* dialog) { Press(dialog, QMessageBox::No, seen); });
  EXPECT_FALSE(dialogs.AskYesNo("IE Korvane", "Delete?", Icon::None));
}

TEST(QtDialogs, InputBoxGivesTheTextOrNothingOnCancel) {
  QtDialogs dialogs;
  WhenDialogShows([](QWidget* dialog) {
    auto* input = qobject_cast<QInputDialog*>(dialog);
    ASSERT_NE(input, nullptr);
    input->setTextValue("new value");
    input->accept();
  });
  EXPECT_EQ(dialogs.InputBox("Value", "New value:", "old"), "new value");
  WhenDialogShows([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
  EXPECT_EQ(dialogs.InputBox("Value", "New value:", "old"), std::nullopt);
}

TEST(QtClipboard, PutsPlainTextOnTheSystemClipboard) {
  shell::QtClipboard clipboard;
  clipboard.SetText("Ab3xY7");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Ab3xY7");
}

}  // namespace
}  // namespace korvane::ui
