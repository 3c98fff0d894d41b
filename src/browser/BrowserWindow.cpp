#include "browser/BrowserWindow.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace korvane::browser {
namespace {

// The network's code for a load that was stopped or replaced.
constexpr int kLoadAborted = -3;

QString Escaped(const QString& text) {
  return text.toHtmlEscaped();
}

// The page shown in place of one that could not be loaded.
QString LoadErrorPage(const QUrl& address) {
  const QString shown = Escaped(address.toDisplayString());
  return QStringLiteral(
             "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"
             "<title>Cannot open the page</title><style>"
             "body{font-family:sans-serif;margin:3em;color:#222}"
             "h1{font-size:1.4em}code{background:#eee;padding:2px 4px}"
             "</style></head><body><h1>This page cannot be opened</h1>"
             "<p>The address <code>%1</code> could not be loaded. Check the address, or "
             "your connection, and try again.</p></body></html>")
      .arg(shown);
}

}  // namespace

QUrl AddressFromText(const QString& text) {
  const QString trimmed = text.trimmed();
  if (QFileInfo::exists(trimmed)) return QUrl::fromLocalFile(QFileInfo(trimmed).absoluteFilePath());
  const QUrl url = QUrl::fromUserInput(trimmed);
  return url.isValid() ? url : QUrl(QStringLiteral("https://") + trimmed);
}

BrowserWindow::BrowserWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Korvane Browser"));
  resize(1000, 700);
  view_ = new QWebEngineView(this);
  setCentralWidget(view_);
  BuildNavigation();
  BuildBarButtons();
  connect(view_, &QWebEngineView::urlChanged, this, [this](const QUrl& url) {
    if (url.scheme() != QLatin1String("data")) address_->setText(url.toDisplayString());
  });
  connect(view_, &QWebEngineView::titleChanged, this, [this](const QString& title) {
    setWindowTitle(title.isEmpty() ? QStringLiteral("Korvane Browser")
                                   : title + QStringLiteral(" - Korvane Browser"));
  });
  // Our own page for an address that cannot be loaded, never for a load
  // that the user stopped or that another load replaced. (The engine's own
  // error page stays enabled: without it, a failed load reports nothing.)
  connect(view_->page(), &QWebEnginePage::loadingChanged, this,
          [this](const QWebEngineLoadingInfo& loading) {
            if (loading.status() == QWebEngineLoadingInfo::LoadFailedStatus &&
                loading.errorCode() != kLoadAborted) {
              ShowLoadError(loading.url());
            }
          });
}

BrowserWindow::~BrowserWindow() = default;

void BrowserWindow::BuildNavigation() {
  QToolBar* navigation = addToolBar(QStringLiteral("Navigation"));
  navigation->setObjectName(QStringLiteral("navigation"));
  navigation->setMovable(false);
  navigation->addAction(view_->pageAction(QWebEnginePage::Back));
  navigation->addAction(view_->pageAction(QWebEnginePage::Forward));
  navigation->addAction(view_->pageAction(QWebEnginePage::Reload));
  navigation->addAction(view_->pageAction(QWebEnginePage::Stop));
  address_ = new QLineEdit(navigation);
  address_->setObjectName(QStringLiteral("address"));
  address_->setClearButtonEnabled(true);
  address_->setPlaceholderText(QStringLiteral("Address"));
  navigation->addWidget(address_);
  connect(address_, &QLineEdit::returnPressed, this, &BrowserWindow::OpenTyped);
}

void BrowserWindow::BuildBarButtons() {
  barButtons_ = addToolBar(QStringLiteral("Bars"));
  barButtons_->setObjectName(QStringLiteral("bars"));
  barButtons_->setMovable(false);
  bars_ = FindRegisteredBars();
  for (const RegisteredBar& bar : bars_) {
    QAction* button = barButtons_->addAction(QString::fromStdString(bar.buttonText));
    button->setCheckable(true);
    button->setObjectName(QString::fromStdString(bar.buttonId));
  }
  barButtons_->setVisible(!bars_.empty());
}

void BrowserWindow::Open(const QUrl& address) {
  address_->setText(address.toDisplayString());
  view_->load(address);
}

void BrowserWindow::OpenTyped() {
  Open(AddressFromText(address_->text()));
}

void BrowserWindow::ShowLoadError(const QUrl& address) {
  // After the engine has shown its own error page, which would replace ours.
  QTimer::singleShot(0, this, [this, address] {
    view_->page()->setHtml(LoadErrorPage(address));
    address_->setText(address.toDisplayString());
  });
}

}  // namespace korvane::browser
