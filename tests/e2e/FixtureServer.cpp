/*
 * Serves the fixtures folder over HTTP on two loopback ports, giving tests two origins. Instance
 * builds the one server on first use, and its constructor starts both listeners. Serve gathers
 * each connection's request until its headers end. Answer maps the request line to a file and
 * fills in the origin placeholders, and the socket closes after that one response.
 */
#include "FixtureServer.h"

#include <QFile>
#include <QTcpSocket>
#include <stdexcept>

namespace {

QString Origin(const QTcpServer& server) {
  return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
}

// Any status but 200 is labelled Not Found. no-store makes the engine fetch again on every load,
// and Connection: close matches the disconnect after one answer.
QByteArray Response(int status, const QByteArray& type, const QByteArray& body) {
  const QByteArray reason = status == 200 ? "OK" : "Not Found";
  return "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\nContent-Type: " + type +
         "\r\nContent-Length: " + QByteArray::number(body.size()) +
         "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
}

QByteArray NotFound() {
  return Response(404, "text/html", "<!DOCTYPE html><title>Not found</title><p>Not found");
}

}  // namespace

FixtureServer& FixtureServer::Instance() {
  static FixtureServer server;
  return server;
}

FixtureServer::FixtureServer()
    : root_(QStringLiteral(KORVANE_FIXTURES_DIR)),
      first_(std::make_unique<QTcpServer>()),
      second_(std::make_unique<QTcpServer>()) {
  Serve(*first_);
  Serve(*second_);
}

void FixtureServer::Serve(QTcpServer& server) {
  // Port 0 lets the system pick a free port, which Origin later reads back through serverPort.
  if (!server.listen(QHostAddress::LocalHost, 0))
    throw std::runtime_error("cannot listen on a loopback port");
  QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
      // Shared with the readyRead handler, so that headers arriving over several reads add up in
      // one buffer.
      auto request = std::make_shared<QByteArray>();
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
        request->append(socket->readAll());
        if (!request->contains("\r\n\r\n")) return;
        socket->write(Answer(*request));
        socket->disconnectFromHost();
      });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
}

QByteArray FixtureServer::Answer(const QByteArray& request) const {
  // For "GET /a/login.html?x=1 HTTP/1.1", words[1] is "/a/login.html?x=1"; the query is cut and
  // the name becomes "a/login.html". A request line with too few words gives empty values and so a
  // 404.
  const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
  QByteArray path = words.value(1);
  path = path.left(path.indexOf('?') >= 0 ? path.indexOf('?') : path.size());
  const QString name = QString::fromUtf8(path).mid(1);
  if (words.value(0) != "GET" || name.isEmpty() || name.contains(QLatin1String("..")))
    return NotFound();
  // A folder that the fixtures do not have is not looked at: /a/login.html
  // is login.html, so that a test has as many addresses of one page as it
  // needs.
  QFile file(root_ + QLatin1Char('/') + name);
  if (!file.open(QIODevice::ReadOnly)) {
    file.setFileName(root_ + QLatin1Char('/') + name.section(QLatin1Char('/'), -1));
    if (!file.open(QIODevice::ReadOnly)) return NotFound();
  }
  QByteArray body = file.readAll();
  body.replace("{{ORIGIN_A}}", Origin(*first_).toUtf8());
  body.replace("{{ORIGIN_B}}", Origin(*second_).toUtf8());
  return Response(200, "text/html; charset=utf-8", body);
}

QUrl FixtureServer::Url(const QString& file, bool secondOrigin) const {
  return QUrl(Origin(secondOrigin ? *second_ : *first_) + QLatin1Char('/') + file);
}
