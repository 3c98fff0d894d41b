#include "bar/commands/BarCommands.h"

#include <QUrl>
#include <pugixml.hpp>
#include <utility>

#include "bar/commands/BarCommandNames.h"
#include "formfill/PageFill.h"
#include "formfill/PasswordGenerator.h"
#include "options_dialog/TfrmOptions.h"
#include "platform/ui/Dialogs.h"
#include "settings/KorvaneOptions.h"
#include "settings/SettingsDocument.h"
#include "settings/SettingsFile.h"
#include "settings/SiteLookup.h"
#include "settings/SiteRemoval.h"

namespace korvane::bar {
namespace {

// The age check of SAVEURL and OPTIONS (which takes the settings lock for
// itself only) comes first, so the dialog shows what another program saved.
bool OpenOptionsOnPage(BarCommandHost& host, std::uint8_t mode, bool ageCheck) {
  if (ageCheck) settings::ReloadIfChanged();
  host.browser->Stop();
  std::shared_ptr<html::Document> document = host.browser->CurrentDocument();
  return host.openOptions(host.owner, std::move(document), mode);
}

void ShowStatus(BarCommandHost& host, const std::string& text) {
  if (host.showStatus) host.showStatus(text);
}

void SaveUrl(BarCommandHost& host) {
  if (OpenOptionsOnPage(host, options_dialog::kModeSaveUrl, true)) ShowStatus(host, kSavedStatus);
}

// The address is read once, before the fill: the site's script or its click
// may take the page elsewhere, and the message names the page that was
// filled. `document` is the one the error-page check bound: binding reads
// every input of the page, and the fill walks what that read.
void LoadUrl(BarCommandHost& host, const std::shared_ptr<html::Document>& document) {
  const std::string address = document->Url();
  formfill::FillPage(document, false);
  if (!settings::FindSite(address, false, false))
    ui::ShowMessage(OnlyDefaultValuesText(address));
  else
    ShowStatus(host, kLoadedStatus);
}

// The lock is let go while the user decides: another program may save in
// the meantime, so the record is looked up again before it is removed.
void DeleteUrl(BarCommandHost& host, const std::string& address) {
  if (!settings::SiteRecordExists(address)) {
    ui::ShowMessage(kNothingToDelete);
    return;
  }
  if (!ui::CurrentDialogs().AskYesNo(kDeleteCaption, kDeleteQuestion, ui::Icon::None)) return;
  if (!settings::RemoveSiteRecord(address))
    ui::ShowMessage(kNothingToDelete);
  else
    ShowStatus(host, kDeletedStatus);
}

void GeneratePassword(BarCommandHost& host) {
  ShowStatus(host, PasswordStatusText(formfill::GeneratePassword(*host.browser)));
}

// Save, Load, Delete, Password and Options act on a site's page; the
// browser's error page is none. Cookies and Help still work there.
bool ActsOnASite(std::int32_t number) {
  return number == kSaveUrl || number == kLoadUrl || number == kOptions || number == kDeleteUrl ||
         number == kGenPwd;
}

void RunOnBrowser(std::int32_t number, BarCommandHost& host) {
  html::WebBrowser& browser = *host.browser;
  ShowStatus(host, "");
  std::shared_ptr<html::Document> document;
  if (ActsOnASite(number)) {
    document = browser.CurrentDocument();
    if (IsErrorPageAddress(document->Url())) {
      ui::ShowMessage(kPageNotOpened);
      return;
    }
  }
  switch (number) {
    case kSaveUrl:
      return SaveUrl(host);
    case kLoadUrl:
      return LoadUrl(host, document);
    case kOptions:
      OpenOptionsOnPage(host, options_dialog::kModeAll, true);
      return;
    case kDeleteUrl:
      return DeleteUrl(host, document->Url());
    case kViewCookies:
      OpenOptionsOnPage(host, options_dialog::kModeCookieInfo, false);
      return;
    case kShowHelp:
      return browser.Navigate(HelpPageAddress());
    case kGenPwd:
      return GeneratePassword(host);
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

void RunAutomaticFill(BarCommandHost& host) {
  if (host.browser == nullptr || !AutoloadOn()) return;
  try {
    const std::shared_ptr<html::Document> document = host.browser->CurrentDocument();
    if (IsErrorPageAddress(document->Url())) return;
    formfill::FillPage(document, true);
    host.browser->Flush();
  } catch (...) {
    // A page that went away or misbehaved while it was filled by itself is
    // no news to the user, who asked for nothing; Load says what is wrong.
    FlushAfterFailure(*host.browser);
  }
}

bool AutoloadOn() {
  try {
    return settings::Options->GetOption(settings::TKorvaneOptions::kAutoload).ToTruth();
  } catch (...) {
    return false;
  }
}

bool StartsAutomaticFill(const QUrl& address) {
  return IsSitePageAddress(address) && address != QUrl(QString::fromStdString(HelpPageAddress()));
}

OptionsDialogOpener ModalOptionsDialog() {
  return options_dialog::ShowOptionsDialog;
}

OptionsDialogOpener ScriptableOptionsDialog() {
  return options_dialog::AnswerOrShowOptionsDialog;
}

std::string PasswordStatusText(const formfill::GeneratedPasswordResult& result) {
  if (result.inputs == 0 && !result.onClipboard) return kNoPasswordInputStatus;
  std::string text;
  if (result.inputs == 0)
    text = "No empty password input here; the new password is on the clipboard.";
  else
    text = "A new password is in " + std::to_string(result.inputs) +
           (result.inputs == 1 ? " input" : " inputs") +
           (result.onClipboard ? " and on the clipboard." : ".");
  if (result.onClipboard)
    text += " It is taken off the clipboard in " +
            std::to_string(formfill::kPasswordClipboardTime.count()) + " seconds.";
  return text;
}

std::string OnlyDefaultValuesText(const std::string& address) {
  return "No information stored for " + address + ". Only default values loaded";
}

bool IsErrorPageAddress(const std::string& address) {
  const QString scheme = QUrl(QString::fromStdString(address)).scheme();
  return scheme == QLatin1String("data") || scheme == QLatin1String("chrome-error");
}

bool IsSitePageAddress(const QUrl& address) {
  const QString scheme = address.scheme();
  return address.isValid() && (scheme == QLatin1String("http") ||
                               scheme == QLatin1String("https") || scheme == QLatin1String("file"));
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
