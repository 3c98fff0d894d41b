#include "platform/ui/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <algorithm>

namespace korvane::ui {
namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

QMessageBox::Icon QtIcon(Icon icon) {
  switch (icon) {
    case Icon::Warning:
      return QMessageBox::Warning;
    case Icon::Question:
      return QMessageBox::Question;
    case Icon::Information:
      return QMessageBox::Information;
    case Icon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

// What a title bar takes besides its caption: icon, buttons, margins.
constexpr int kTitleBarRoom = 160;

std::optional<std::string> Chosen(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

int ShowBox(Icon icon, const std::string& caption, const std::string& text,
            QMessageBox::StandardButtons buttons) {
  QMessageBox box(QtIcon(icon), Q(caption), QString(), buttons);
  box.setTextFormat(Qt::PlainText);
  box.setText(Q(text));
  return box.exec();
}

}  // namespace

void QtDialogs::Message(const std::string& caption, const std::string& text, Icon icon) {
  ShowBox(icon, caption, text, QMessageBox::Ok);
}

bool QtDialogs::AskYesNo(const std::string& caption, const std::string& text, Icon icon) {
  return ShowBox(icon, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

std::optional<std::string> QtDialogs::InputBox(const std::string& caption,
                                               const std::string& prompt,
                                               const std::string& initial, bool hidden) {
  QInputDialog dialog;
  dialog.setWindowTitle(Q(caption));
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setTextEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
  dialog.setLabelText(Q(prompt));
  // QInputDialog offers no text format of its own; its label guesses one.
  for (QLabel* label : dialog.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
  dialog.setTextValue(Q(initial));
  // Wide enough that the window's title bar shows its whole caption.
  const int captionWidth =
      QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(Q(caption));
  // The dialog's layout sets its minimum size itself: the line widens it.
  for (QLineEdit* line : dialog.findChildren<QLineEdit*>())
    line->setMinimumWidth(std::max(line->minimumWidth(), captionWidth + kTitleBarRoom));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.textValue().toStdString();
}

// The static choosers give Open its existing-file mode and Save its question
// before overwriting.
std::optional<std::string> QtDialogs::OpenFileName(const std::string& caption,
                                                   const std::string& filter,
                                                   const std::string& startFolder) {
  return Chosen(QFileDialog::getOpenFileName(nullptr, Q(caption), Q(startFolder), Q(filter)));
}

std::optional<std::string> QtDialogs::SaveFileName(const std::string& caption,
                                                   const std::string& filter,
                                                   const std::string& startFolder) {
  return Chosen(QFileDialog::getSaveFileName(nullptr, Q(caption), Q(startFolder), Q(filter)));
}

}  // namespace korvane::ui
