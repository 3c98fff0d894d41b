#include "native_host/NativeHost.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <cerrno>
#include <cstring>

#include "Version.h"
#include "bar/commands/BarCommandHost.h"
#include "bar/commands/BarCommandNames.h"
#include "bar/commands/BarCommands.h"
#include "native_host/ExtensionPage.h"
#include "native_host/Messages.h"
#include "platform/ui/CommandQueue.h"
#include "platform/ui/Dialogs.h"

namespace korvane::native_host {
namespace {

constexpr std::size_t kReadSize = 64 * 1024;

QString TypeOf(const QJsonObject& message) {
  return message.value(QLatin1String("type")).toString();
}

}  // namespace

NativeHost::NativeHost(int input, int output, HostLog log)
    : input_(input),
      output_(output),
      log_(std::move(log)),
      notifier_(std::make_unique<QSocketNotifier>(input, QSocketNotifier::Read)) {
  QObject::connect(notifier_.get(), &QSocketNotifier::activated,
                   [this](QSocketDescriptor, QSocketNotifier::Type) { ReadAvailable(); });
}

// One read per wake-up: the notifier said bytes are there, so it does not
// block, and the event loop turns between pieces of a long message.
void NativeHost::ReadAvailable() {
  if (stopped_) return;
  char buffer[kReadSize];
  const ssize_t got = ::read(input_, buffer, sizeof buffer);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (got < 0) return Stop(1, std::string("Reading the input failed: ") + std::strerror(errno));
  if (got == 0) {
    const ReadResult end = reader_.Finish();
    return Stop(end.error.empty() ? 0 : 1, end.error);
  }
  reader_.Append(std::string_view(buffer, static_cast<std::size_t>(got)));
  for (;;) {
    const ReadResult result = reader_.Next();
    if (result.status == ReadStatus::EndOfInput) return;  // the rest is still to come
    if (result.status != ReadStatus::Message) return Stop(1, result.error);
    if (!Handle(result.body)) return;
  }
}

bool NativeHost::Handle(const std::string& body) {
  const ParsedMessage message = ParseMessage(body);
  if (!message.ok()) return Fail(message.error);
  if (!message.object.value(QLatin1String("type")).isString())
    return Fail(ShapeError(message.object, {{"type", Kind::Text}}));
  const QString type = TypeOf(message.object);
  if (type == QLatin1String("reply")) return HandleReply(message.object);
  if (type == QLatin1String("command")) return HandleCommand(message.object);
  if (type == QLatin1String("tab")) return HandleTab(message.object);
  if (type == QLatin1String("gone")) return HandleGone(message.object);
  if (type != QLatin1String("hello"))
    // The type is the sender's text: it is not written to the log.
    return Fail("The message's \"type\" is not one the host knows.");
  if (const std::string wrong = ShapeError(message.object, {{"type", Kind::Text}}); !wrong.empty())
    return Fail(wrong);
  return Send(QJsonObject{{"type", "hello"}, {"version", KORVANE_VERSION}});
}

// One command per connection at a time: the extension holds a port per
// command, so a second one means the stream is out of step.
bool NativeHost::HandleCommand(const QJsonObject& message) {
  if (const std::string wrong =
          ShapeError(message, {{"type", Kind::Text}, {"name", Kind::Text}, {"tab", Kind::Object}});
      !wrong.empty())
    return Fail(wrong);
  const QJsonObject tab = message.value(QLatin1String("tab")).toObject();
  if (const std::string wrong = ShapeError(tab, {{"id", Kind::WholeNumber}, {"url", Kind::Text}});
      !wrong.empty())
    return Fail("The command's tab: " + wrong);
  if (commandAsked_) return Fail("A command came while another was running.");
  const QString name = message.value(QLatin1String("name")).toString();
  const QUrl address(tab.value(QLatin1String("url")).toString());
  if (name == QLatin1String(bar::kAutomaticFillName)) {
    commandAsked_ = true;
    ui::ProcessCommandQueue().PostCommand(bar::kAutomaticFillName,
                                          [this, address] { RunAutomaticFill(address); });
    return true;
  }
  const std::optional<std::int32_t> number = bar::BarCommandNumber(name.toStdU16String());
  if (!number) return Fail("The command's \"name\" is not one the host knows.");
  commandAsked_ = true;
  ui::ProcessCommandQueue().PostCommand(
      bar::BarCommandName(*number),
      [this, number = *number, address] { RunCommand(number, address); });
  return true;
}

// A reply that comes when no command waits for it (the command ended, or
// it timed out) is dropped, as is one whose id is unknown.
bool NativeHost::HandleReply(QJsonObject message) {
  std::optional<QString> reply;
  if (message.value(QLatin1String("reply")).isNull()) message.remove(QLatin1String("reply"));
  if (const std::string wrong = ShapeError(
          message, {{"type", Kind::Text}, {"id", Kind::WholeNumber}, {"reply", Kind::Text, false}});
      !wrong.empty())
    return Fail(wrong);
  if (message.contains(QLatin1String("reply")))
    reply = message.value(QLatin1String("reply")).toString();
  if (tab_) tab_->Deliver(message.value(QLatin1String("id")).toInteger(), std::move(reply));
  return true;
}

bool NativeHost::HandleTab(const QJsonObject& message) {
  if (const std::string wrong = ShapeError(message, {{"type", Kind::Text}, {"url", Kind::Text}});
      !wrong.empty())
    return Fail(wrong);
  if (tab_) tab_->SetAddress(QUrl(message.value(QLatin1String("url")).toString()));
  return true;
}

bool NativeHost::HandleGone(const QJsonObject& message) {
  if (const std::string wrong = ShapeError(message, {{"type", Kind::Text}}); !wrong.empty())
    return Fail(wrong);
  if (tab_) tab_->SetGone();
  return true;
}

// Errors are shown in a box, as the bar shows them (the popup that asked
// may have closed when a dialog took the focus), and then sent with the end.
void NativeHost::RunCommand(std::int32_t number, const QUrl& address) {
  OpenTab(address);
  std::string error;
  if (number != bar::kShowHelp && !bar::IsSitePageAddress(address)) {
    error = kCannotFill;
  } else {
    try {
      ExtensionBrowser browser(tab_);
      bar::BarCommandHost host;
      host.browser = &browser;
      host.openOptions = bar::ScriptableOptionsDialog();
      host.showStatus = [link = tab_](const std::string& text) {
        link->Send({{"type", "status"}, {"text", QString::fromStdString(text)}});
      };
      bar::RunBarCommand(number, host);
    } catch (const std::exception& failure) {
      error = failure.what();
    }
  }
  // The connection ended meanwhile: no one is left to tell.
  if (!CloseTab()) return;
  if (!error.empty()) ui::CurrentDialogs().Message("Error", error, ui::Icon::Warning);
  QJsonObject done{{"type", "done"}};
  if (!error.empty()) done.insert(QStringLiteral("error"), QString::fromStdString(error));
  Send(done);
}

// The bar's own automatic fill, on the tab the extension saw load: no box,
// no status line, no error. Its end says whether the option is on, so that
// the extension need not start a host for every page while it is off.
void NativeHost::RunAutomaticFill(const QUrl& address) {
  OpenTab(address);
  const bool on = bar::AutoloadOn();
  if (on && bar::StartsAutomaticFill(address)) {
    ExtensionBrowser browser(tab_);
    bar::BarCommandHost host;
    host.browser = &browser;
    bar::RunAutomaticFill(host);
  }
  if (CloseTab()) Send(QJsonObject{{"type", "done"}, {"autoload", on}});
}

void NativeHost::OpenTab(const QUrl& address) {
  tab_ = std::make_shared<TabLink>(
      [this](const QJsonObject& message) { return !stopped_ && Send(message); }, address);
}

bool NativeHost::CloseTab() {
  tab_.reset();
  commandAsked_ = false;
  return !stopped_;
}

bool NativeHost::Send(const std::string& text) {
  const std::string error = WriteMessage(output_, text);
  if (error.empty()) return true;
  Stop(1, error);
  return false;
}

bool NativeHost::Send(const QJsonObject& message) {
  return Send(MessageText(message));
}

bool NativeHost::Fail(std::string_view reason) {
  Stop(1, reason);
  return false;
}

// A running command's waits end with the connection.
void NativeHost::Stop(int exitCode, std::string_view reason) {
  if (stopped_) return;
  stopped_ = true;
  if (tab_) tab_->SetGone();
  notifier_->setEnabled(false);
  if (!reason.empty()) log_.Line(reason);
  QCoreApplication::exit(exitCode);
}

}  // namespace korvane::native_host
