// Renders the pictures of the windows that the README shows, offscreen, from
// sample settings and a sample login page, and the browser with the bar on
// the bundled sign-in page:
//   korvane_pictures OUTPUT_FOLDER [NAME...]
// Without names every picture is made. It needs XDG_CONFIG_HOME and
// KORVANE_REGISTRY_ROOT pointing at a scratch folder without settings
// (scripts/render-pictures.sh makes one), so a user's own are never touched:
// the bar is registered there too.
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHeaderView>
#include <QMessageBox>
#include <QPixmap>
#include <QSize>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <algorithm>
#include <cstdint>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "SamplePages.h"
#include "app/BandServer.h"
#include "app/SiteListModel.h"
#include "app/TfrmMain.h"
#include "bar/BandRegistration.h"
#include "browser/BrowserWindow.h"
#include "options_dialog/TfrmOptions.h"
#include "platform/html/WebEnginePage.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"
#include "settings/SettingsFile.h"

namespace korvane::pictures {
namespace {

using options_dialog::TfrmOptions;

// One picture of the options dialog: its mode and the tabs brought forward.
struct DialogPicture {
  const char* name;
  std::uint8_t mode;
  QWidget* TfrmOptions::*mainTab;
  QWidget* TfrmOptions::*siteTab;
};

constexpr DialogPicture kDialogPictures[] = {
    {"options-general", options_dialog::kModeAll, &TfrmOptions::tabGeneral, nullptr},
    {"options-fields", options_dialog::kModeAll, &TfrmOptions::tabFields, nullptr},
    {"options-inputs", options_dialog::kModeAll, &TfrmOptions::tabSite, &TfrmOptions::tabInputs},
    {"options-script", options_dialog::kModeAll, &TfrmOptions::tabSite, &TfrmOptions::tabScript},
    {"options-cookies", options_dialog::kModeAll, &TfrmOptions::tabSite, &TfrmOptions::tabCookies},
    {"cookies-window", options_dialog::kModeCookieInfo, &TfrmOptions::tabSite,
     &TfrmOptions::tabCookies},
};
constexpr QSize kDialogSize(620, 470);
constexpr const char* kListPicture = "list-window";
constexpr const char* kBrowserPicture = "browser-with-bar";
constexpr QSize kBrowserSize(900, 560);

void SetDefault(const char* name, const char* value) {
  if (qEnvironmentVariableIsEmpty(name)) qputenv(name, value);
}

// Lets layouts, paints and the page's own work run for a while.
void Settle(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

// The sample settings go where the store looks for its file; a file already
// there is someone's own and is left alone.
void WriteSampleSettings() {
  if (qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME") ||
      qEnvironmentVariableIsEmpty("KORVANE_REGISTRY_ROOT"))
    throw std::runtime_error(
        "XDG_CONFIG_HOME and KORVANE_REGISTRY_ROOT must name a scratch folder");
  const QString path =
      QString::fromStdString(shell::AppDataFolder(true) + "/" + settings::kSettingsSuffix);
  if (QFileInfo::exists(path))
    throw std::runtime_error("a settings file is already there: " + path.toStdString());
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  const std::string text = SampleSettings();
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()))
    throw std::runtime_error("cannot write " + path.toStdString());
}

// Runs `load` and waits until the page it starts has finished loading.
template <typename Load>
void LoadAndWait(QWebEnginePage& page, const std::string& what, Load load) {
  bool finished = false;
  bool ok = false;
  QEventLoop loop;
  QObject::connect(&page, &QWebEnginePage::loadFinished, &loop, [&](bool success) {
    finished = true;
    ok = success;
    loop.quit();
  });
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  load();
  if (!finished) loop.exec();
  if (!ok) throw std::runtime_error(what + " did not load");
}

// Shows the login page at its address; the page runs its script (cookies,
// the user name typed) before the load finishes.
void LoadLoginPage(QWebEnginePage& page) {
  LoadAndWait(page, "the login page",
              [&] { page.setHtml(LoginPageHtml(), QUrl(QString::fromUtf8(kLoginAddress))); });
}

// The bar in the scratch registry as `korvane /regserver` registers it, with
// this checkout as the installation folder that holds the bar's pages.
void RegisterBar() {
  registry::Key key;
  if (registry::CreateKey(registry::Hive::LocalMachine, settings::kInstallKey, key) !=
          registry::Status::Ok ||
      key.SetString(settings::kInstallValue, KORVANE_SOURCE_DIR) != registry::Status::Ok)
    throw std::runtime_error("cannot record the installation folder");
  bar::UpdateBandRegistration(true, app::BandServersOf(KORVANE_PROGRAM));
}

class Renderer {
 public:
  // Throws for a name that no picture has.
  Renderer(QString folder, std::vector<std::string> wanted)
      : folder_(std::move(folder)), wanted_(std::move(wanted)) {
    for (const std::string& name : wanted_) {
      if (!Known(name)) throw std::runtime_error("no picture is called " + name);
    }
    ui::InstallDialogs(&boxes_);
  }
  ~Renderer() { ui::InstallDialogs(nullptr); }

