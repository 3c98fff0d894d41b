#include "browser/BandHost.h"

#include <dlfcn.h>

#include <QDir>
#include <QLayout>
#include <QMainWindow>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <map>
#include <stdexcept>

#include "browser/HostObjects.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ModuleEntry.h"
#include "platform/shell/FileTrust.h"

namespace korvane::browser {
namespace {

struct LoadedModule {
  com::DllGetClassObjectFunction getClassObject = nullptr;
  com::DllModuleUnloadFunction unload = nullptr;
};

std::map<std::string, LoadedModule>& Modules() {
  static std::map<std::string, LoadedModule> modules;
  return modules;
}

std::string HexResult(com::HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
  return text;
}

void Check(com::HRESULT result, const std::string& what) {
  if (com::Failed(result)) throw std::runtime_error(what + " (" + HexResult(result) + ").");
}

// The module named by the registry, loaded once: only by an absolute path
// (dlopen of an empty name gives the browser itself, and a relative one
// depends on where the browser was started), and never unloaded.
const LoadedModule& LoadModule(const std::string& path) {
  auto found = Modules().find(path);
  if (found != Modules().end()) return found->second;
  if (path.empty() || !QDir::isAbsolutePath(QString::fromStdString(path))) {
    throw std::runtime_error("The bar's module is registered as \"" + path +
                             "\", which is no absolute path. Register the bar again.");
  }
  // Code that others may swap is not run (the module, or a folder above it).
  if (const std::string why = shell::WhyUntrusted(path); !why.empty())
    throw std::runtime_error("The bar's module is not loaded: " + why + ".");
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) {
    const char* reason = ::dlerror();
    throw std::runtime_error("The bar's module " + path +
                             " could not be loaded: " + (reason ? reason : "unknown error") + ".");
  }
  LoadedModule module;
  module.getClassObject =
      reinterpret_cast<com::DllGetClassObjectFunction>(::dlsym(handle, com::kDllGetClassObject));
  module.unload =
      reinterpret_cast<com::DllModuleUnloadFunction>(::dlsym(handle, com::kDllModuleUnload));
  if (module.getClassObject == nullptr)
    throw std::runtime_error("The file " + path + " is no bar module.");
  return Modules().emplace(path, module).first->second;
}

}  // namespace

BandHost::BandHost(QMainWindow* window, QWebEngineView* view, RegisteredBar bar)
    : window_(window), view_(view), bar_(std::move(bar)) {}

BandHost::~BandHost() {
  Close();
}

com::ComPtr<com::IDeskBand> BandHost::CreateBand() {
  const std::optional<com::GUID> clsid = com::ParseGuid(bar_.bandClsid);
  if (!clsid) throw std::runtime_error("The bar's class " + bar_.bandClsid + " is no identifier.");
  const LoadedModule& module = LoadModule(bar_.modulePath);
  void* factoryOut = nullptr;
  Check(module.getClassObject(*clsid, com::IID_IClassFactory, &factoryOut),
        "The bar's module does not make the bar " + bar_.bandClsid);
  const auto factory =
      com::ComPtr<com::IClassFactory>::Adopt(static_cast<com::IClassFactory*>(factoryOut));
  void* bandOut = nullptr;
  Check(factory->CreateInstance(nullptr, com::IID_IDeskBand, &bandOut),
        "The bar could not be made");
  return com::ComPtr<com::IDeskBand>::Adopt(static_cast<com::IDeskBand*>(bandOut));
}

void BandHost::Show() {
  if (band_) {
    band_->ShowDW(1);
    return;
  }
  com::ComPtr<com::IDeskBand> band = CreateBand();
  void* withSiteOut = nullptr;
  Check(band->QueryInterface(com::IID_IObjectWithSite, &withSiteOut), "The bar takes no site");
  const auto withSite =
      com::ComPtr<com::IObjectWithSite>::Adopt(static_cast<com::IObjectWithSite*>(withSiteOut));
  const auto site = com::ComPtr<BandSite>::Adopt(BandSite::Create(view_));
  Check(withSite->SetSite(static_cast<com::IInputObjectSite*>(site.Get())),
        "The bar did not accept its place in the window");
  band_ = band;
  try {
    Dock(*band);
    Check(band->ShowDW(1), "The bar could not be shown");
  } catch (...) {
    Close();
    throw;
  }
  void* inputOut = nullptr;
  if (com::Succeeded(band->QueryInterface(com::IID_IInputObject, &inputOut))) {
    const auto input =
        com::ComPtr<com::IInputObject>::Adopt(static_cast<com::IInputObject*>(inputOut));
    input->UIActivateIO(1, nullptr);
  }
}

// The band's window goes on a row of its own below the toolbars, at the
// band's fixed height, as wide as the band allows.
void BandHost::Dock(com::IDeskBand& band) {
  com::DESKBANDINFO info;
  info.dwMask = com::DBIM_MINSIZE | com::DBIM_MAXSIZE | com::DBIM_TITLE;
  Check(band.GetBandInfo(0, 0, &info), "The bar gave no size");
  com::HWND widget = nullptr;
  Check(band.GetWindow(&widget), "The bar has no window");
  if (widget == nullptr) throw std::runtime_error("The bar has no window.");
  window_->addToolBarBreak(Qt::TopToolBarArea);
  dock_ = new QToolBar(QString::fromStdString(bar_.buttonText), window_);
  dock_->setObjectName(QStringLiteral("band ") + QString::fromStdString(bar_.buttonId));
  dock_->setMovable(false);
  dock_->setFloatable(false);
  dock_->setContentsMargins(0, 0, 0, 0);
  dock_->layout()->setContentsMargins(0, 0, 0, 0);
  window_->addToolBar(Qt::TopToolBarArea, dock_);
  widget->setFixedHeight(static_cast<int>(info.ptMinSize.y));
  widget->setMinimumWidth(static_cast<int>(std::max<std::int32_t>(0, info.ptMinSize.x)));
  widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The toolbar's action owns the widget it is given and deletes it with the
  // toolbar: it gets a holder of ours, so that the band's window stays the
  // band's (a window closed during its command outlives the toolbar).
  auto* holder = new QWidget(dock_);
  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(widget);
  holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  dock_->addWidget(holder);
  bandWindow_ = widget;
}

void BandHost::Close() {
  if (!band_) return;
  const com::ComPtr<com::IDeskBand> band = std::move(band_);
  band_ = nullptr;
  band->ShowDW(0);
  // Taken out of the dock first: the band destroys its window itself.
  if (bandWindow_) bandWindow_->setParent(nullptr);
  band->CloseDW(0);
  void* withSiteOut = nullptr;
  if (com::Succeeded(band->QueryInterface(com::IID_IObjectWithSite, &withSiteOut))) {
    const auto withSite =
        com::ComPtr<com::IObjectWithSite>::Adopt(static_cast<com::IObjectWithSite*>(withSiteOut));
    withSite->SetSite(nullptr);
  }
  delete dock_.data();
}

void UnloadBandModules() {
  for (auto& [path, module] : Modules()) {
    if (module.unload != nullptr) module.unload();
  }
}

}  // namespace korvane::browser
