// Filling the dialog's views: options, common fields, the site's inputs and
// element to click, its script, and the page's cookies.
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>

#include "formfill/AutoClick.h"
#include "formfill/CommonFields.h"
#include "formfill/PageWalk.h"
#include "options_dialog/CookieFields.h"
#include "options_dialog/OptionsColumns.h"
#include "options_dialog/TfrmOptions.h"
#include "settings/InputRecords.h"
#include "settings/KorvaneOptions.h"
#include "settings/SettingsDocument.h"
#include "settings/SiteLookup.h"

namespace korvane::options_dialog {
namespace {

using formfill::AsciiUpper;
using settings::GetAttr;
using Opt = settings::TKorvaneOptions;

// Converts text to a QString with QString::fromStdString, which reads the bytes as UTF-8.
QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// Wraps the text in single quotes and doubles each quote inside it, so it's becomes 'it''s'. The
// end of the value stays clear even when the text holds a quote.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

// Reads an attribute as text. GetAttr is given an empty text as its default.
std::string TextAttr(pugi::xml_node node, const char* name) {
  return GetAttr(node, name, settings::AttrValue::Text("")).ToText();
}

// Reads an attribute as a truth value. GetAttr is given false as its default.
bool TruthAttr(pugi::xml_node node, const char* name) {
  return GetAttr(node, name, settings::AttrValue::Truth(false)).ToTruth();
}

}  // namespace

// Builds the caption of one entry in the links list. A button with value Go and name b, and with
// empty id, URL and type, reads: Text: 'Go'; Name: 'b'; ID: ''; URL: ''; Type: ''.
std::string CandidateText(const TLinkObject& link) {
  return "Text: " + Quoted(link.value) + "; Name: " + Quoted(link.name) +
         "; ID: " + Quoted(link.id) + "; URL: " + Quoted(link.url) + "; Type: " + Quoted(link.type);
}

// Turns stored line ends into the editor's: each CRLF and each lone CR becomes one LF, so
// "a\r\nb\rc" becomes "a\nb\nc". The bounds test keeps a CR at the very end from reading past the
// string.
std::string ScriptForMemo(const std::string& stored) {
  std::string memo;
  memo.reserve(stored.size());
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] == '\r') {
      memo += '\n';
      if (i + 1 < stored.size() && stored[i + 1] == '\n') ++i;
    } else {
      memo += stored[i];
    }
  }
  return memo;
}

// Turns the editor's LF line ends into CRLF and ends text that is not empty with a line break. So
// "x\ny" is stored as "x\r\ny\r\n", while empty text stays empty. The reserve estimates one added
// CR per 16 characters, plus two for the final break.
std::string ScriptForStorage(const std::string& memo) {
  std::string stored;
  stored.reserve(memo.size() + memo.size() / 16 + 2);
  for (char c : memo) {
    if (c == '\n')
      stored += "\r\n";
    else
      stored += c;
  }
  // After a round trip through storage, the script shows one trailing newline more than the user
  // typed, unless it already ended with one.
  if (!memo.empty() && memo.back() != '\n') stored += "\r\n";
  return stored;
}

// Copies the stored options into the General tab's controls. The password length arrives as a
// number and is cut to int, and the spin box keeps it within its range of 5 to 255.
void TfrmOptions::LoadOptions() {
  const auto truth = [](int index) { return settings::Options->GetOption(index).ToTruth(); };
  chkAutoLoad->setChecked(truth(Opt::kAutoload));
  cbxHeadersPreview->setChecked(truth(Opt::kHeaders));
  chkCommonfields->setChecked(truth(Opt::kAutoloadCommon));
  edtPwdL->setValue(
      static_cast<int>(settings::Options->GetOption(Opt::kPasswordLength).ToNumber()));
  chkCopyPwd->setChecked(truth(Opt::kPasswordCopy));
  chkAutoSave->setChecked(truth(Opt::kAutosave));
  chkShowFirst->setChecked(truth(Opt::kShowFirst));
  chkUpdateExists->setChecked(truth(Opt::kUpdateExisting));
}

