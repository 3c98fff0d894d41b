/*
 * Builds the saved-URL window: a one-column tree view over a SiteListModel, filled from the
 * settings document's site records, with a context menu of Edit, Delete, Open and Cancel.
 * Double-clicks, the menu's actions and the list's keys (caught by an event filter) all end in
 * RunOnSelected. RunOnSelected takes the selected row as a persistent index and queues the command
 * on the process's command queue. When the command runs, it first checks that the window and the
 * row still exist, and only then do EditSite, DeleteSite or OpenSite touch the model or the
 * settings store. An overlay label shows a hint whenever the model has no rows.
 */
#include "app/TfrmMain.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTreeView>
#include <QVBoxLayout>
#include <vector>

#include "app/HotTrackDelegate.h"
#include "app/SiteListModel.h"
#include "app/WebAddress.h"
#include "platform/ui/CommandQueue.h"
#include "platform/ui/Dialogs.h"
#include "settings/SettingsDocument.h"
#include "settings/SettingsFile.h"
#include "settings/SiteLookup.h"
#include "settings/SiteRemoval.h"

namespace korvane::app {
namespace {

constexpr const char* kNothingToDelete = "No information stored. Nothing to delete";
constexpr const char* kDeleteCaption = "Delete confirmation";
constexpr const char* kDeleteQuestion = "Do you wish to delete saved information about this site?";
constexpr const char* kNothingToEdit = "This entry has no address, so there is nothing to edit.";

constexpr const char* kEmptyHint =
    "No saved addresses yet: press Save in the bar on a page with a form.";

// Used when openUrl_ returns false. The address is quoted as QUrl renders it, which may differ
// from the stored text.
std::string NoBrowserText(const QUrl& url) {
  return "\"" + url.toString().toStdString() +
         "\" was not opened: no web browser could be started. Set a default web browser for "
         "your desktop and try again.";
}

// Used when WebAddress refused the text. No URL could be made of it, so the row's text is quoted
// as stored.
std::string NotOpenedText(const QString& text) {
  return "\"" + text.toStdString() +
         "\" was not opened: only web addresses (http and https) are handed to the web browser.";
}

// A record without url has no address to look it up by.
bool RecordExists(const SiteListModel::Row& row) {
  // The short-circuit keeps a row without url from being looked up by its placeholder text
  // "blank", as if that were an address.
  return row.hasUrl && settings::SiteRecordExists(row.text.toStdString());
}

// Uses the same guard as RecordExists: a row without url answers false without calling the store.
bool RemoveRecordOf(const SiteListModel::Row& row) {
  return row.hasUrl && settings::RemoveSiteRecord(row.text.toStdString());
}

}  // namespace

// Returns false when QDesktopServices could not hand the address to any handler, which OpenSite
// reports as NoBrowserText.
bool TfrmMain::OpenInWebBrowser(const QUrl& url) {
  return QDesktopServices::openUrl(url);
}

TfrmMain::TfrmMain(SiteEditor editSite, UrlOpener openUrl, QWidget* parent)
    : QWidget(parent),
      editSite_(std::move(editSite)),
      openUrl_(std::move(openUrl)),
      model_(new SiteListModel(this)) {
  setWindowTitle(QStringLiteral("IE Korvane: Edit saved URLs"));
  move(298, 162);
  resize(512, 385);
  // Paints the window's background in the palette's button colour, so the form's face matches the
  // button face.
  QPalette face = palette();
  face.setColor(QPalette::Window, face.color(QPalette::Button));
  setPalette(face);
  setAutoFillBackground(true);
  // Order matters. BuildMenu attaches to lvMain_, which BuildControls creates, and FormCreate's
  // ShowWhetherEmpty needs emptyHint_.
  BuildControls();
  BuildMenu();
  FormCreate();
}

void TfrmMain::BuildControls() {
  panel1_ = new QFrame(this);
  panel1_->setObjectName(QStringLiteral("Panel1"));
  panel1_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  lvMain_ = new QTreeView(panel1_);
  lvMain_->setObjectName(QStringLiteral("lvMain"));
  lvMain_->setFrameShape(QFrame::NoFrame);
  lvMain_->setRootIsDecorated(false);
  lvMain_->setItemsExpandable(false);
  lvMain_->setUniformRowHeights(true);  // keeps 10,000 rows cheap to lay out
  lvMain_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvMain_->setSelectionMode(QAbstractItemView::SingleSelection);
  lvMain_->setModel(model_);
  lvMain_->header()->setStretchLastSection(false);
  lvMain_->header()->setSectionsMovable(false);
  lvMain_->header()->resizeSection(0, 500);
  new HotTrackDelegate(lvMain_);
  connect(lvMain_, &QAbstractItemView::doubleClicked, this, &TfrmMain::lvMainDblClick);
  // Key presses and keyboard context-menu events of the list go through eventFilter before the
  // view sees them.
  lvMain_->installEventFilter(this);
  // The label is a child of the viewport, so it sits at the top-left of the rows' area. It is
  // sized once, to its text.
  emptyHint_ = new QLabel(QString::fromLatin1(kEmptyHint), lvMain_->viewport());
  emptyHint_->setObjectName(QStringLiteral("lblEmpty"));
  emptyHint_->setMargin(4);
  emptyHint_->setEnabled(false);  // drawn as a hint, not as a row
  emptyHint_->move(0, 0);
  emptyHint_->resize(emptyHint_->sizeHint());
  // All three signals re-check emptiness, so the hint follows every change of the row count,
  // including DeleteSite's RemoveRowAt.
  connect(model_, &QAbstractItemModel::modelReset, this, &TfrmMain::ShowWhetherEmpty);
  connect(model_, &QAbstractItemModel::rowsRemoved, this, &TfrmMain::ShowWhetherEmpty);
  connect(model_, &QAbstractItemModel::rowsInserted, this, &TfrmMain::ShowWhetherEmpty);

  auto* panelLayout = new QVBoxLayout(panel1_);
  panelLayout->setContentsMargins(2, 2, 2, 2);
  panelLayout->addWidget(lvMain_);
  auto* formLayout = new QVBoxLayout(this);
  formLayout->setContentsMargins(0, 0, 0, 0);
  formLayout->addWidget(panel1_);
}

void TfrmMain::BuildMenu() {
  pmuMain_ = new QMenu(this);
  pmuMain_->setObjectName(QStringLiteral("pmuMain"));
  // Gives each action an object name matching its member, so it can be found by name.
  auto add = [this](const char* name, const char* caption) {
    QAction* action = pmuMain_->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    return action;
  };
  mnuEdit_ = add("mnuEdit", "Edit");
  mnuDelete_ = add("mnuDelete", "Delete");
  mnuOpen_ = add("mnuOpen", "Open");
  pmuMain_->addSeparator();
  add("Cancel1", "Cancel");  // only closes the menu
  // The default item; Qt's styles do not draw it bold by themselves.
  pmuMain_->setDefaultAction(mnuEdit_);
  QFont bold = mnuEdit_->font();
  bold.setBold(true);
  mnuEdit_->setFont(bold);

  // Runs just before each showing, so the enabled state reflects the selection at that moment.
  connect(pmuMain_, &QMenu::aboutToShow, this, &TfrmMain::pmuMainPopup);
  // Edit shares lvMainDblClick with the double-click and the Enter key, so all three queue the
  // same command.
  connect(mnuEdit_, &QAction::triggered, this, &TfrmMain::lvMainDblClick);
  connect(mnuDelete_, &QAction::triggered, this, &TfrmMain::mnuDeleteClick);
  connect(mnuOpen_, &QAction::triggered, this, &TfrmMain::mnuOpenClick);
  // A right-click emits customContextMenuRequested with a position in viewport coordinates, which
  // ShowMenu maps to the screen.
  lvMain_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(lvMain_, &QWidget::customContextMenuRequested, this, &TfrmMain::ShowMenu);
}

void TfrmMain::ShowMenu(const QPoint& position) {
  // popup does not block; the chosen action's triggered signal runs its command afterwards.
  pmuMain_->popup(lvMain_->viewport()->mapToGlobal(position));
}

void TfrmMain::FormCreate() {
  std::vector<SiteListModel::Row> rows;
  // Without a loaded settings document the list stays empty and the hint shows.
  if (settings::SettingsDoc) {
    for (pugi::xml_node site : settings::AllSites(*settings::SettingsDoc)) {
      const settings::AttrValue url = settings::GetAttr(site, "url", settings::AttrValue());
      rows.push_back({url.IsNone() ? QStringLiteral("blank") : QString::fromStdString(url.ToText()),
                      !url.IsNone()});
    }
  }
  model_->SetRows(std::move(rows));
  // Also called directly, in case SetRows emits none of the three connected signals.
  ShowWhetherEmpty();
}

void TfrmMain::ShowWhetherEmpty() {
  emptyHint_->setVisible(model_->rowCount() == 0);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  // Keys that ListKey does not handle return false and keep the view's own behaviour, such as
  // arrows and type-ahead.
  if (watched == lvMain_ && event->type() == QEvent::KeyPress)
    return ListKey(*static_cast<QKeyEvent*>(event));
  // The menu key as the platform reports it, after its key press.
  if (watched == lvMain_ && event->type() == QEvent::ContextMenu &&
      static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
    MenuFromKeyboard();
    // Returning true keeps the view from handling the same event a second time.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

bool TfrmMain::ListKey(const QKeyEvent& key) {
  // The keypad flag is dropped so that the keypad's Enter counts as plain. Any other modifier, for
  // example Ctrl+Delete, falls through to the view.
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  const bool plain = modifiers == Qt::NoModifier;
  if (plain && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)) {
    lvMainDblClick();
  } else if (plain && key.key() == Qt::Key_Delete) {
    mnuDeleteClick();
  } else if ((plain && key.key() == Qt::Key_Menu) ||
             (modifiers == Qt::ShiftModifier && key.key() == Qt::Key_F10)) {
    MenuFromKeyboard();
  } else {
    return false;
  }
  return true;
}

// Under the selected item, or at the list's corner when none is selected;
// once, though the platform may report the menu key twice.
void TfrmMain::MenuFromKeyboard() {
  if (pmuMain_->isVisible()) return;
  // visualRect of an invalid index is an invalid rectangle, so with no selection the menu opens at
  // the viewport's origin.
  const QRect item = lvMain_->visualRect(Selected());
  ShowMenu(item.isValid() ? item.bottomLeft() : QPoint(0, 0));
}

void TfrmMain::pmuMainPopup() {
  const bool selected = Selected().isValid();
  // Cancel is not in this list, so it stays enabled even with nothing selected.
  for (QAction* action : {mnuEdit_, mnuDelete_, mnuOpen_}) action->setEnabled(selected);
}

QPersistentModelIndex TfrmMain::Selected() const {
  // SingleSelection allows at most one row. The persistent index tracks row moves and turns
  // invalid if the row is removed before a queued command runs.
  const QModelIndexList rows = lvMain_->selectionModel()->selectedRows();
  return rows.isEmpty() ? QPersistentModelIndex() : QPersistentModelIndex(rows.first());
}

// The item is taken when the command is asked for; the command may wait
// behind another, and the window may be gone by the time it runs.
void TfrmMain::RunOnSelected(const char* name,
                             void (TfrmMain::*command)(const QPersistentModelIndex&)) {
  const QPersistentModelIndex selected = Selected();
  if (!selected.isValid()) return;
  // QPointer turns null when the window is deleted, so the queued lambda never calls through a
  // dangling this.
  QPointer<TfrmMain> self(this);
  ui::ProcessCommandQueue().RunCommand(name, [self, selected, command] {
    // The validity check fails if the row was removed in the meantime, for example by an earlier
    // queued Delete of the same row.
    if (self && selected.isValid()) (self.data()->*command)(selected);
  });
}

void TfrmMain::lvMainDblClick() {
  RunOnSelected("Edit", &TfrmMain::EditSite);
}

void TfrmMain::mnuDeleteClick() {
  RunOnSelected("Delete", &TfrmMain::DeleteSite);
}

void TfrmMain::mnuOpenClick() {
  RunOnSelected("Open", &TfrmMain::OpenSite);
}

// The dialog reads the site's saved values: they must be the file's latest.
void TfrmMain::EditSite(const QPersistentModelIndex& index) {
  const SiteListModel::Row row = model_->RowAt(index.row());
  settings::ReloadIfChanged();
  if (!row.hasUrl) {
    ui::ShowMessage(kNothingToEdit);
    return;
  }
  // The window is passed as owner, so the editor's dialog is modal over it.
  editSite_(this, row.text.toStdString());
}

// The lock is let go while the user decides: another program may save in
// the meantime, so the record is looked up again before it is removed.
void TfrmMain::DeleteSite(const QPersistentModelIndex& index) {
  const SiteListModel::Row row = model_->RowAt(index.row());
  if (!RecordExists(row)) {
    ui::ShowMessage(kNothingToDelete);
    return;
  }
  // Answering No leaves both the store and the list unchanged.
  if (!ui::CurrentDialogs().AskYesNo(kDeleteCaption, kDeleteQuestion, ui::Icon::None)) return;
  // A second look-up: if another program removed the record while the question was open, the same
  // message is shown and the row stays.
  if (!RemoveRecordOf(row)) {
    ui::ShowMessage(kNothingToDelete);
    return;
  }
  // index.row() is read again here; the persistent index stays current if rows moved while the
  // question was open.
  model_->RemoveRowAt(index.row());
}

void TfrmMain::OpenSite(const QPersistentModelIndex& index) {
  const QString text = model_->RowAt(index.row()).text;
  const std::optional<QUrl> url = WebAddress(text);
  if (!url) {
    ui::ShowMessage(NotOpenedText(text));
    return;
  }
  if (!openUrl_(*url)) ui::ShowMessage(NoBrowserText(*url));
}

}  // namespace korvane::app
