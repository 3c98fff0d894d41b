/*
 * Builds the options dialog in code and runs it: a General tab, a Common Fields tab and a Current
 * site tab, which holds Inputs, Script and Cookies tabs. SetMode's bits decide which tabs and
 * buttons show, and the dialog keeps the mode for the fill and store steps. ShowModal calls
 * FormShow first, which takes a settings snapshot, fills the controls from the settings and the
 * page, and widens the inputs list, and only then runs exec. OK stores what the controls show,
 * while Cancel, Close, Esc and the close box all go through reject, which discards the snapshot's
 * changes. Three free functions open the dialog for a page, for a page with a possible preset
 * answer, or for a saved address.
 */
#include "options_dialog/TfrmOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "options_dialog/OptionsColumns.h"
#include "platform/ui/Dialogs.h"

namespace korvane::options_dialog {
namespace {

// Makes a check box with a UTF-8 caption and the object name given.
QCheckBox* CheckBox(const char* objectName, const char* caption) {
  auto* box = new QCheckBox(QString::fromUtf8(caption));
  box->setObjectName(objectName);
  return box;
}

// kMaxFittedColumn is the widest, in pixels, that FitToContents makes any column. kFittedRows is
// how many rows ContentWidth measures.
constexpr int kMaxFittedColumn = 320;
constexpr int kFittedRows = 50;

// The widest cell of the first rows of the column, or its caption. Measured
// as text, and only over the rows a first look shows and some more: shaping
// every cell of a page of a few hundred inputs costs more than the rest of
// the dialog's opening.
int ContentWidth(const QTreeWidget& list, int column) {
  const QFontMetrics metrics = list.fontMetrics();
  QStyle* style = list.style();
  // Padding covers the focus-frame margin plus one pixel on each side, and the layout spacing on
  // each side.
  int padding = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1) +
                2 * style->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &list);
  if (column == 0) {  // the check box before the caption
    padding += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &list) +
               style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &list);
  }
  int widest = 0;
  const int rows = std::min(list.topLevelItemCount(), kFittedRows);
  for (int row = 0; row < rows; ++row)
    widest = std::max(widest, metrics.horizontalAdvance(list.topLevelItem(row)->text(column)));
  // A column is never fitted narrower than its header needs. For example, text 100 wide with
  // padding 20 and a header hint of 60 gives 120.
  return std::max(widest + padding, list.header()->sectionSizeHint(column));
}

// autoDefault is off, so a focused tool button does not take Enter from OK, the dialog's default
// button.
QPushButton* Button(const char* objectName, const char* caption) {
  auto* button = new QPushButton(QString::fromUtf8(caption));
  button->setObjectName(objectName);
  button->setAutoDefault(false);
  return button;
}

// The product's picture: a form with a filled line, drawn rather than shipped.
QPixmap ProductPicture() {
  QPixmap picture(32, 32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(0x2f, 0x6f, 0xb3));
  painter.setPen(Qt::NoPen);
  // A rounded square with a one-pixel margin, two white bars standing for input lines, and a short
  // coloured stroke inside the first bar as its filled text.
  painter.drawRoundedRect(1, 1, 30, 30, 6, 6);
  painter.setBrush(Qt::white);
  painter.drawRect(6, 8, 20, 5);
  painter.drawRect(6, 18, 20, 5);
  painter.setBrush(QColor(0xf2, 0xb1, 0x34));
  painter.drawRect(8, 10, 10, 1);
  return picture;
}

}  // namespace

// Builds every tab before adding it, then the OK and Cancel row. Connect runs last because it
// needs every widget pointer set. The dialog is then centred on its screen's available area.
TfrmOptions::TfrmOptions(QWidget* owner) : QDialog(owner) {
  setObjectName("frmOptions");
  setWindowTitle("IE Korvane options");
  resize(354, 455);
  pgcMain = new QTabWidget;
  pgcMain->setObjectName("pgcMain");
  tabGeneral = new QWidget;
  tabFields = new QWidget;
  tabSite = new QWidget;
  tabGeneral->setObjectName("tabGeneral");
  tabFields->setObjectName("tabFields");
  tabSite->setObjectName("tabSite");
  BuildGeneralTab(tabGeneral);
  BuildFieldsTab(tabFields);
  BuildSiteTab(tabSite);
  pgcMain->addTab(tabGeneral, "General");
  pgcMain->addTab(tabFields, "Common Fields");
  pgcMain->addTab(tabSite, "Current site");

  btnOk = new QPushButton("OK");
  btnOk->setObjectName("btnOk");
  // OK is the default button, and Cancel does not take over Enter when it has focus.
  btnOk->setDefault(true);
  btnCancel = new QPushButton("Cancel");
  btnCancel->setObjectName("btnCancel");
  btnCancel->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pgcMain);
  layout->addLayout(buttons);
  Connect();
  if (QScreen* screen = this->screen())
    move(screen->availableGeometry().center() - rect().center());
}

