// The browsers' manifests for the native host, as the program writes them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <string>

#include "app/HostManifests.h"
#include "support/ScopedVariable.h"
#include "support/TempEnvironment.h"

namespace korvane::app {
namespace {

QJsonObject ReadJson(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

// Each browser gets a manifest naming the host by its absolute path and
// admitting our extension alone; unregistering takes them away again and
// leaves other hosts' manifests.
TEST(HostManifests, AreWrittenForBothBrowsersAndRemovedAgain) {
  test::TempEnvironment env;
  // Firefox's manifest lives under HOME.
  test::ScopedVariable home("HOME", env.Root() + "/home");
  const std::string host = "/opt/korvane/bin/korvane-native-host";
  const std::string chromium =
      env.AppData() + "/chromium/NativeMessagingHosts/korvane.native_host.json";
  const std::string firefox =
      env.Root() + "/home/.mozilla/native-messaging-hosts/korvane.native_host.json";
  const std::string neighbour = env.AppData() + "/chromium/NativeMessagingHosts/other.json";
  test::WriteTextFile(neighbour, "{}");

  UpdateHostManifests(host, true);
  const struct {
    std::string path;
    const char* allowedKey;
    const char* allowed;
  } cases[] = {
      {chromium, "allowed_origins", kChromiumExtensionOrigin},
      {firefox, "allowed_extensions", kFirefoxExtensionId},
  };
  for (const auto& c : cases) {
    const QJsonObject manifest = ReadJson(c.path);
    EXPECT_EQ(manifest["name"].toString(), kNativeHostName) << c.path;
    EXPECT_EQ(manifest["path"].toString().toStdString(), host);
    EXPECT_EQ(manifest["type"].toString(), "stdio");
    EXPECT_EQ(manifest[c.allowedKey].toArray(), QJsonArray{c.allowed});
  }

  UpdateHostManifests(host, false);
  EXPECT_FALSE(std::filesystem::exists(chromium));
  EXPECT_FALSE(std::filesystem::exists(firefox));
  EXPECT_TRUE(std::filesystem::exists(neighbour));
}

// The ids the manifests admit are the extension's own: Chromium's comes
// from the key in its manifest (the SHA-256 of the key, its first 32 hex
// digits written with a-p), Firefox's is written in its manifest.
TEST(HostManifests, AdmitTheExtensionsOwnIds) {
  const QJsonObject chromium = ReadJson(KORVANE_SOURCE_DIR "/extension/chromium.json");
  const QByteArray key = QByteArray::fromBase64(chromium["key"].toString().toLatin1());
  ASSERT_FALSE(key.isEmpty());
  const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex();
  std::string id;
  for (char digit : hash.left(32).toStdString())
    id += static_cast<char>('a' + (digit <= '9' ? digit - '0' : digit - 'a' + 10));
  EXPECT_EQ("chrome-extension://" + id + "/", kChromiumExtensionOrigin);

  const QJsonObject firefox = ReadJson(KORVANE_SOURCE_DIR "/extension/firefox.json");
  EXPECT_EQ(firefox["browser_specific_settings"]["gecko"]["id"].toString(), kFirefoxExtensionId);
}

}  // namespace
}  // namespace korvane::app