// Fills one row per common field. The grid is first cut to zero rows, so no item from an earlier
// fill remains. Rows follow CommonFieldTable's order, and StoreOptions reads them back by that
// same row index.
void TfrmOptions::FillCommonFields() {
  const pugi::xml_node fields = settings::CommonFieldsNode(*settings::SettingsDoc);
  grdFields->setRowCount(0);
  grdFields->setRowCount(formfill::kCommonFieldCount);
  int row = 0;
  for (const formfill::CommonField& field : formfill::CommonFieldTable()) {
    auto* caption = new QTableWidgetItem(
        QString::fromUtf8(field.caption.data(), static_cast<int>(field.caption.size())));
    // The caption column is read-only, so only the value column can be edited.
    caption->setFlags(caption->flags() & ~Qt::ItemIsEditable);
    grdFields->setItem(row, 0, caption);
    const std::string key(field.key);
    grdFields->setItem(row, 1, new QTableWidgetItem(Q(TextAttr(fields, key.c_str()))));
    ++row;
  }
}

// Shows the site for the page's current address, or for siteUrl_ when there is no page.
// createdSite_ is true when the first lookup found no record for that address. StoreChanges later
// uses it to drop a record that has nothing of its own.
void TfrmOptions::FillSite() {
  const std::string address = document_ ? document_->Url() : siteUrl_;
  createdSite_ = !settings::FindSite(address, false, false);
  // Page calls wait in an event loop, where the document may be reloaded:
  // the view reads a copy of the record.
  pugi::xml_document copy;
  const pugi::xml_node site = settings::AppendCopy(copy, settings::FindSite(address, true, false));
  // rows_ and the list are cleared together: entry i of rows_ belongs to top-level item i, and
  // ShowRowValues and StoreInputRecords both rely on this.
  rows_.clear();
  lvInputs->clear();
  chkAutoSite->setChecked(TruthAttr(site, "noauto"));
  chkDefault->setChecked(TruthAttr(site, "default"));
  // With a page, the rows come from its inputs matched against the saved records, and the links
  // come from its buttons. Without a page, the rows are the saved records and the list holds only
  // the empty entry.
  if (document_) {
    const settings::InputRecordIndex records(site);
    formfill::ForEachPageInput(*document_, site, [&](const auto& element, pugi::xml_node) {
      AddInputRow(*element, records);
    });
    FillLinks(*document_);
  } else {
    AddSavedRows(site);
    candidates_.clear();
    cbxLinks->clear();
    cbxLinks->addItem(QString());
  }
  // Entry 0 is the empty entry, meaning no element to click. SelectStoredAutolink may then move
  // the selection to a stored one.
  cbxLinks->setCurrentIndex(0);
  SelectStoredAutolink(settings::AutolinkNode(site));
  memOnCompleteScript->setPlainText(Q(ScriptForMemo(TextAttr(site, "oncomplete"))));
}

// Adds one row for a page input. Radio buttons and check boxes are skipped, and an element whose
// reading throws is skipped through SkipOnError. A saved record ticks the row. With no record, the
// row is ticked only outside the options and cookie modes, for a TEXT or PASSWORD input that
// already holds text. For example, a TEXT input holding "bob" with no record is ticked, and its
// saved value shows "bob".
void TfrmOptions::AddInputRow(html::InputElement& element,
                              const settings::InputRecordIndex& records) {
  formfill::SkipOnError([&] {
    const std::string type = element.Type();
    const std::string upperType = AsciiUpper(type);
    if (upperType == "RADIO" || upperType == "CHECKBOX") return;
    InputRow row{.id = element.Id(), .name = element.Name(), .type = type};
    row.currentValue = element.Value();
    const std::optional<std::string> form = element.FormAction();
    row.hasForm = form.has_value();
    row.form = form.value_or("");
    const pugi::xml_node record = settings::FindInputRecord(records, row.id, row.name, row.form);
    bool ticked = false;
    if (record) {
      ticked = true;
      // A record without a value attribute is marked so that StoreInputRecords does not write an
      // empty value into it.
      row.savedValueAbsent = !record.attribute("value");
      row.savedValue = TextAttr(record, "value");
    } else {
      row.savedValue = row.currentValue;
      // An input left empty is not proposed: its record would empty what
      // the user types there before the next fill.
      ticked = !(mode_ & (kModeOptions | kModeCookies)) &&
               (upperType == "TEXT" || upperType == "PASSWORD") && !row.currentValue.empty();
    }
    AppendRow(std::move(row), ticked);
  });
}

