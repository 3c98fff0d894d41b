/*
 * A web view that answers the questions a browser control asks its host (host info, context menu,
 * external object, ambient properties) from stored options or optional handlers. The option
 * setters turn flag bits into page settings; Navigate asks GetExternal whether the window.external
 * script goes in before the load. A page's read of an external member comes through the web
 * channel to MemberRead, which looks the name up with GetIDsOfNames and calls Invoke on a later
 * turn of the event loop. SetExternalMembers must come before Navigate, as the script's member
 * list is built when it is installed.
 */
#include "browser_host/TEmbeddedWB.h"

#include <QContextMenuEvent>
#include <QTimer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include "browser_host/ExternalBridge.h"

namespace korvane::browser_host {
namespace {

const QString kExternalScriptName = QStringLiteral("korvane-external-object");

// A page of the view that opens no other windows.
class ViewPage : public QWebEnginePage {
 public:
  using QWebEnginePage::QWebEnginePage;

 protected:
  // Returning null refuses every request for a new window, so a link with a target or window.open
  // opens nothing.
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

}  // namespace

TEmbeddedWB::TEmbeddedWB(QWidget* parent) : QWebEngineView(parent) {
  setPage(new ViewPage(this));
  bridge_ = new ExternalBridge(this);
  bridge_->setParent(this);
  channel_ = new QWebChannel(this);
  // The name must match channel.objects.korvaneExternal in the external script, or the script gets
  // no object to send to.
  channel_->registerObject(QStringLiteral("korvaneExternal"), bridge_);
  page()->setWebChannel(channel_);
}

TEmbeddedWB::~TEmbeddedWB() = default;

void TEmbeddedWB::SetDownloadOptions(std::uint32_t options) {
  downloadOptions_ = options;
  QWebEngineSettings* settings = page()->settings();
  // For the bar's 0x70: images load (0x10 set), scripts run (0x80 not set), and media may play
  // without a gesture (0x20 set).
  settings->setAttribute(QWebEngineSettings::AutoLoadImages, options & DLCTL_DLIMAGES);
  settings->setAttribute(QWebEngineSettings::JavascriptEnabled, !(options & DLCTL_NO_SCRIPTS));
  settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture,
                         !(options & DLCTL_VIDEOS));
}

void TEmbeddedWB::SetUserInterfaceOptions(std::uint32_t options) {
  userInterfaceOptions_ = options;
  page()->settings()->setAttribute(QWebEngineSettings::ShowScrollBars,
                                   !(options & DOCHOSTUIFLAG_SCROLL_NO));
}

void TEmbeddedWB::SetExternalMembers(const QStringList& names) {
  externalMembers_ = names;
}

com::HRESULT TEmbeddedWB::GetHostInfo(DocHostUIInfo* info) {
  if (info == nullptr) return com::E_POINTER;
  info->cbSize = kDocHostUIInfoSize;
  info->dwFlags = userInterfaceOptions_;
  info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
  return com::S_OK;
}

com::HRESULT TEmbeddedWB::ShowContextMenu(std::uint32_t kind, QPoint at) {
  // Without a handler S_FALSE means not handled, and contextMenuEvent then shows the engine's own
  // menu.
  return OnShowContextMenu ? OnShowContextMenu(kind, at) : com::S_FALSE;
}

com::HRESULT TEmbeddedWB::GetExternal(bool* external) {
  if (external == nullptr) return com::E_POINTER;
  *external = false;
  // *external starts false, so with no handler, or one that leaves it false, Navigate installs no
  // script.
  return OnGetExternal ? OnGetExternal(*external) : com::S_FALSE;
}

com::HRESULT TEmbeddedWB::GetTypeInfoCount(unsigned* count) {
  if (count == nullptr) return com::E_POINTER;
  *count = 0;
  return com::E_NOTIMPL;
}

com::HRESULT TEmbeddedWB::GetIDsOfNames(const std::vector<std::u16string>& names,
                                        std::int32_t* ids) {
  return OnGetIDsOfNames ? OnGetIDsOfNames(names, ids) : com::E_NOTIMPL;
}

com::HRESULT TEmbeddedWB::Invoke(DISPID dispid, std::uint16_t kind, std::int32_t* result) {
  // The download control is answered from the stored options, not the handler; a call with a null
  // result, as MemberRead makes, goes to OnInvoke even for this id.
  if (dispid == DISPID_AMBIENT_DLCONTROL && (kind & DISPATCH_PROPERTYGET) && result != nullptr) {
    *result = static_cast<std::int32_t>(downloadOptions_);
    return com::S_OK;
  }
  // An ambient property the control does not know has no value to give.
  return OnInvoke ? OnInvoke(dispid, kind) : com::DISP_E_MEMBERNOTFOUND;
}

void TEmbeddedWB::Navigate(const QUrl& address) {
  bool external = false;
  // Decided before load because the script runs at document creation and must already be in place
  // for the new document.
  InstallExternalScript(com::Succeeded(GetExternal(&external)) && external);
  load(address);
}

void TEmbeddedWB::InstallExternalScript(bool install) {
  QWebEngineScriptCollection& scripts = page()->scripts();
  // Copies from an earlier Navigate are removed by name first, so the page never gets two, and a
  // false choice leaves none.
  for (const QWebEngineScript& old : scripts.find(kExternalScriptName)) scripts.remove(old);
  if (!install) return;
  QWebEngineScript script;
  script.setName(kExternalScriptName);
  script.setSourceCode(ExternalObjectScript(externalMembers_));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  scripts.insert(script);
}

// The page's call returns first: the handlers run from the event loop, never
// inside the engine's delivery of the page's message.
void TEmbeddedWB::MemberRead(const QString& name) {
  // The view must show the bar page both when the read arrives and when it
  // is acted on: a foreign page's read must not pass on the page after it.
  if (!ShowsExternalAddress()) return;
  QTimer::singleShot(0, this, [this, name] {
    if (!ShowsExternalAddress()) return;
    const std::u16string member(reinterpret_cast<const char16_t*>(name.utf16()),
                                static_cast<std::size_t>(name.size()));
    std::int32_t id = 0;
    // A name the handler does not know, or no handler at all (E_NOTIMPL), ends here with no
    // Invoke.
    if (com::Failed(GetIDsOfNames({member}, &id))) return;
    // Both the method and property-get bits (0x3), since the page only read the member and may or
    // may not call it.
    Invoke(id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, nullptr);
  });
}

bool TEmbeddedWB::ShowsExternalAddress() const {
  return !externalAddress_.isEmpty() && page()->url() == externalAddress_;
}

void TEmbeddedWB::contextMenuEvent(QContextMenuEvent* event) {
  // S_OK: the host has handled the menu, and none is shown.
  if (ShowContextMenu(0, event->globalPos()) == com::S_OK) {
    event->accept();
    return;
  }
  QWebEngineView::contextMenuEvent(event);
}

}  // namespace korvane::browser_host