  void RenderDialogs(const std::shared_ptr<html::Document>& page) {
    for (const DialogPicture& picture : kDialogPictures) {
      if (Wanted(picture.name)) RenderDialog(picture, page);
    }
  }

  void RenderList() {
    if (!Wanted(kListPicture)) return;
    app::TfrmMain window([](QWidget*, const std::string&) {}, [](const QUrl&) { return true; });
    window.FormCreate();
    window.show();
    SelectRow(window, QString::fromUtf8(kLoginAddress));
    Save(window, kListPicture);
  }

  // The browser window on the bundled sign-in page with the bar shown, as
  // scripts/run.sh opens it.
  void RenderBrowser() {
    if (!Wanted(kBrowserPicture)) return;
    RegisterBar();
    {
      browser::BrowserWindow window;
      window.resize(kBrowserSize);
      window.show();
      LoadAndWait(*window.View()->page(), "the sign-in page", [&] {
        window.Open(
            QUrl::fromLocalFile(QStringLiteral(KORVANE_SOURCE_DIR "/HTML/sample-login.html")));
      });
      ShowBar(window);
      window.View()->setFocus();  // as after a click into the page
      Save(window, kBrowserPicture);
    }
    // The module's settings store ends before the application does.
    browser::UnloadBandModules();
  }

  bool NeedsPage() const {
    return std::any_of(std::begin(kDialogPictures), std::end(kDialogPictures),
                       [this](const DialogPicture& picture) { return Wanted(picture.name); });
  }

