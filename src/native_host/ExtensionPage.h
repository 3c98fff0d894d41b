#pragma once

#include <QUrl>
#include <chrono>
#include <memory>
#include <string>

#include "native_host/TabLink.h"
#include "platform/html/Page.h"
#include "platform/html/PageChannel.h"
#include "platform/html/PageTransport.h"

// The page layer over a browser tab that the extension reaches: each page
// call travels as a message to the extension, whose content script runs the
// page library in the tab and sends the reply back. The answers come in
// through the host's reader, from the event loop, while PageChannel waits in
// its nested loop.
namespace korvane::native_host {

// Said when a site's completion script would have to run in the tab: the
// extension's content scripts may not evaluate code, and running it in the
// page's own world would hand it to the page. What was filled before it
// stays; the script and the click after it do not run.
inline constexpr const char* kNoScriptsInTab =
    "This browser does not let IE Korvane run a site's script in its pages: the saved "
    "values were filled, the site's script and the click after it were not run.";

// Said when the extension could not put the page library into the tab
// (the browser keeps the extension off the page: a file address without
// the user's leave, a store's page).
inline constexpr const char* kNoAccess =
    "IE Korvane may not reach this page. For a file, allow the extension access to file "
    "addresses in the browser's settings for extensions.";

// PageTransport over a TabLink. A call sends {"type":"call","id","args"}
// (the arguments as JSON text) and takes the reply's text, or null where
// the document has no library; an install sends {"type":"install","id"}.
class ExtensionTransport : public html::PageTransport {
 public:
  explicit ExtensionTransport(std::shared_ptr<TabLink> link) : link_(std::move(link)) {}
  // Throws Error (kNoAccess) once an install was refused: the call would
  // find no library again.
  void StartCall(const QString& argsJson, CallHandler handler) override;
  void StartInstall(ValueHandler handler) override;
  // Throws Error (kNoScriptsInTab).
  void StartScript(const QString& script, quint32 world, ValueHandler handler) override;
  bool Gone() const override { return link_->Gone(); }
  void WakeWhenGone(QObject* receiver, std::function<void()> wake) override {
    link_->WakeWhenGone(receiver, std::move(wake));
  }
  // The tab's address from the browser's tabs API, never the page's word.
  QUrl ShownAddress() const override;
  // No script of ours ever runs in the tab, so there is none to stop.
  bool EndRenderer() override { return false; }

 private:
  std::shared_ptr<TabLink> link_;
  std::shared_ptr<bool> installRefused_ = std::make_shared<bool>(false);
};

// The browser interface over one tab.
class ExtensionBrowser : public html::WebBrowser {
 public:
  explicit ExtensionBrowser(std::shared_ptr<TabLink> link,
                            std::chrono::milliseconds callTimeout = std::chrono::seconds(10));
  std::shared_ptr<html::Document> CurrentDocument() override;
  std::string Address() override;
  // The tab's loading is the browser's to stop; nothing to do here.
  void Stop() override {}
  // Asks the extension to load `address` in the tab: {"type":"navigate","url"}.
  void Navigate(const std::string& address) override;
  void Flush() override;
  int RoundTrips() const { return channel_->RoundTrips(); }

 private:
  std::shared_ptr<TabLink> link_;
  std::shared_ptr<html::PageChannel> channel_;
};

}  // namespace korvane::native_host
