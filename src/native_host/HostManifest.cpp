/*
 * Builds a browser's native-messaging manifest as indented JSON: the same four fields for both
 * browsers, plus one list that admits a single extension.
 */
#include "native_host/HostManifest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace korvane::native_host {

std::string HostManifestText(ManifestBrowser browser, const std::string& hostPath) {
  const bool chromium = browser == ManifestBrowser::Chromium;
  QJsonObject manifest{{"name", kNativeHostName},
                       {"description", "IE Korvane: the bar's commands for the browser extension"},
                       {"path", QString::fromStdString(hostPath)},
                       {"type", "stdio"}};
  // Chromium lists the extension by origin under allowed_origins, Firefox by id under
  // allowed_extensions.
  manifest.insert(
      chromium ? QStringLiteral("allowed_origins") : QStringLiteral("allowed_extensions"),
      QJsonArray{chromium ? kChromiumExtensionOrigin : kFirefoxExtensionId});
  return QJsonDocument(manifest).toJson(QJsonDocument::Indented).toStdString();
}

}  // namespace korvane::native_host
