#pragma once

#include <QPersistentModelIndex>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <string>

class QAction;
class QKeyEvent;
class QLabel;
class QFrame;
class QMenu;
class QTreeView;

namespace korvane::app {

class SiteListModel;

// The saved-URL list: the address of every site record, sorted, with Edit
// (the site in the options dialog), Delete and Open (in the web browser).
// The list is filled once; afterwards only Delete changes it.
class TfrmMain : public QWidget {
  Q_OBJECT

 public:
  // Opens the site of `url` for editing, in a modal dialog owned by `owner`.
  using SiteEditor = std::function<void(QWidget* owner, const std::string& url)>;
  // Hands a web address to the web browser; false when none could be started.
  using UrlOpener = std::function<bool(const QUrl& url)>;

  static bool OpenInWebBrowser(const QUrl& url);

  explicit TfrmMain(SiteEditor editSite, UrlOpener openUrl = OpenInWebBrowser,
                    QWidget* parent = nullptr);

  // Fills the list from the settings document as it is now.
  void FormCreate();
  // Edit, Delete and Open are offered exactly when an item is selected.
  void pmuMainPopup();
  // The commands, each on the selected item, through the process's command
  // queue; nothing when no item is selected.
  void lvMainDblClick();
  void mnuDeleteClick();
  void mnuOpenClick();

  SiteListModel& Model() const { return *model_; }

 protected:
  // The list's keys: Enter edits, Delete deletes, the menu key and
  // Shift+F10 open the menu at the selected item.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool ListKey(const QKeyEvent& key);
  void MenuFromKeyboard();
  void ShowWhetherEmpty();
  void BuildControls();
  void BuildMenu();
  void ShowMenu(const QPoint& position);
  QPersistentModelIndex Selected() const;
  void RunOnSelected(const char* name, void (TfrmMain::*command)(const QPersistentModelIndex&));
  void EditSite(const QPersistentModelIndex& index);
  void DeleteSite(const QPersistentModelIndex& index);
  void OpenSite(const QPersistentModelIndex& index);

  SiteEditor editSite_;
  UrlOpener openUrl_;
  SiteListModel* model_;
  QFrame* panel1_ = nullptr;
  QTreeView* lvMain_ = nullptr;
  QMenu* pmuMain_ = nullptr;
  QAction* mnuEdit_ = nullptr;
  QAction* mnuDelete_ = nullptr;
  QAction* mnuOpen_ = nullptr;
  QLabel* emptyHint_ = nullptr;
};

}  // namespace korvane::app