// Lists the saved records of a site when there is no page. The i-th record of the copy is paired
// with the i-th record of the live site, so both lists must keep the same order. Every row starts
// ticked.
void TfrmOptions::AddSavedRows(pugi::xml_node site) {
  // The rows stand for the records of the document itself, not the copy.
  const pugi::xml_node stored = settings::FindSite(siteUrl_, false, false);
  std::vector<pugi::xml_node> own = settings::InputRecords(stored);
  std::size_t position = 0;
  for (pugi::xml_node record : settings::InputRecords(site)) {
    InputRow row{.id = TextAttr(record, "id"),
                 .name = TextAttr(record, "name"),
                 .type = TextAttr(record, "type"),
                 .savedValue = TextAttr(record, "value"),
                 .currentValue = TextAttr(record, "text")};
    row.savedValueAbsent = !record.attribute("value");
    if (position < own.size()) row.ownRecord.emplace(own[position]);
    ++position;
    AppendRow(std::move(row), true);
  }
}

// Adds the row's item with a check box in the ID column. The row is pushed into rows_ before
// ShowRowValues runs, because that call looks it up by the new item's index.
void TfrmOptions::AppendRow(InputRow row, bool ticked) {
  auto* item = new QTreeWidgetItem;
  item->setText(kColumnId, Q(row.id));
  item->setText(kColumnName, Q(row.name));
  item->setText(kColumnType, Q(row.type));
  if (row.hasForm) item->setText(kColumnForm, Q(row.form));
  item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
  item->setCheckState(kColumnId, ticked ? Qt::Checked : Qt::Unchecked);
  rows_.push_back(std::move(row));
  lvInputs->addTopLevelItem(item);
  ShowRowValues(lvInputs->topLevelItemCount() - 1);
}

// Writes the saved and current values of one row. Hidden passwords become one black circle per
// UTF-16 unit, so "abc" shows as three circles.
void TfrmOptions::ShowRowValues(int index) {
  const InputRow& row = rows_.at(static_cast<std::size_t>(index));
  const bool hidden = PasswordHidden(row);
  const auto shown = [hidden](const std::string& value) {
    const QString text = Q(value);
    return hidden ? QString(text.size(), QChar(0x25CF)) : text;
  };
  QTreeWidgetItem* item = lvInputs->topLevelItem(index);
  item->setText(kColumnSaved, shown(row.savedValue));
  item->setText(kColumnCurrent, shown(row.currentValue));
}

// Hides a value only while Show passwords is off and the type, in any case, is PASSWORD.
bool TfrmOptions::PasswordHidden(const InputRow& row) const {
  return !chkShowPasswords->isChecked() && AsciiUpper(row.type) == "PASSWORD";
}

void TfrmOptions::ShowAllRowValues() {
  for (int index = 0; index < lvInputs->topLevelItemCount(); ++index) ShowRowValues(index);
}

