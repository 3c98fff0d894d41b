#pragma once

#include <QJsonObject>
#include <QSocketNotifier>
#include <QUrl>
#include <cstdint>
#include <memory>
#include <string>

#include "native_host/HostLog.h"
#include "native_host/MessageFraming.h"

namespace korvane::native_host {
class TabLink;
}

namespace korvane::native_host {

// The answer for a tab that shows no site's page (the browser's own pages,
// another extension's, data: addresses).
inline constexpr const char* kCannotFill = "This page cannot be filled.";

// The host's side of one browser connection: messages are read from
// `input` as they come, from the event loop, and answered on `output`.
// A command ({"type":"command","name","tab":{"id","url"}}) runs the bar's
// command code on that tab from the process's command queue; while it runs,
// the extension's replies to its page calls ({"type":"reply","id","reply"}),
// the tab's new address ({"type":"tab","url"}) and its closing
// ({"type":"gone"}) are read as they come. The command's status lines go
// out as {"type":"status","text"}, Help as {"type":"navigate","url"}, and
// its end as {"type":"done"}, with "error" when it failed. The command
// named "AUTOLOAD" is the bar's automatic fill, which says nothing; its end
// is {"type":"done","autoload"}, whether the "Autoload" option is on.
// The connection ends, and the application quits, at the end of the input
// (exit code 0) or at the first message that is malformed, oversized or cut
// short, or an answer that cannot be written (exit code 1, one line in the
// log). Nothing is read after such a message: the stream is no longer in
// step.
class NativeHost {
 public:
  NativeHost(int input, int output, HostLog log);
  NativeHost(const NativeHost&) = delete;
  NativeHost& operator=(const NativeHost&) = delete;

 private:
  void ReadAvailable();
  // Answers one message; false when the connection must end.
  bool Handle(const std::string& body);
  bool HandleCommand(const QJsonObject& message);
  bool HandleReply(QJsonObject message);
  bool HandleTab(const QJsonObject& message);
  bool HandleGone(const QJsonObject& message);
  void RunCommand(std::int32_t number, const QUrl& address);
  void RunAutomaticFill(const QUrl& address);
  void OpenTab(const QUrl& address);
  // Ends the command's line to its tab; false when the connection ended.
  bool CloseTab();
  bool Send(const std::string& text);
  bool Send(const QJsonObject& message);
  // Ends the connection; false, for the handlers to hand on.
  bool Fail(std::string_view reason);
  void Stop(int exitCode, std::string_view reason);

  int input_;
  int output_;
  HostLog log_;
  MessageReader reader_;
  std::unique_ptr<QSocketNotifier> notifier_;
  bool stopped_ = false;
  std::shared_ptr<TabLink> tab_;  // the running command's tab
  bool commandAsked_ = false;     // a command was taken, and has not ended
};

}  // namespace korvane::native_host
