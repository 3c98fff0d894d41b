#include "browser/BrowserWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolBar>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "platform/registry/Registry.h"

namespace korvane::browser {

// The window's view: a page that asks for a new window (a link with a
// target, window.open, "View page source") gets one of the browser's own.
class BrowserView final : public QWebEngineView {
 public:
  explicit BrowserView(BrowserWindow* window) : QWebEngineView(window), window_(window) {}

 protected:
  QWebEngineView* createWindow(QWebEnginePage::WebWindowType) override {
    return window_->OpenNewWindow()->View();
  }

 private:
  BrowserWindow* window_;
};

namespace {

// Where the installation folder is recorded, and the sample page in it.
constexpr const char* kInstallKey = "Software\\Olmarine\\IE Korvane";
constexpr const char* kInstallValue = "KorvaneDirectory";
const QString kSamplePage = QStringLiteral("HTML/sample-login.html");

const QString kLoadErrorTitle = QStringLiteral("Cannot open the page");
// How long ours keeps going in, in turns of 100 ms: a loaded machine may
// commit the engine's page seconds after the failure.
constexpr int kErrorPageTries = 150;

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
             "<title>%2</title><style>"
             "body{font-family:sans-serif;margin:3em;color:#222}"
             "h1{font-size:1.4em}code{background:#eee;padding:2px 4px}"
             "</style></head><body><h1>This page cannot be opened</h1>"
             "<p>The address <code>%1</code> could not be loaded. Check the address, or "
             "your connection, and try again.</p></body></html>")
      .arg(shown, kLoadErrorTitle);
}

}  // namespace

QUrl AddressFromText(const QString& text) {
  const QString trimmed = text.trimmed();
  if (QFileInfo::exists(trimmed)) return QUrl::fromLocalFile(QFileInfo(trimmed).absoluteFilePath());
  const QUrl url = QUrl::fromUserInput(trimmed);
  return url.isValid() ? url : QUrl(QStringLiteral("https://") + trimmed);
}

QUrl StartPage() {
  registry::Key key;
  std::string folder;
  if (registry::OpenKey(registry::Hive::LocalMachine, kInstallKey, registry::Access::Read, key) ==
          registry::Status::Ok &&
      key.QueryString(kInstallValue, folder) == registry::Status::Ok && !folder.empty()) {
    const QString page = QDir(QString::fromStdString(folder)).filePath(kSamplePage);
    if (QFileInfo(page).isFile()) return QUrl::fromLocalFile(page);
  }
  return QUrl(QStringLiteral("about:blank"));
}

void CloseAllWindows() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = dynamic_cast<BrowserWindow*>(widget)) delete window;
  }
}

BrowserWindow::BrowserWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Korvane Browser"));
  resize(1000, 700);
  view_ = new BrowserView(this);
  setCentralWidget(view_);
  BuildNavigation();
  BuildKeys();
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
  errorTimer_.setInterval(100);
  connect(&errorTimer_, &QTimer::timeout, this, &BrowserWindow::ShowErrorPageAgain);
  connect(view_->page(), &QWebEnginePage::loadingChanged, this,
          [this](const QWebEngineLoadingInfo& loading) { LoadingChanged(loading); });
  // The engine does not always report why a load failed (measured: under a
  // slow build the failure comes as a finished load only). A failed load that
  // nothing followed, that the user did not stop and that the engine did not
  // call aborted is shown as failed after a moment.
  connect(view_, &QWebEngineView::loadStarted, this, [this] {
    ++loadsStarted_;
    stoppedByUser_ = false;
  });
  connect(view_->pageAction(QWebEnginePage::Stop), &QAction::triggered, this,
          [this] { stoppedByUser_ = true; });
  connect(view_, &QWebEngineView::loadFinished, this, [this](bool ok) {
    if (!ok) CheckFailedLoad(view_->url(), loadsStarted_);
  });
}

// The bands go before the window's widgets: each closes its own window.
BrowserWindow::~BrowserWindow() {
  hosts_.clear();
}

QWebEngineView* BrowserWindow::View() const {
  return view_;
}

BrowserWindow* BrowserWindow::OpenNewWindow() {
  auto* window = new BrowserWindow;
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  window->ShowBars();
  return window;
}

void BrowserWindow::ShowBars() {
  for (std::size_t index = 0; index < hosts_.size(); ++index) ShowBar(index, true);
}

