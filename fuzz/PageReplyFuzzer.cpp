// Feeds arbitrary text to the reader of what the page library sends back.
// Whatever the text, reading it either throws korvane::Error or gives rows
// and frames without crashing, and every frame that is not bound says why.
#include <QJsonArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "platform/Error.h"
#include "platform/html/PageReplies.h"

using namespace korvane;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  try {
    const html::PageReply reply = html::ParsePageReply(text);
    const QJsonValue ok = reply.answer.value("ok");
    // The frames stand alone in some answers and fourth in a binding's.
    for (const QJsonValue& frames : {ok, ok.toArray().at(3)})
      for (const html::FrameEntry& frame : html::ParseFrames(frames))
        Check(frame.readable || !frame.error.empty());
  } catch (const Error&) {
    // Garbled text is refused with a message: that is the point.
  }
  return 0;
}