TfrmOptions::~TfrmOptions() = default;

void TfrmOptions::BuildGeneralTab(QWidget* tab) {
  imgScript = new QLabel;
  imgScript->setObjectName("imgScript");
  imgScript->setPixmap(ProductPicture());
  Label1 = new QLabel(kVersionCaption);
  Label1->setObjectName("Label1");
  auto* label2 = new QLabel("Fills the forms of the pages you visit.");
  label2->setObjectName("Label2");
  auto* titles = new QVBoxLayout;
  titles->addWidget(Label1);
  titles->addWidget(label2);
  auto* header = new QHBoxLayout;
  header->addWidget(imgScript);
  header->addLayout(titles, 1);

  chkAutoLoad = CheckBox("chkAutoLoad", "Autoload saved input data");
  chkCommonfields = CheckBox("chkCommonfields", "Autoload common fields");
  cbxHeadersPreview = CheckBox("cbxHeadersPreview", "Preview headers before navigate");
  chkAutoSave = CheckBox("chkAutoSave", "Autosave input data on post");
  chkShowFirst = CheckBox("chkShowFirst", "Show save dialog at first time");
  // These boxes are disabled: the user sees their state but cannot change it. LoadOptions and
  // StoreOptions still read and write chkShowFirst and chkUpdateExists, but not chkCryptAll.
  chkShowFirst->setChecked(true);
  chkShowFirst->setEnabled(false);
  chkUpdateExists = CheckBox("chkUpdateExists", "Update saved values");
  chkUpdateExists->setEnabled(false);
  auto* label3 = new QLabel("Security");
  label3->setObjectName("Label3");
  chkCryptAll = CheckBox("chkCryptAll", "Encrypt data with Microsoft CryptoAPI");
  chkCryptAll->setEnabled(false);
  edtPwdL = new QSpinBox;
  edtPwdL->setObjectName("edtPwdL");
  // LoadOptions' value is clamped to this range.
  edtPwdL->setRange(5, 255);
  edtPwdL->setValue(10);
  auto* passwordLength = new QHBoxLayout;
  passwordLength->addWidget(new QLabel("Generate passwords"));
  passwordLength->addWidget(edtPwdL);
  passwordLength->addWidget(new QLabel("characters long"));
  passwordLength->addStretch();
  chkCopyPwd = CheckBox("chkCopyPwd", "Copy generated passwords to clipboard");
  btnSave = Button("btnSave", "Save to file");
  btnLoad = Button("btnLoad", "Load from file");
  auto* fileButtons = new QHBoxLayout;
  fileButtons->addWidget(btnSave);
  fileButtons->addWidget(btnLoad);
  fileButtons->addStretch();

  auto* layout = new QVBoxLayout(tab);
  layout->addLayout(header);
  for (QWidget* box : {chkAutoLoad, chkCommonfields, cbxHeadersPreview, chkAutoSave, chkShowFirst,
                       chkUpdateExists}) {
    layout->addWidget(box);
  }
  layout->addWidget(label3);
  layout->addWidget(chkCryptAll);
  layout->addLayout(passwordLength);
  layout->addWidget(chkCopyPwd);
  layout->addStretch();
  layout->addLayout(fileButtons);
}

void TfrmOptions::BuildFieldsTab(QWidget* tab) {
  // Two columns, caption and value. FillCommonFields sets the rows each time the dialog is filled.
  grdFields = new QTableWidget(0, 2);
  grdFields->setObjectName("grdFields");
  grdFields->setHorizontalHeaderLabels({"Field", "Value"});
  grdFields->setColumnWidth(0, 150);
  grdFields->setColumnWidth(1, 166);
  grdFields->verticalHeader()->hide();
  // Compact rows, so that most of the 17 fields show without scrolling.
  grdFields->verticalHeader()->setDefaultSectionSize(grdFields->fontMetrics().height() + 6);
  grdFields->horizontalHeader()->setStretchLastSection(true);
  btnLoadFromProfile = Button("btnLoadFromProfile", "Load from IE profile");
  auto* layout = new QVBoxLayout(tab);
  layout->addWidget(grdFields);
  layout->addWidget(btnLoadFromProfile, 0, Qt::AlignLeft);
}

