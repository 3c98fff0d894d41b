// The dialog's smaller actions: changing a saved value, export and import,
// and the common fields from the user's profile.
#include <QMenu>
#include <QTableWidget>
#include <QTreeWidget>

#include "formfill/CommonFields.h"
#include "options_dialog/OptionsColumns.h"
#include "options_dialog/TfrmOptions.h"
#include "platform/html/UserProfile.h"
#include "platform/ui/Dialogs.h"
#include "settings/SettingsFile.h"

namespace korvane::options_dialog {
namespace {

// This is a Qt file dialog filter: entries are separated by ";;", each a label with its patterns
// in brackets.
constexpr const char* kSettingsFilter = "XML files (*.xml);;All files (*)";
// The party named to the user when the profile is asked for.
constexpr const char* kProfileDomain = "DOMAIN=https://korvane.olmarine.example/";
constexpr int kProfileUsage = 8;

// File dialogs start in the installation folder, else in the home folder.
std::string StartFolder() {
  // settings::InstallDir wins when it is set; without HOME as well, the start folder is empty.
  if (!settings::InstallDir.empty()) return settings::InstallDir;
  const char* home = std::getenv("HOME");
  return home ? home : "";
}

// The input as the list names it: its id, else its name, else its type.
std::string InputLabel(const std::string& id, const std::string& name, const std::string& type) {
  // An id "email" gives "email" in quotes; with no id or name and type "text", the label is "the
  // text input without id or name".
  if (!id.empty()) return "\"" + id + "\"";
  if (!name.empty()) return "\"" + name + "\"";
  return type.empty() ? "the input without id or name"
                      : "the " + type + " input without id or name";
}

}  // namespace

void TfrmOptions::pmuOptionsPopup() {
  mniValue->setEnabled(SelectedRow() >= 0);
}

void TfrmOptions::lvInputsDblClick() {
  if (SelectedRow() >= 0) mniValueClick();
}

void TfrmOptions::mniValueClick() {
  const int row = SelectedRow();
  if (row < 0) return;
  const InputRow& input = rows_[static_cast<std::size_t>(row)];
  const std::optional<std::string> value = ui::CurrentDialogs().InputBox(
      "Enter new value", "Enter new value for " + InputLabel(input.id, input.name, input.type),
      input.savedValue, PasswordHidden(input));
  // Nothing changes when the box gives no value.
  if (value) SetSavedValue(row, *value);
}

void TfrmOptions::SetSavedValue(int row, const std::string& value) {
  InputRow& input = rows_[static_cast<std::size_t>(row)];
  input.savedValue = value;
  input.savedValueAbsent = false;
  ShowRowValues(row);
  // Setting a value also ticks the row's check box in the id column.
  lvInputs->topLevelItem(row)->setCheckState(kColumnId, Qt::Checked);
}

void TfrmOptions::btnSaveClick() {
  const std::optional<std::string> path =
      ui::CurrentDialogs().SaveFileName("Save to file", kSettingsFilter, StartFolder());
  if (path) settings::ExportSettings(*path);
}

void TfrmOptions::btnLoadClick() {
  const std::optional<std::string> path =
      ui::CurrentDialogs().OpenFileName("Load from file", kSettingsFilter, StartFolder());
  if (!path) return;
  settings::ImportSettings(*path);
  try {
    // Import errors are not caught here; a failure while reloading the controls is reported
    // through FillingFailed rather than escaping the click.
    LoadControls();
  } catch (const std::exception& error) {
    FillingFailed(error.what());
  }
}

void TfrmOptions::btnLoadFromProfileClick() {
  // The profile is looked up again on every call: the open document's profile when there is one,
  // else the browser's.
  const auto profile = [this] {
    return document_ ? document_->Profile() : html::BrowserUserProfile();
  };
  const auto& fields = formfill::CommonFieldTable();
  // The read needs this order: clear, add each vCard name, then DoReadRequest, and only then
  // GetAttribute.
  profile()->ClearRequest();
  for (const formfill::CommonField& field : fields) {
    if (!field.vcardName.empty()) profile()->AddReadRequest(std::string(field.vcardName));
  }
  profile()->DoReadRequest(kProfileUsage, ui::kAppTitle, kProfileDomain);
  // A grid row and a table entry share an index; entries without a vCard name are skipped.
  for (int row = 0; row < formfill::kCommonFieldCount; ++row) {
    const formfill::CommonField& field = fields[static_cast<std::size_t>(row)];
    if (field.vcardName.empty()) continue;
    const std::string value = profile()->GetAttribute(std::string(field.vcardName));
    // An empty attribute leaves the cell as it is, so missing profile data never blanks a value
    // already there.
    if (value.empty()) continue;
    QTableWidgetItem* cell = grdFields->item(row, 1);
    // setItem hands the new cell to the grid, which owns it from then on.
    if (cell == nullptr) grdFields->setItem(row, 1, cell = new QTableWidgetItem);
    cell->setText(QString::fromStdString(value));
  }
  // This puts the dialog in front again and gives it the focus once the read is done.
  raise();
  activateWindow();
}

}  // namespace korvane::options_dialog
