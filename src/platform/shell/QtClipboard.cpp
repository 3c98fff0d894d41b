/*
 * Puts text on the Qt clipboard. A secret is remembered, and a single-shot timer takes it off
 * after its keep time, but only if the clipboard still shows that same text, so a later copy is
 * left alone.
 */
#include "platform/shell/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

namespace korvane::shell {

QtClipboard::QtClipboard() {
  takeOff_.setSingleShot(true);
  // Single-shot: starting the timer again for a new secret restarts the count.
  QObject::connect(&takeOff_, &QTimer::timeout, [this] { TakeOffSecret(); });
}

QtClipboard::~QtClipboard() {
  TakeOffSecret();
}

void QtClipboard::SetText(const std::string& text) {
  secret_.clear();
  // A plain copy forgets the secret and stops the timer, so no pending take-off remains for the
  // new text.
  takeOff_.stop();
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void QtClipboard::SetSecret(const std::string& text, std::chrono::milliseconds keep) {
  auto* data = new QMimeData;
  data->setText(QString::fromStdString(text));
  // Clipboard managers that know the hint keep no history of the text.
  data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
  QGuiApplication::clipboard()->setMimeData(data);
  secret_ = data->text();
  takeOff_.start(keep);
}

void QtClipboard::TakeOffSecret() {
  takeOff_.stop();
  if (secret_.isEmpty()) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard != nullptr && clipboard->text() == secret_) clipboard->clear();
  secret_.clear();
}

}  // namespace korvane::shell