// Rebuilds the list of elements to click: the empty entry, then the main document's buttons, then
// each frame's. A frame that fails is skipped. linksBuilt_ tells StoreAutolink that the list was
// offered. The list stays disabled when it holds only the empty entry.
void TfrmOptions::FillLinks(html::Document& document) {
  candidates_.clear();
  cbxLinks->clear();
  cbxLinks->addItem(QString());
  AddDocumentLinks(document);
  const std::shared_ptr<html::FrameCollection> frames = document.Frames();
  const int count = frames->Length();
  for (int index = 0; index < count; ++index) {
    formfill::SkipOnError([&] { AddDocumentLinks(*frames->ItemDocument(index)); });
  }
  linksBuilt_ = true;
  cbxLinks->setEnabled(cbxLinks->count() > 1);
}

// The document's buttons in the order the fill's click looks for them: its
// inputs, then its BUTTON elements.
void TfrmOptions::AddDocumentLinks(html::Document& document) {
  const std::shared_ptr<html::InputCollection> inputs = document.Inputs();
  const std::string address = document.Url();
  AddLinks(*inputs, address);
  AddLinks(*document.Buttons(), address);
}

// Adds each input of type BUTTON, SUBMIT, RESET or IMAGE, in any case, as a candidate. An element
// with neither name nor id is left out, and an element that throws is skipped.
void TfrmOptions::AddLinks(html::InputCollection& inputs, const std::string& address) {
  const int count = inputs.Length();
  for (int index = 0; index < count; ++index) {
    formfill::SkipOnError([&] {
      const std::shared_ptr<html::InputElement> element = inputs.Item(index);
      TLinkObject link;
      link.type = element->Type();
      const std::string upperType = AsciiUpper(link.type);
      if (upperType != "BUTTON" && upperType != "SUBMIT" && upperType != "RESET" &&
          upperType != "IMAGE") {
        return;
      }
      link.name = element->Name();
      link.id = element->Id();
      if (link.name.empty() && link.id.empty()) return;
      link.value = element->Value();
      link.url = address;
      AddCandidate({std::move(link), false});
    });
  }
}

// The combo entry and candidates_ stay parallel, with candidate i at combo index i + 1 because of
// the empty entry.
void TfrmOptions::AddCandidate(Candidate candidate) {
  cbxLinks->addItem(Q(CandidateText(candidate.link)));
  candidates_.push_back(std::move(candidate));
}

// The stored element to click is selected where the page shows it (the last
// match); one that the page does not show stays as an entry of its own, so
// that OK keeps it until the user chooses the empty entry.
void TfrmOptions::SelectStoredAutolink(pugi::xml_node autolink) {
  if (!autolink) return;
  const TLinkObject stored{TextAttr(autolink, "id"), TextAttr(autolink, "name"),
                           TextAttr(autolink, "text"), TextAttr(autolink, "type"),
                           TextAttr(autolink, "url")};
  int selected = -1;
  for (std::size_t i = 0; i < candidates_.size(); ++i) {
    const TLinkObject& link = candidates_[i].link;
    // The stored text was trimmed by StoreAutolink, so the page's value is trimmed the same way
    // before it is compared.
    if (link.id == stored.id && link.name == stored.name &&
        formfill::TrimCaption(link.value) == stored.value && link.type == stored.type &&
        link.url == stored.url) {
      // The loop does not stop at a match, so the last matching candidate wins. The + 1 skips the
      // empty entry.
      selected = static_cast<int>(i) + 1;
    }
  }
  if (selected < 0) {
    // stored = true marks the entry so that StoreAutolink leaves the stored record as it is.
    AddCandidate({stored, true});
    selected = cbxLinks->count() - 1;
    cbxLinks->setEnabled(true);
  }
  cbxLinks->setCurrentIndex(selected);
}

// Lists the page's cookies as name and value pairs, taken from CookieRows. The list is cleared
// even when there is no page, and then stays empty.
void TfrmOptions::FillCookies() {
  lvCookie->clear();
  if (!document_) return;
  for (const CookieRow& cookie : CookieRows(document_->Cookie())) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, Q(cookie.name));
    item->setText(1, Q(cookie.value));
    lvCookie->addTopLevelItem(item);
  }
}

}  // namespace korvane::options_dialog
