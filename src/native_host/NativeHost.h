#pragma once

#include <QSocketNotifier>
#include <memory>
#include <string>

#include "native_host/HostLog.h"
#include "native_host/MessageFraming.h"

namespace korvane::native_host {

// The host's side of one browser connection: messages are read from
// `input` as they come, from the event loop, and answered on `output`.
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
  bool Send(const std::string& text);
  void Stop(int exitCode, std::string_view reason);

  int input_;
  int output_;
  HostLog log_;
  MessageReader reader_;
  std::unique_ptr<QSocketNotifier> notifier_;
  bool stopped_ = false;
};

}  // namespace korvane::native_host