void TfrmOptions::BuildSiteTab(QWidget* tab) {
  // Shows the address only: read-only, frameless and about two lines high.
  memURL = new QPlainTextEdit;
  memURL->setObjectName("memURL");
  memURL->setReadOnly(true);
  memURL->setFrameShape(QFrame::NoFrame);
  memURL->setFixedHeight(40);
  chkAutoSite = CheckBox("chkAutoSite", "Do not autoload inputs from this site");
  chkDefault = CheckBox("chkDefault", "Use inputs from this url as a defaults");
  pgcSite = new QTabWidget;
  pgcSite->setObjectName("pgcSite");
  tabInputs = BuildInputsTab();
  tabScript = BuildScriptTab();
  tabCookies = BuildCookiesTab();
  pgcSite->addTab(tabInputs, "Inputs");
  pgcSite->addTab(tabScript, "Script");
  pgcSite->addTab(tabCookies, "Cookies");
  auto* layout = new QVBoxLayout(tab);
  layout->addWidget(memURL);
  layout->addWidget(chkAutoSite);
  layout->addWidget(chkDefault);
  layout->addWidget(pgcSite, 1);
}

// The header labels follow the InputColumn order, which AppendRow and StoreInputRecords use for
// the ID check box and for the values. The Form column keeps its default width.
QWidget* TfrmOptions::BuildInputsTab() {
  auto* tab = new QWidget;
  tab->setObjectName("tabInputs");
  lvInputs = new QTreeWidget;
  lvInputs->setObjectName("lvInputs");
  lvInputs->setRootIsDecorated(false);
  lvInputs->setUniformRowHeights(true);
  lvInputs->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Cells cannot be edited in place. Values change only through the menu and double-click
  // handlers.
  lvInputs->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvInputs->setHeaderLabels({"ID", "Name", "Type", "Saved value", "Current value", "Form"});
  lvInputs->setColumnWidth(kColumnId, 75);
  lvInputs->setColumnWidth(kColumnName, 75);
  lvInputs->setColumnWidth(kColumnType, 40);
  lvInputs->setColumnWidth(kColumnSaved, 80);
  lvInputs->setColumnWidth(kColumnCurrent, 80);
  lvInputs->setContextMenuPolicy(Qt::CustomContextMenu);
  // The menu is parented to the dialog, so it is deleted with it.
  pmuOptions = new QMenu(this);
  pmuOptions->setObjectName("pmuOptions");
  mniValue = pmuOptions->addAction("Change saved value");
  mniValue->setObjectName("mniValue");
  chkShowPasswords = CheckBox("chkShowPasswords", "Show passwords");
  cbxLinks = new QComboBox;
  cbxLinks->setObjectName("cbxLinks");
  // A long caption must not widen the dialog: the list shows it whole.
  cbxLinks->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cbxLinks->setMinimumContentsLength(20);
  auto* layout = new QVBoxLayout(tab);
  layout->addWidget(lvInputs, 1);
  layout->addWidget(chkShowPasswords);
  layout->addWidget(new QLabel("Click on this after load"));
  layout->addWidget(cbxLinks);
  return tab;
}

QWidget* TfrmOptions::BuildScriptTab() {
  auto* tab = new QWidget;
  tab->setObjectName("tabScript");
  Button1 = Button("Button1", "Test");
  memOnCompleteScript = new QPlainTextEdit;
  memOnCompleteScript->setObjectName("memOnCompleteScript");
  memOnCompleteScript->setLineWrapMode(QPlainTextEdit::NoWrap);
  auto* layout = new QVBoxLayout(tab);
  layout->addWidget(Button1, 0, Qt::AlignLeft);
  layout->addWidget(memOnCompleteScript, 1);
  return tab;
}

QWidget* TfrmOptions::BuildCookiesTab() {
  auto* tab = new QWidget;
  tab->setObjectName("tabCookies");
  lvCookie = new QTreeWidget;
  lvCookie->setObjectName("lvCookie");
  lvCookie->setRootIsDecorated(false);
  lvCookie->setUniformRowHeights(true);
  lvCookie->setHeaderLabels({"Cookie", "Value"});
  lvCookie->setColumnWidth(0, 150);
  lvCookie->setColumnWidth(1, 175);
  auto* layout = new QVBoxLayout(tab);
  layout->addWidget(lvCookie);
  return tab;
}