 private:
  // Shows the bar as its button does, so that the button shows it pressed.
  // The box that the button shows for a bar that cannot be shown would wait
  // for a person: it is closed, and its text ends the program.
  static void ShowBar(browser::BrowserWindow& window) {
    if (window.BandHosts().size() != 1) throw std::runtime_error("the browser finds no bar");
    std::string refusal;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&refusal] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        refusal = box->text().toStdString();
        box->done(0);
      }
    });
    closer.start(100);
    window.ShowBar(0, true);
    closer.stop();
    browser::BandHost& host = *window.BandHosts().front();
    auto* view = qobject_cast<QWebEngineView*>(host.BandWindow());
    if (!host.Shown() || view == nullptr)
      throw std::runtime_error("the bar was not shown: " + refusal);
    // The bar page began to load while the bar was made, and no event loop
    // has run since: its end is still to come.
    LoadAndWait(*view->page(), "the bar page", [] {});
    if (view->url() !=
        QUrl::fromLocalFile(QStringLiteral(KORVANE_SOURCE_DIR "/HTML/dororeraz.html")))
      throw std::runtime_error("the bar shows no bar page");
  }

  static bool Known(const std::string& name) {
    return name == kListPicture || name == kBrowserPicture ||
           std::any_of(std::begin(kDialogPictures), std::end(kDialogPictures),
                       [&](const DialogPicture& picture) { return name == picture.name; });
  }

  bool Wanted(const std::string& name) const {
    return wanted_.empty() || std::find(wanted_.begin(), wanted_.end(), name) != wanted_.end();
  }

  void RenderDialog(const DialogPicture& picture, const std::shared_ptr<html::Document>& page) {
    TfrmOptions dialog;
    dialog.SetDocument(page);
    dialog.SetMode(picture.mode);
    dialog.FormShow();
    dialog.pgcMain->setCurrentWidget(dialog.*picture.mainTab);
    if (picture.siteTab) dialog.pgcSite->setCurrentWidget(dialog.*picture.siteTab);
    // Wider than it opens, and the inputs' columns as wide as their texts, as
    // a user would make them to read every column.
    dialog.resize(kDialogSize);
    dialog.lvInputs->header()->resizeSections(QHeaderView::ResizeToContents);
    dialog.show();
    Save(dialog, picture.name);
    // Nothing was changed: no reload of the settings on the way out.
    dialog.done(0);
  }

  // The list as a user sees it after a click on a row.
  static void SelectRow(app::TfrmMain& window, const QString& text) {
    auto* view = window.findChild<QAbstractItemView*>();
    app::SiteListModel& model = window.Model();
    for (int row = 0; view && row < model.rowCount(); ++row) {
      const QModelIndex index = model.index(row, 0);
      if (model.data(index).toString() == text) view->setCurrentIndex(index);
    }
  }

  // A box shown while a window was made means the picture shows a failure.
  void Save(QWidget& window, const std::string& name) {
    Settle(300);
    if (!boxes_.Shown().empty()) {
      const ui::ShownBox& box = boxes_.Shown().front();
      throw std::runtime_error(name + ": a box was shown: " + box.caption + ": " + box.text);
    }
    const QString path = folder_ + "/" + QString::fromStdString(name) + ".png";
    if (!window.grab().save(path, "PNG"))
      throw std::runtime_error("cannot write " + path.toStdString());
    std::cout << path.toStdString() << "\n";
  }

  QString folder_;
  std::vector<std::string> wanted_;
  ui::ScriptedDialogs boxes_;
};

int Render(const QString& folder, std::vector<std::string> wanted) {
  if (!QDir().mkpath(folder)) throw std::runtime_error("cannot make " + folder.toStdString());
  Renderer renderer(folder, std::move(wanted));
  WriteSampleSettings();
  settings::SettingsStartup();
  if (renderer.NeedsPage()) {
    // Off the record: the page keeps its cookies in memory only.
    QWebEngineProfile profile;
    QWebEnginePage page(&profile);
    LoadLoginPage(page);
    renderer.RenderDialogs(html::WebEngineBrowser(&page).CurrentDocument());
  }
  renderer.RenderList();
  renderer.RenderBrowser();
  settings::SettingsShutdown();
  return 0;
}

// The look is the same on every machine: Fusion with its own palette and one
// font.
int Run(int argc, char** argv) {
  SetDefault("QT_QPA_PLATFORM", "offscreen");
  SetDefault("QTWEBENGINE_DISABLE_SANDBOX", "1");
  SetDefault("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QApplication::setPalette(QApplication::style()->standardPalette());
  QApplication::setFont(QFont("DejaVu Sans", 9));
  const QStringList args = QCoreApplication::arguments();
  std::vector<std::string> wanted;
  for (qsizetype i = 2; i < args.size(); ++i) wanted.push_back(args[i].toStdString());
  return Render(args[1], std::move(wanted));
}

}  // namespace
}  // namespace korvane::pictures

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: korvane_pictures OUTPUT_FOLDER [NAME...]\n";
    return 2;
  }
  try {
    return korvane::pictures::Run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "korvane_pictures: " << error.what() << "\n";
    return 1;
  }
}
