#include "native_host/NativeHost.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <cerrno>
#include <cstring>

#include "Version.h"
#include "native_host/Messages.h"

namespace korvane::native_host {
namespace {

constexpr std::size_t kReadSize = 64 * 1024;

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
  if (!message.ok()) {
    Stop(1, message.error);
    return false;
  }
  if (const std::string wrong = ShapeError(message.object, {{"type", Kind::Text}});
      !wrong.empty()) {
    Stop(1, wrong);
    return false;
  }
  if (message.object.value(QLatin1String("type")).toString() != QLatin1String("hello")) {
    // The type is the sender's text: it is not written to the log.
    Stop(1, "The message's \"type\" is not one the host knows.");
    return false;
  }
  return Send(MessageText({{"type", "hello"}, {"version", KORVANE_VERSION}}));
}

bool NativeHost::Send(const std::string& text) {
  const std::string error = WriteMessage(output_, text);
  if (error.empty()) return true;
  Stop(1, error);
  return false;
}

void NativeHost::Stop(int exitCode, std::string_view reason) {
  stopped_ = true;
  notifier_->setEnabled(false);
  if (!reason.empty()) log_.Line(reason);
  QCoreApplication::exit(exitCode);
}

}  // namespace korvane::native_host
