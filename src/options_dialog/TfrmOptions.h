#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "Version.h"
#include "platform/html/Page.h"
#include "settings/InputRecords.h"
#include "settings/RecordHandle.h"
#include "settings/SettingsFile.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace korvane::options_dialog {

// Which faces of the dialog are shown.
enum ModeBits : std::uint8_t {
  kModeOptions = 1,  // General and Common Fields
  kModeSite = 2,     // Current site with Inputs and Script
  kModeCookies = 4,  // Current site with Cookies
  kModeSaveCaption = 8,
};
inline constexpr std::uint8_t kModeSaveUrl = kModeSite;
inline constexpr std::uint8_t kModeAll = kModeOptions | kModeSite | kModeCookies;
inline constexpr std::uint8_t kModeCookieInfo = kModeCookies;

inline constexpr const char* kVersionCaption = KORVANE_VERSION_TEXT;

// One page element that can be clicked after the page is filled.
struct TLinkObject {
  std::string id, name, value, type, url;
};

// The candidates' text: every part between single quotes, quotes doubled.
std::string CandidateText(const TLinkObject& link);

// The memo's text for a stored script, and the stored form of the memo's
// text: each line followed by CR LF, a final line break ending the last line.
std::string ScriptForMemo(const std::string& stored);
std::string ScriptForStorage(const std::string& memo);

// The options dialog: the options and common fields, one site's saved inputs,
// element to click and script, and the page's cookies, as the mode says.
// Nothing reaches the settings file until OK; Cancel, Esc and the close box
// discard every change made in memory while it was open.
class TfrmOptions : public QDialog {
 public:
  explicit TfrmOptions(QWidget* owner = nullptr);
  ~TfrmOptions() override;

  // The address of the site to edit (the list window's caller).
  void SetSiteUrl(std::string url) { siteUrl_ = std::move(url); }
  // The browser's current document (the bar's callers).
  void SetDocument(std::shared_ptr<html::Document> document) { document_ = std::move(document); }
  void SetMode(std::uint8_t mode);

  // Prepares the views (FormShow) and shows the dialog modally.
  int ShowModal();

  // The dialog's parts, as the handlers of its controls.
  void FormShow();
  void LoadControls();
  void FillSite();
  void FillLinks(html::Document& document);
  void FillCommonFields();
  void FillCookies();
  // Answers whether the dialog closed.
  bool btnOkClick();
  void StoreChanges();
  void btnCancelClick();
  void Button1Click();
  void pmuOptionsPopup();
  void lvInputsDblClick();
  void mniValueClick();
  void btnSaveClick();
  void btnLoadClick();
  void btnLoadFromProfileClick();

  void reject() override;

  std::uint8_t Mode() const { return mode_; }
  const std::string& SiteUrl() const { return siteUrl_; }

 private:
  // What a row of the Inputs list stands for beyond its columns.
  struct InputRow {
    std::string id{}, name{}, type{}, savedValue{}, currentValue{}, form{};
    bool hasForm = false;
    // The record holds no value and the user did not give one: OK keeps it
    // absent, so the fill leaves that input's text alone.
    bool savedValueAbsent = false;
    // Without a page, the stored record the row was made from.
    std::optional<settings::NodeHandle> ownRecord{};
  };
  // An entry of "Click on this after load" beyond the empty first one.
  struct Candidate {
    TLinkObject link;
    bool stored = false;  // the site's own element to click, found nowhere on the page
  };

  void BuildGeneralTab(QWidget* tab);
  void BuildFieldsTab(QWidget* tab);
  void BuildSiteTab(QWidget* tab);
  QWidget* BuildInputsTab();
  QWidget* BuildScriptTab();
  QWidget* BuildCookiesTab();
  void Connect();

