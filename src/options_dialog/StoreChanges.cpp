// OK: what the dialog shows goes into the settings document and the file.
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <set>

#include "formfill/AutoClick.h"
#include "formfill/CommonFields.h"
#include "formfill/CompletionScript.h"
#include "formfill/PageWalk.h"
#include "options_dialog/OptionsColumns.h"
#include "options_dialog/TfrmOptions.h"
#include "platform/Error.h"
#include "platform/ui/Dialogs.h"
#include "settings/InputRecords.h"
#include "settings/KorvaneOptions.h"
#include "settings/SettingsDocument.h"
#include "settings/SiteLookup.h"

namespace korvane::options_dialog {
namespace {

using settings::AttrValue;
using settings::RemoveAttr;
using settings::SetAttr;
using Opt = settings::TKorvaneOptions;

constexpr const char* kSiteUrlChanged =
    "Cannot save settings - site URL was changed, probably, because of script test.";
constexpr const char* kPageGone = "The page is no longer available; the changes were not saved.";

std::string DeletedRecordQuestion(const std::string& url) {
  return "The saved information about " + url +
         " was deleted by another program while this window was open.\n\nSave it anew?";
}

// A site record with nothing of its own: it would only hide the default
// record of its host from its address.
bool IsEmptySite(pugi::xml_node site) {
  const auto off = [&](const char* name) {
    return !settings::GetAttr(site, name, AttrValue::Truth(false)).ToTruth();
  };
  return settings::InputRecords(site).empty() && !settings::AutolinkNode(site) &&
         settings::GetAttr(site, "oncomplete", AttrValue::Text("")).ToText().empty() &&
         off("noauto") && off("default");
}

}  // namespace

bool TfrmOptions::btnOkClick() {
  const std::string refusal = PageRefusal();
  if (!refusal.empty()) {
    ui::ShowMessage(refusal);
    return false;
  }
  try {
    if (!MaySaveDeletedRecord()) return false;
    StoreChanges();
  } catch (const std::exception& error) {
    ui::CurrentDialogs().Message("Error", error.what(), ui::Icon::Warning);
    return false;
  }
  accept();
  return true;
}

// A page that moved to another address, or whose document can no longer be
// read at all (a script that ran away ended it, the window went), is not the
// page whose inputs the dialog shows.
std::string TfrmOptions::PageRefusal() {
  if (siteUrl_.empty() || !document_) return "";
  try {
    return document_->Url() == siteUrl_ ? "" : kSiteUrlChanged;
  } catch (const PageGoneError&) {
    return kPageGone;
  } catch (const std::exception&) {
    return kSiteUrlChanged;  // its document was replaced: the page moved on
  }
}

// Only a record that was there when the dialog opened can have been deleted
// meanwhile. The question is asked with no lock held: the other program
// never waits for this user.
bool TfrmOptions::MaySaveDeletedRecord() {
  if (!(mode_ & kModeSite) || createdSite_) return true;
  {
    settings::SettingsLock lock;
    settings::ReloadIfChanged();
    if (settings::FindSite(siteUrl_, false, false)) return true;
  }
  return ui::CurrentDialogs().AskYesNo(ui::kAppTitle, DeletedRecordQuestion(siteUrl_),
                                       ui::Icon::Question);
}

void TfrmOptions::StoreChanges() {
  // One age check, before anything is written: a reload in the middle would
  // drop what was written before it. A pending import is left alone by it.
  settings::SettingsLock lock;
  settings::ReloadIfChanged();
  const bool existed = static_cast<bool>(settings::FindSite(siteUrl_, false, false));
  const pugi::xml_node site = settings::FindSite(siteUrl_, true, false);
  if (mode_ & kModeOptions) StoreOptions();
  if (mode_ & kModeSite) StoreSite(site);
  if ((createdSite_ || !existed) && IsEmptySite(site)) settings::RemoveElement(site);
  settings::SaveSettings();
}

void TfrmOptions::StoreOptions() {
  const auto set = [](int index, const AttrValue& value) {
    settings::Options->SetOption(index, value, Opt::AgeCheck::Skip);
  };
  const auto truth = [](const QCheckBox* box) { return AttrValue::Truth(box->isChecked()); };
  set(Opt::kAutoload, truth(chkAutoLoad));
  set(Opt::kAutoloadCommon, truth(chkCommonfields));
  set(Opt::kBarHeight, settings::Options->GetOption(Opt::kBarHeight, Opt::AgeCheck::Skip));
  set(Opt::kHeaders, truth(cbxHeadersPreview));
  set(Opt::kPasswordLength, AttrValue::Number(edtPwdL->value()));
  set(Opt::kPasswordCopy, truth(chkCopyPwd));
  set(Opt::kAutosave, truth(chkAutoSave));
  set(Opt::kShowFirst, truth(chkShowFirst));
  set(Opt::kUpdateExisting, truth(chkUpdateExists));

  pugi::xml_node fields = settings::CommonFieldsNode(*settings::SettingsDoc);
  if (!fields)
    fields = settings::AppendElement(settings::RootNode(*settings::SettingsDoc), "commonfields");
  int row = 0;
  for (const formfill::CommonField& field : formfill::CommonFieldTable()) {
    const QTableWidgetItem* cell = grdFields->item(row++, 1);
    const std::string value = cell ? cell->text().toStdString() : std::string();
    const std::string key(field.key);
    if (value.empty())
      RemoveAttr(fields, key.c_str());
    else
      SetAttr(fields, key.c_str(), AttrValue::Text(value));
  }
  std::vector<pugi::xml_node> marked = settings::MarkedInputRecords(*settings::SettingsDoc);
  for (auto record = marked.rbegin(); record != marked.rend(); ++record)
    settings::RemoveElement(*record);
}

void TfrmOptions::StoreSite(pugi::xml_node site) {
  SetAttr(site, "noauto", AttrValue::Truth(chkAutoSite->isChecked()));
  const std::string host =
      settings::AddressWithoutQuery(settings::GetAttr(site, "url", AttrValue::Text("")).ToText());
  if (chkDefault->isChecked()) {
    for (pugi::xml_node other : settings::DefaultSitesOfHost(*settings::SettingsDoc, host))
      SetAttr(other, "default", AttrValue::Truth(false));
  }
  SetAttr(site, "host", AttrValue::Text(host));
  SetAttr(site, "default", AttrValue::Truth(chkDefault->isChecked()));
  SetAttr(site, "oncomplete",
          AttrValue::Text(ScriptForStorage(memOnCompleteScript->toPlainText().toStdString())));
  StoreInputRecords(site);
  StoreAutolink(site);
}

void TfrmOptions::StoreInputRecords(pugi::xml_node site) {
  // The records that rows without a page were made from, taken before any
  // removal; after a reload they are found again by their keys.
  std::vector<pugi::xml_node> own(rows_.size());
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (!rows_[i].ownRecord) continue;
    try {
      pugi::xml_node record = rows_[i].ownRecord->Get();
      if (record.parent() == site) own[i] = record;
    } catch (const std::exception&) {
      // Freed by a reload: the row's keys find its record below.
    }
  }
  // Records a ticked row wrote: a later unticked row with the same keys (a
  // text and a hidden input of one name) must not remove them again.
  std::set<pugi::xml_node> kept;
  std::set<pugi::xml_node> removed;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const InputRow& row = rows_[i];
    const bool ticked =
        lvInputs->topLevelItem(static_cast<int>(i))->checkState(kColumnId) == Qt::Checked;
    pugi::xml_node record = own[i];
    if (!record) {
      record =
          settings::FindInputRecord(settings::InputRecordIndex(site), row.id, row.name, row.form);
    }
    if (record && removed.count(record) != 0) continue;
    if (record && ticked) {
      if (!row.savedValueAbsent) SetAttr(record, "value", AttrValue::Text(row.savedValue));
      kept.insert(record);
    } else if (record) {
      if (kept.count(record) != 0) continue;
      removed.insert(record);
      settings::RemoveElement(record);
    } else if (ticked && !(row.id.empty() && row.name.empty())) {
      // A record without id and name could never be found again.
      pugi::xml_node created = settings::AppendElement(site, "inbox");
      SetAttr(created, "id", AttrValue::Text(row.id + row.form));
      SetAttr(created, "name", AttrValue::Text(row.name + row.form));
      SetAttr(created, "value", AttrValue::Text(row.savedValue));
      SetAttr(created, "type", AttrValue::Text(formfill::AsciiUpper(row.type)));
      kept.insert(created);
    }
  }
}

