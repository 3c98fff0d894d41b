#include "platform/ui/QtDialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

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

std::optional<std::string> Chosen(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

}  // namespace

void QtDialogs::Message(const std::string& caption, const std::string& text, Icon icon) {
  QMessageBox box(QtIcon(icon), Q(caption), Q(text), QMessageBox::Ok);
  box.exec();
}

bool QtDialogs::AskYesNo(const std::string& caption, const std::string& text, Icon icon) {
  QMessageBox box(QtIcon(icon), Q(caption), Q(text), QMessageBox::Yes | QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

std::optional<std::string> QtDialogs::InputBox(const std::string& caption,
                                               const std::string& prompt,
                                               const std::string& initial) {
  bool ok = false;
  QString text =
      QInputDialog::getText(nullptr, Q(caption), Q(prompt), QLineEdit::Normal, Q(initial), &ok);
  if (!ok) return std::nullopt;
  return text.toStdString();
}

std::optional<std::string> QtDialogs::OpenFileName(const std::string& caption,
                                                   const std::string& filter) {
  return Chosen(QFileDialog::getOpenFileName(nullptr, Q(caption), QString(), Q(filter)));
}

std::optional<std::string> QtDialogs::SaveFileName(const std::string& caption,
                                                   const std::string& filter) {
  return Chosen(QFileDialog::getSaveFileName(nullptr, Q(caption), QString(), Q(filter)));
}

}  // namespace korvane::ui