// Most handlers run inside Guarded, so an exception shows a message instead of escaping the slot.
// btnOkClick catches its own errors, and reject guards its own call. For the context menu,
// pmuOptionsPopup runs before the menu pops up at the clicked point.
void TfrmOptions::Connect() {
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
  connect(btnSave, &QPushButton::clicked, this, [this] { Guarded([this] { btnSaveClick(); }); });
  connect(btnLoad, &QPushButton::clicked, this, [this] { Guarded([this] { btnLoadClick(); }); });
  connect(btnLoadFromProfile, &QPushButton::clicked, this,
          [this] { Guarded([this] { btnLoadFromProfileClick(); }); });
  connect(mniValue, &QAction::triggered, this, [this] { Guarded([this] { mniValueClick(); }); });
  connect(lvInputs, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    pmuOptionsPopup();
    pmuOptions->popup(lvInputs->viewport()->mapToGlobal(at));
  });
  connect(lvInputs, &QTreeWidget::itemDoubleClicked, this,
          [this] { Guarded([this] { lvInputsDblClick(); }); });
  // Redraws every row's values, masked or plain, when Show passwords changes.
  connect(chkShowPasswords, &QCheckBox::toggled, this, [this] { ShowAllRowValues(); });
}

// Keeps the mode bits for the fill and store steps, and shows only the tabs they call for. The
// site tab shows for either site or cookies. Cookie-info mode hides OK, renames Cancel to Close
// and changes the title. kModeSaveCaption renames OK to Save.
void TfrmOptions::SetMode(std::uint8_t mode) {
  mode_ = mode;
  const bool options = mode & kModeOptions;
  const bool site = mode & kModeSite;
  const bool cookies = mode & kModeCookies;
  pgcMain->setTabVisible(pgcMain->indexOf(tabGeneral), options);
  pgcMain->setTabVisible(pgcMain->indexOf(tabFields), options);
  pgcMain->setTabVisible(pgcMain->indexOf(tabSite), site || cookies);
  pgcSite->setTabVisible(pgcSite->indexOf(tabCookies), cookies);
  pgcSite->setTabVisible(pgcSite->indexOf(tabInputs), site);
  pgcSite->setTabVisible(pgcSite->indexOf(tabScript), site);
  btnOk->setVisible(mode != kModeCookieInfo);
  if (mode == kModeCookieInfo) {
    btnCancel->setText("Close");
    setWindowTitle("IE Korvane Info");
  }
  // Opens on General when options are shown, otherwise on the site tab, and inside it on Inputs
  // when the site is shown, otherwise on Cookies.
  pgcMain->setCurrentWidget(options ? tabGeneral : tabSite);
  pgcSite->setCurrentWidget(site ? tabInputs : tabCookies);
  if (mode & kModeSaveCaption) btnOk->setText("Save");
}

// Fills the controls before exec, so the dialog appears already filled and sized.
int TfrmOptions::ShowModal() {
  FormShow();
  return exec();
}

// Takes the snapshot before anything is filled, because FillSite's lookup can change the document
// in memory and Cancel must be able to drop that. An error while filling disables OK through
// FillingFailed. The width is fitted after filling, since it is measured from the rows.
void TfrmOptions::FormShow() {
  snapshot_ = std::make_unique<settings::SettingsSnapshot>();
  chkShowPasswords->setChecked(false);
  try {
    // siteUrl_ is taken from the page only when no address was set, so PageRefusal can later tell
    // whether the page moved.
    if (siteUrl_.empty() && document_) siteUrl_ = document_->Url();
    LoadControls();
  } catch (const std::exception& error) {
    FillingFailed(error.what());
  }
  if (mode_ & kModeSite) FitToContents();
}