void TfrmOptions::StoreAutolink(pugi::xml_node site) {
  const int selected = cbxLinks->currentIndex();
  pugi::xml_node autolink = settings::AutolinkNode(site);
  if (selected <= 0) {
    // Without a page and without a stored entry the list offered nothing:
    // an element to click that the user never saw is kept.
    const bool offered = linksBuilt_ || !candidates_.empty();
    if (offered && autolink) settings::RemoveElement(autolink);
    return;
  }
  const Candidate& candidate = candidates_.at(static_cast<std::size_t>(selected - 1));
  if (candidate.stored) return;  // kept as it is
  if (!autolink) autolink = settings::AppendElement(site, "autolink");
  SetAttr(autolink, "id", AttrValue::Text(candidate.link.id));
  SetAttr(autolink, "name", AttrValue::Text(candidate.link.name));
  SetAttr(autolink, "text", AttrValue::Text(formfill::TrimCaption(candidate.link.value)));
  SetAttr(autolink, "type", AttrValue::Text(candidate.link.type));
  SetAttr(autolink, "url", AttrValue::Text(candidate.link.url));
}

// The site's script as the fill runs it: the same program text and procedure,
// a fresh engine, the page as `document` when there is one.
void TfrmOptions::Button1Click() {
  formfill::RunCompletionScript(document_, memOnCompleteScript->toPlainText().toStdString());
}

}  // namespace korvane::options_dialog
