#pragma once

#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <memory>

// Serves tests/fixtures over HTTP on two loopback ports, that is two origins.
// In served HTML, {{ORIGIN_A}} and {{ORIGIN_B}} stand for the two origins.
// A folder the fixtures do not have is not looked at (/a/login.html serves
// login.html); any other name answers 404 with a small page.
class FixtureServer {
 public:
  // Started on first use, kept for the whole test run.
  static FixtureServer& Instance();

  // The address of `file` on the first origin, or on the second.
  QUrl Url(const QString& file, bool secondOrigin = false) const;

 private:
  FixtureServer();
  void Serve(QTcpServer& server);
  QByteArray Answer(const QByteArray& request) const;

  QString root_;
  std::unique_ptr<QTcpServer> first_;
  std::unique_ptr<QTcpServer> second_;
};
