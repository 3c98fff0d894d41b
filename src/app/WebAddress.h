#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace korvane::app {

// `text` as an address a web browser may be given: http or https with a
// host, nothing else. Saved addresses come from a file that may have been
// edited or imported, so a path, a script or another scheme is refused.
std::optional<QUrl> WebAddress(const QString& text);

}  // namespace korvane::app