void BrowserWindow::ShowBar(std::size_t index, bool show) {
  BandHost& host = *hosts_.at(index);
  try {
    if (show)
      host.Show();
    else
      host.Close();
  } catch (const std::exception& error) {
    QMessageBox box(QMessageBox::Warning, windowTitle(), QString::fromStdString(error.what()),
                    QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
  }
  const QSignalBlocker quiet(buttons_.at(index));
  buttons_.at(index)->setChecked(host.Shown());
}

void BrowserWindow::BuildNavigation() {
  navigation_ = addToolBar(QStringLiteral("Navigation"));
  navigation_->setObjectName(QStringLiteral("navigation"));
  navigation_->setMovable(false);
  navigation_->addAction(view_->pageAction(QWebEnginePage::Back));
  navigation_->addAction(view_->pageAction(QWebEnginePage::Forward));
  navigation_->addAction(view_->pageAction(QWebEnginePage::Reload));
  navigation_->addAction(view_->pageAction(QWebEnginePage::Stop));
  address_ = new QLineEdit(navigation_);
  address_->setObjectName(QStringLiteral("address"));
  address_->setClearButtonEnabled(true);
  address_->setPlaceholderText(QStringLiteral("Address"));
  // The field takes the row's width; the bars' toggles follow it.
  address_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  navigation_->addWidget(address_);
  connect(address_, &QLineEdit::returnPressed, this, &BrowserWindow::OpenTyped);
}

// The keys every browser has. The actions belong to the window, so they work
// wherever the focus is in it, the page included.
void BrowserWindow::BuildKeys() {
  const auto keys = [this](QAction* action, QList<QKeySequence> sequences) {
    action->setShortcuts(sequences);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
  };
  keys(view_->pageAction(QWebEnginePage::Back), {QKeySequence(Qt::ALT | Qt::Key_Left)});
  keys(view_->pageAction(QWebEnginePage::Forward), {QKeySequence(Qt::ALT | Qt::Key_Right)});
  keys(view_->pageAction(QWebEnginePage::Reload),
       {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)});
  keys(view_->pageAction(QWebEnginePage::Stop), {QKeySequence(Qt::Key_Escape)});
  keys(view_->pageAction(QWebEnginePage::ViewSource), {QKeySequence(Qt::CTRL | Qt::Key_U)});
  auto* focusAddress = new QAction(QStringLiteral("Go to the address field"), this);
  focusAddress->setObjectName(QStringLiteral("focusAddress"));
  keys(focusAddress, {QKeySequence(Qt::CTRL | Qt::Key_L), QKeySequence(Qt::Key_F6)});
  connect(focusAddress, &QAction::triggered, this, [this] {
    address_->setFocus(Qt::ShortcutFocusReason);
    address_->selectAll();
  });
}

void BrowserWindow::BuildBarButtons() {
  bars_ = FindRegisteredBars(&refusedRegistry_);
  if (!bars_.empty()) navigation_->addSeparator();
  for (std::size_t index = 0; index < bars_.size(); ++index) {
    const RegisteredBar& bar = bars_[index];
    QAction* button = navigation_->addAction(QString::fromStdString(bar.buttonText));
    button->setCheckable(true);
    button->setObjectName(QString::fromStdString(bar.buttonId));
    button->setToolTip(QStringLiteral("Show or hide the bar ") +
                       QString::fromStdString(bar.buttonText));
    connect(button, &QAction::triggered, this, [this, index](bool on) { ShowBar(index, on); });
    buttons_.push_back(button);
    hosts_.push_back(std::make_unique<BandHost>(this, view_, bar));
  }
  // A toggle that is down looks down, in every style.
  navigation_->setStyleSheet(QStringLiteral(
      "QToolButton:checked{background:palette(highlight);color:palette(highlighted-text);"
      "border-radius:3px}"));
}

void BrowserWindow::Open(const QUrl& address) {
  address_->setText(address.toDisplayString());
  view_->load(address);
}

void BrowserWindow::OpenTyped() {
  Open(AddressFromText(address_->text()));
}

// The engine reports a failed load, then may still show its own error page
// for it: ours goes in for the failure and again over the engine's page.
void BrowserWindow::LoadingChanged(const QWebEngineLoadingInfo& loading) {
  const bool failed = loading.status() == QWebEngineLoadingInfo::LoadFailedStatus &&
                      loading.errorCode() != kLoadAborted;
  const bool enginesErrorPage =
      loading.status() == QWebEngineLoadingInfo::LoadSucceededStatus && loading.isErrorPage();
  if (failed) failedAddress_ = loading.url();
  if (loading.status() == QWebEngineLoadingInfo::LoadFailedStatus && !failed)
    abortedAddress_ = loading.url();
  if (failed || (enginesErrorPage && failedAddress_.isValid())) ShowLoadError(failedAddress_);
  if (loading.status() == QWebEngineLoadingInfo::LoadStartedStatus &&
      loading.url().scheme() != QLatin1String("data") && !loading.isErrorPage()) {
    failedAddress_.clear();
    abortedAddress_.clear();
  }
}

// The engine may still commit its own error page after ours went in, and
// then nothing tells: ours goes in again until it is the one shown.
void BrowserWindow::CheckFailedLoad(const QUrl& address, int loadsBefore) {
  QTimer::singleShot(300, this, [this, address, loadsBefore] {
    if (loadsStarted_ != loadsBefore || stoppedByUser_ || abortedAddress_ == address ||
        failedAddress_.isValid() || view_->title() == kLoadErrorTitle) {
      return;
    }
    failedAddress_ = address;
    ShowLoadError(address);
  });
}

void BrowserWindow::ShowLoadError(const QUrl& address) {
  address_->setText(address.toDisplayString());
  errorTries_ = 0;
  errorTimer_.start();
}

void BrowserWindow::ShowErrorPageAgain() {
  if (!failedAddress_.isValid() || view_->title() == kLoadErrorTitle ||
      ++errorTries_ > kErrorPageTries) {
    errorTimer_.stop();
    return;
  }
  view_->page()->setHtml(LoadErrorPage(failedAddress_));
}

}  // namespace korvane::browser
