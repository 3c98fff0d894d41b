#include "platform/shell/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace korvane::shell {

void QtClipboard::SetText(const std::string& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

}  // namespace korvane::shell
