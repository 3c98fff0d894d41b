#include "bar/commands/BarCommands.h"

#include <QUrl>
#include <pugixml.hpp>
#include <utility>

#include "bar/commands/BarCommandNames.h"
#include "formfill/PageFill.h"
#include "formfill/PasswordGenerator.h"
#include "options_dialog/TfrmOptions.h"
#include "platform/ui/Dialogs.h"
#include "settings/SettingsDocument.h"
#include "settings/SettingsFile.h"
#include "settings/SiteLookup.h"
#include "settings/SiteRemoval.h"

namespace korvane::bar {
namespace {

// The age check of SAVEURL and OPTIONS (which takes the settings lock for
// itself only) comes first, so the dialog shows what another program saved.
void OpenOptionsOnPage(BarCommandHost& host, std::uint8_t mode, bool ageCheck) {
  if (ageCheck) settings::ReloadIfChanged();
  host.browser->Stop();
  std::shared_ptr<html::Document> document = host.browser->CurrentDocument();
  host.openOptions(host.owner, std::move(document), mode);
}

// The address is read once, before the fill: the site's script or its click
// may take the page elsewhere, and the message names the page that was
// filled.
void LoadUrl(html::WebBrowser& browser) {
  const std::shared_ptr<html::Document> document = browser.CurrentDocument();
  const std::string address = document->Url();
  formfill::FillPage(document, false);
  if (!settings::FindSite(address, false, false)) ui::ShowMessage(OnlyDefaultValuesText(address));
}

// The lock is let go while the user decides: another program may save in
// the meantime, so the record is looked up again before it is removed.
void DeleteUrl(html::WebBrowser& browser) {
  const std::string address = browser.CurrentDocument()->Url();
  if (!settings::SiteRecordExists(address)) {
    ui::ShowMessage(kNothingToDelete);
    return;
  }
  if (!ui::CurrentDialogs().AskYesNo(kDeleteCaption, kDeleteQuestion, ui::Icon::None)) return;
  if (!settings::RemoveSiteRecord(address)) ui::ShowMessage(kNothingToDelete);
}

void RunOnBrowser(std::int32_t number, BarCommandHost& host) {
  html::WebBrowser& browser = *host.browser;
  switch (number) {
    case kSaveUrl:
      return OpenOptionsOnPage(host, options_dialog::kModeSaveUrl, true);
    case kLoadUrl:
      return LoadUrl(browser);
    case kOptions:
      return OpenOptionsOnPage(host, options_dialog::kModeAll, true);
    case kDeleteUrl:
      return DeleteUrl(browser);
    case kViewCookies:
      return OpenOptionsOnPage(host, options_dialog::kModeCookieInfo, false);
    case kShowHelp:
      return browser.Navigate(HelpPageAddress());
    case kGenPwd:
      return formfill::GeneratePassword(browser);
    default:
      return;
  }
}

// What a failed command wrote still goes to the page before its error is
// shown; a flush that fails too adds nothing the user could act on.
void FlushAfterFailure(html::WebBrowser& browser) {
  try {
    browser.Flush();
  } catch (...) {
  }
}

}  // namespace

OptionsDialogOpener ModalOptionsDialog() {
  return options_dialog::ShowOptionsDialog;
}

std::string OnlyDefaultValuesText(const std::string& address) {
  return "No information stored for " + address + ". Only default values loaded";
}

// Installation folders are local paths; the browser takes a file URL, which
// keeps "#", "?", "%" and blanks in a folder's name as they are.
std::string HelpPageAddress() {
  const std::string path = settings::WithBackslash(settings::InstallDir) + "HTML/helpeng.html";
  return QUrl::fromLocalFile(QString::fromStdString(path))
      .toString(QUrl::FullyEncoded)
      .toStdString();
}

void RunBarCommand(std::int32_t number, BarCommandHost& host) {
  if (BarCommandName(number) == nullptr || number == kViewSources) return;
  if (host.browser == nullptr) {
    ui::ShowMessage(kNoBrowser);
    return;
  }
  try {
    RunOnBrowser(number, host);
  } catch (...) {
    FlushAfterFailure(*host.browser);
    throw;
  }
  host.browser->Flush();
}

}  // namespace korvane::bar
