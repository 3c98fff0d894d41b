#include "bar/TBarForm.h"

#include <QApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineScript>

#include "bar/TDeziBar.h"
#include "bar/commands/BarCommandNames.h"
#include "bar/commands/BarCommands.h"
#include "platform/html/WebEnginePage.h"
#include "platform/ui/Dialogs.h"
#include "settings/KorvaneOptions.h"
#include "settings/SettingsFile.h"

namespace korvane::bar {
namespace {

using Opt = settings::TKorvaneOptions;

// The bar's fixed height until the options say otherwise: an error while
// the window is made must never leave a bar 0 pixels high.
constexpr int kDefaultBarHeight = 26;

// The strip's one line in place of the bar page, when there is none to show.
QString BarProblemPage(const QString& problem) {
  return QStringLiteral(
             "<!DOCTYPE html><html><body style=\"margin:4px;font:12px sans-serif\">"
             "IE Korvane %1. Start it once with scripts/run.sh, or install it again."
             "</body></html>")
      .arg(problem);
}

// Without an installation folder there is no bar page to show.
const QString kNotInstalledPage = BarProblemPage(
    QStringLiteral("cannot find its bar page: its installation folder is not recorded"));

QStringList CommandNames() {
  QStringList names;
  for (std::int32_t number = kSaveUrl; number <= kGenPwd; ++number)
    names << QString::fromLatin1(BarCommandName(number));
  return names;
}

}  // namespace

TBarForm::TBarForm(TDeziBar& band) : FBand(&band) {
  setWindowFlag(Qt::FramelessWindowHint);
  resize(658, 82);
  setMinimumHeight(kDefaultBarHeight);
  BarBrowser = new browser_host::TEmbeddedWB(this);
  barBrowser_ = BarBrowser;
  BarBrowser->setObjectName(QStringLiteral("BarBrowser"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(BarBrowser);
  BarBrowser->SetDownloadOptions(browser_host::kBarDownloadOptions);
  BarBrowser->SetUserInterfaceOptions(browser_host::kBarUserInterfaceOptions);
  BarBrowser->SetExternalMembers(CommandNames());
  BarBrowser->setContextMenuPolicy(Qt::DefaultContextMenu);
  BarBrowser->OnGetExternal = [this](bool& external) { return BarBrowserGetExternal(external); };
  BarBrowser->OnGetIDsOfNames = [this](const auto& names, std::int32_t* ids) {
    return BarBrowserGetIDsOfNames(names, ids);
  };
  BarBrowser->OnInvoke = [this](browser_host::DISPID dispid, std::uint16_t) {
    return BarBrowserInvoke(dispid);
  };
  BarBrowser->OnShowContextMenu = [this](std::uint32_t, QPoint) {
    return BarBrowserShowContextMenu();
  };
  commands_ = std::make_unique<BarCommandSource>([this] { return CommandHost(); });
}

TBarForm::~TBarForm() {
  // Commands that wait for their turn die with the window.
  commands_->Cancel();
  // The browser docks the control in a window of its own: it is no child of
  // this one any more, unless the browser's window took it down already.
  delete barBrowser_.data();
}

void TBarForm::FormCreate() {
  creating_ = true;
  try {
    const std::string page = settings::Options->GetOption(Opt::kBarPage).ToText();
    if (page.empty()) {
      BarBrowser->setHtml(kNotInstalledPage);
    } else {
      // A file address, whatever the folder's name holds ("#", "?", "%").
      const QUrl address = QUrl::fromLocalFile(QString::fromStdString(page));
      barPage_ = address;
      if (QFileInfo(address.toLocalFile()).isFile()) {
        BarBrowser->SetExternalAddress(address);
        BarBrowser->Navigate(address);
      } else {
        ShowBarPageProblem(address.toLocalFile());
      }
    }
    setMinimumHeight(static_cast<int>(settings::Options->GetOption(Opt::kBarHeight).ToNumber()));
    WatchHostPage();
  } catch (const std::exception& error) {
    ui::CurrentDialogs().Message(ui::kAppTitle, error.what(), ui::Icon::Warning);
  }
  creating_ = false;
  if (destroyWhenIdle_ && !Busy()) deleteLater();
}

void TBarForm::ShowBarPageProblem(const QString& page) {
  BarBrowser->setHtml(
      BarProblemPage(QStringLiteral("cannot show its bar page %1").arg(page.toHtmlEscaped())));
}

void TBarForm::ShowStatus(const std::string& text) {
  if (BarBrowser->url() != barPage_) return;
  const QString quoted =
      QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{QString::fromStdString(text)})
                            .toJson(QJsonDocument::Compact));
  BarBrowser->page()->runJavaScript(
      QStringLiteral("(([text]) => { const line = document.getElementById('status');"
                     " if (line) line.textContent = text; })(%1)")
          .arg(quoted),
      QWebEngineScript::ApplicationWorld);
}

// The host page's loads drive the automatic fill; the bar's own view, where
// its page failed to load, gets its line.
void TBarForm::WatchHostPage() {
  connect(BarBrowser, &QWebEngineView::loadFinished, this, [this](bool ok) {
    if (!ok && BarBrowser->url() == barPage_) ShowBarPageProblem(barPage_.toLocalFile());
  });
  com::ComPtr<com::IWebBrowser2> host = FBand->HostBrowser();
  QWebEnginePage* page = nullptr;
  if (!host || com::Failed(host->get_Page(&page)) || page == nullptr) return;
  connect(page, &QWebEnginePage::loadFinished, this,
          [this, page = QPointer<QWebEnginePage>(page)](bool ok) { HostPageLoaded(page, ok); });
}

// Once per load of the top document of a web page or file, and never on
// the browser's error page (or a source view), the help page or the bar's
// own page.
void TBarForm::HostPageLoaded(QWebEnginePage* page, bool ok) {
  if (!ok || page == nullptr || destroyWhenIdle_) return;
  const QUrl address = page->url();
  if (!StartsAutomaticFill(address) || address == barPage_ || !autoFillGuard_.Admit(address))
    return;
  PostAutomaticFill(*commands_);
}

com::HRESULT TBarForm::BarBrowserGetExternal(bool& external) {
  external = true;
  return com::S_OK;
}

com::HRESULT TBarForm::BarBrowserShowContextMenu() {
  return com::S_OK;  // handled: the bar never shows a menu
}

com::HRESULT TBarForm::BarBrowserGetIDsOfNames(const std::vector<std::u16string>& names,
                                               std::int32_t* ids) {
  return bar::BarBrowserGetIDsOfNames(names.data(), names.size(), ids);
}

com::HRESULT TBarForm::BarBrowserInvoke(std::int32_t dispid) {
  return bar::BarBrowserInvoke(dispid, *commands_);
}

void TBarForm::SetVisible(bool visible) {
  BarBrowser->setVisible(visible);
}

void TBarForm::Activate() {
  if (!BarBrowser->url().isEmpty()) BarBrowser->setFocus(Qt::OtherFocusReason);
}

bool TBarForm::HasFocus() {
  // The view's own widget or the page surface it hands its focus to.
  QWidget* focus = QApplication::focusWidget();
  return focus != nullptr && (focus == BarBrowser || focus == BarBrowser->focusProxy());
}

void TBarForm::DestroyWhenIdle() {
  destroyWhenIdle_ = true;
  SetVisible(false);
  commands_->Cancel();
  if (!Busy()) deleteLater();
}

BarCommandHost TBarForm::CommandHost() {
  struct Held {
    com::ComPtr<TDeziBar> band;
    com::ComPtr<com::IWebBrowser2> host;
    std::shared_ptr<html::WebEngineBrowser> browser;
    QPointer<TBarForm> form;
    ~Held() {
      if (form) form->CommandEnded();
    }
  };
  ++runningCommands_;
  auto held = std::make_shared<Held>();
  held->form = this;
  held->band = com::ComPtr<TDeziBar>(FBand);
  held->host = FBand->HostBrowser();
  BarCommandHost host;
  host.owner = BarBrowser;
  host.showStatus = [form = QPointer<TBarForm>(this)](const std::string& text) {
    if (form) form->ShowStatus(text);
  };
  QWebEnginePage* page = nullptr;
  if (held->host && com::Succeeded(held->host->get_Page(&page)) && page != nullptr) {
    held->browser = PageLayerOf(page);
    host.browser = held->browser.get();
  }
  host.held = held;
  return host;
}

// One page layer per host page, kept from command to command: setting the
// page library up in the page again for each command would cost every
// command as much as a third of a fill. Its readings expire between
// commands all the same.
std::shared_ptr<html::WebEngineBrowser> TBarForm::PageLayerOf(QWebEnginePage* page) {
  if (!pageLayer_ || pageLayerPage_ != page) {
    pageLayer_.reset();
    pageLayer_ = std::make_shared<html::WebEngineBrowser>(page);
    pageLayerPage_ = page;
  }
  return pageLayer_;
}

void TBarForm::CommandEnded() {
  --runningCommands_;
  if (destroyWhenIdle_ && !Busy()) deleteLater();
}

std::unique_ptr<BarWindow> MakeBarForm(TDeziBar& band) {
  return std::make_unique<TBarForm>(band);
}

}  // namespace korvane::bar