  void LoadOptions();
  void AddInputRow(html::InputElement& element, const settings::InputRecordIndex& records);
  void AddSavedRows(pugi::xml_node site);
  void AppendRow(InputRow row, bool ticked);
  void AddDocumentLinks(html::Document& document);
  void AddLinks(html::InputCollection& inputs, const std::string& address);
  void AddCandidate(Candidate candidate);
  void SelectStoredAutolink(pugi::xml_node autolink);
  void SetSavedValue(int row, const std::string& value);
  // The row's value columns, as dots for a password unless shown.
  void ShowRowValues(int row);
  void ShowAllRowValues();
  // A password row while "Show passwords" is unticked.
  bool PasswordHidden(const InputRow& row) const;
  // The Inputs list's columns fit their content, and the dialog grows for
  // them as far as the screen allows.
  void FitToContents();
  int SelectedRow() const;

  void StoreOptions();
  void StoreSite(pugi::xml_node site);
  void StoreInputRecords(pugi::xml_node site);
  void StoreAutolink(pugi::xml_node site);
  // Empty when OK may store; else the refusal the user reads.
  std::string PageRefusal();
  // A record this dialog was opened on that another program deleted: asks
  // whether to save it anew.
  bool MaySaveDeletedRecord();
  // Runs a handler of a control, showing its error instead of letting it
  // into the event loop.
  void Guarded(const std::function<void()>& handler);
  void FillingFailed(const std::string& error);

  std::uint8_t mode_ = 0;
  std::string siteUrl_;
  std::shared_ptr<html::Document> document_;
  // The document as it was when the dialog opened, for Cancel.
  std::unique_ptr<settings::SettingsSnapshot> snapshot_;
  // This dialog added the site record: OK does not keep it empty.
  bool createdSite_ = false;
  bool linksBuilt_ = false;
  std::vector<InputRow> rows_;
  std::vector<Candidate> candidates_;

 public:
  // Controls, named as the tests find them.
  QTabWidget* pgcMain = nullptr;
  QTabWidget* pgcSite = nullptr;
  QWidget* tabGeneral = nullptr;
  QWidget* tabFields = nullptr;
  QWidget* tabSite = nullptr;
  QWidget* tabInputs = nullptr;
  QWidget* tabScript = nullptr;
  QWidget* tabCookies = nullptr;
  QLabel* imgScript = nullptr;
  QLabel* Label1 = nullptr;
  QCheckBox* chkAutoLoad = nullptr;
  QCheckBox* chkCommonfields = nullptr;
  QCheckBox* cbxHeadersPreview = nullptr;
  QCheckBox* chkAutoSave = nullptr;
  QCheckBox* chkShowFirst = nullptr;
  QCheckBox* chkUpdateExists = nullptr;
  QCheckBox* chkCryptAll = nullptr;
  QSpinBox* edtPwdL = nullptr;
  QCheckBox* chkCopyPwd = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnLoad = nullptr;
  QPlainTextEdit* memURL = nullptr;
  QCheckBox* chkAutoSite = nullptr;
  QCheckBox* chkDefault = nullptr;
  QTreeWidget* lvInputs = nullptr;
  QCheckBox* chkShowPasswords = nullptr;
  QMenu* pmuOptions = nullptr;
  QAction* mniValue = nullptr;
  QComboBox* cbxLinks = nullptr;
  QTreeWidget* lvCookie = nullptr;
  QPushButton* Button1 = nullptr;
  QPlainTextEdit* memOnCompleteScript = nullptr;
  QTableWidget* grdFields = nullptr;
  QPushButton* btnLoadFromProfile = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;
};

// The callers' sequence: a dialog on the browser's document in `mode`, shown
// modally and destroyed when it closes. True when OK saved it.
bool ShowOptionsDialog(QWidget* owner, std::shared_ptr<html::Document> document, std::uint8_t mode);
// The same for a process whose windows only a person can reach: where the
// environment scripts the dialogs, they answer this one too ("OK" stores what
// the dialog shows when it opens, anything else cancels); otherwise it is
// shown as above.
bool AnswerOrShowOptionsDialog(QWidget* owner, std::shared_ptr<html::Document> document,
                               std::uint8_t mode);
// The saved-URL editor's Edit: the site record of `url` without a page.
void EditSavedSite(QWidget* owner, const std::string& url);

}  // namespace korvane::options_dialog
