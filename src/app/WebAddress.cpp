/*
 * Turns stored text into a browser address, accepting only a strictly parsed http or https URL
 * with a host.
 */
#include "app/WebAddress.h"

namespace korvane::app {

std::optional<QUrl> WebAddress(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
  if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
    return std::nullopt;
  return url;
}

}  // namespace korvane::app