// Widens each column to its content, up to kMaxFittedColumn, and never narrows one. It then grows
// the dialog to the width its layout needs, but to no more than 90% of the screen. For example,
// with 900 needed, a 1280 screen allows 900, while an 800 screen allows only 720.
void TfrmOptions::FitToContents() {
  const int columns = lvInputs->columnCount();
  int wanted = 0;
  for (int column = 0; column < columns; ++column) {
    // A very long value is cut rather than pushing the others out of sight.
    const int fit = std::min(ContentWidth(*lvInputs, column), kMaxFittedColumn);
    lvInputs->setColumnWidth(column, std::max(lvInputs->columnWidth(column), fit));
    wanted += lvInputs->columnWidth(column);
  }
  // The width the layout needs around a list that wide, before it is shown.
  const auto needFor = [this](int listWidth) {
    lvInputs->setMinimumWidth(listWidth);
    // Each level up to the dialog caches what it measured of the one inside.
    for (QWidget* widget = lvInputs;; widget = widget->parentWidget()) {
      widget->updateGeometry();
      if (widget->layout() != nullptr) widget->layout()->invalidate();
      if (widget == this) break;
    }
    return minimumSizeHint().width();
  };
  const int needed = needFor(wanted + lvInputs->frameWidth() * 2);
  // Clears the temporary minimum width, so the user can still make the dialog narrower afterwards.
  needFor(0);
  // The dialog only grows: if it is already wide enough, nothing changes.
  if (needed <= width()) return;
  int fitted = needed;
  QScreen* screen = this->screen();
  if (screen) fitted = std::min(fitted, screen->availableGeometry().width() * 9 / 10);
  resize(std::max(fitted, width()), height());
  if (screen) move(screen->availableGeometry().center() - rect().center());
}

// Re-enables OK first, since an earlier failed fill may have disabled it. Options, address, site
// and cookies are filled in that order. An exception stops at that point and is handled by
// FormShow.
void TfrmOptions::LoadControls() {
  btnOk->setEnabled(true);
  if (mode_ & kModeOptions) {
    LoadOptions();
    FillCommonFields();
  }
  // Shows the page's current address, or the saved one when there is no page.
  memURL->setPlainText(QString::fromStdString(document_ ? document_->Url() : siteUrl_));
  if (mode_ & kModeSite) FillSite();
  if (mode_ & kModeCookies) FillCookies();
}

// Half-filled controls must never be written over the stored values: only
// Cancel is left.
void TfrmOptions::FillingFailed(const std::string& error) {
  btnOk->setEnabled(false);
  ui::CurrentDialogs().Message("Error", error, ui::Icon::Warning);
}

void TfrmOptions::reject() {
  // Esc, Cancel, Close and the window's close box alike: whatever this dialog
  // put into the document in memory (a site record, an import) is dropped.
  Guarded([this] { btnCancelClick(); });
  QDialog::reject();
}

// Drops what this dialog put into the document in memory. It does nothing when no snapshot was
// taken.
void TfrmOptions::btnCancelClick() {
  if (snapshot_) snapshot_->DiscardChanges();
}

// Only std::exception is caught and reported. Any other exception passes on.
void TfrmOptions::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ui::CurrentDialogs().Message("Error", error.what(), ui::Icon::Warning);
  }
}

// Returns the selected row's index, which is also its index in rows_. It returns -1 when there is
// no current item or the current item is not selected.
int TfrmOptions::SelectedRow() const {
  QTreeWidgetItem* item = lvInputs->currentItem();
  if (item == nullptr || !item->isSelected()) return -1;
  return lvInputs->indexOfTopLevelItem(item);
}

// Opens the dialog for a page in the given mode. It returns true only when the dialog was
// accepted.
bool ShowOptionsDialog(QWidget* owner, std::shared_ptr<html::Document> document,
                       std::uint8_t mode) {
  TfrmOptions dialog(owner);
  dialog.SetDocument(std::move(document));
  dialog.SetMode(mode);
  return dialog.ShowModal() == QDialog::Accepted;
}

// Fills the dialog without showing it, then asks for a preset answer matched by the window title
// that SetMode just set. With no answer, the dialog is shown as usual. A yes runs the OK path, and
// if OK refuses or fails, the changes are discarded as for a no.
bool AnswerOrShowOptionsDialog(QWidget* owner, std::shared_ptr<html::Document> document,
                               std::uint8_t mode) {
  TfrmOptions dialog(owner);
  dialog.SetDocument(std::move(document));
  dialog.SetMode(mode);
  dialog.FormShow();
  const std::optional<bool> ok =
      ui::CurrentDialogs().AnswerForWindow(dialog.windowTitle().toStdString());
  if (!ok) return dialog.exec() == QDialog::Accepted;
  if (*ok && dialog.btnOkClick()) return true;
  dialog.btnCancelClick();
  return false;
}

// Edits the saved record of an address without a page. The dialog's result is not used.
void EditSavedSite(QWidget* owner, const std::string& url) {
  TfrmOptions dialog(owner);
  dialog.SetSiteUrl(url);
  dialog.SetMode(kModeSaveUrl);
  dialog.ShowModal();
}

}  // namespace korvane::options_dialog
