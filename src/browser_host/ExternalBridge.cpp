/*
 * Builds the page script for window.external and the channel object it reports to. The script
 * makes external a frozen, non-configurable Proxy: reading a listed member (matched after folding
 * a-z to upper case) returns an empty function and sends the name, spelled as the page wrote it,
 * to memberRead; any other member reads undefined, and `in`, key listing, writes and deletes show
 * or change nothing. Reads made before the channel connects are queued and sent once it does; the
 * transport is polled every 10 ms, up to 199 times.
 */
#include "browser_host/ExternalBridge.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "browser_host/TEmbeddedWB.h"

namespace korvane::browser_host {

ExternalBridge::ExternalBridge(TEmbeddedWB* view) : view_(view) {}

// Passes the name on unchanged; TEmbeddedWB decides whether it is acted on.
void ExternalBridge::memberRead(const QString& name) {
  view_->MemberRead(name);
}

namespace {

QString WebChannelLibrary() {
  QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// Only a-z are folded: locale rules would turn other letters into A-Z too
// (the long s into S, a dotless i into I).
const char kExternalObject[] = R"JS(
(function (members, channelLibrary) {
  'use strict';
  const known = new Set(members);
  const upper = (name) => name.replace(/[a-z]/g,
      (c) => String.fromCharCode(c.charCodeAt(0) - 32));
  let bridge = null;
  const waiting = [];
  const send = (name) => { if (bridge) bridge.memberRead(name); else waiting.push(name); };
  let tries = 0;
  const connect = () => {
    // The engine may hand the page its channel's transport after this runs.
    if (typeof qt === 'undefined' || !qt.webChannelTransport) {
      if (++tries < 200) setTimeout(connect, 10);
      return;
    }
    const QWebChannel = new Function(channelLibrary + '; return QWebChannel;')();
    new QWebChannel(qt.webChannelTransport, (channel) => {
      bridge = channel.objects.korvaneExternal;
      waiting.splice(0).forEach((name) => bridge.memberRead(name));
    });
  };
  const nothing = function () {};
  const target = Object.freeze(Object.create(null));
  const external = new Proxy(target, {
    get(t, member) {
      if (typeof member !== 'string' || !known.has(upper(member))) return undefined;
      send(member);
      return nothing;
    },
    has() { return false; },
    ownKeys() { return []; },
    getOwnPropertyDescriptor() { return undefined; },
    set() { return false; },
    defineProperty() { return false; },
    deleteProperty() { return false; },
  });
  Object.defineProperty(window, 'external',
                        {value: external, configurable: false, writable: false});
  connect();
})(%1, %2);
)JS";

}  // namespace

QString ExternalObjectScript(const QStringList& names) {
  const QByteArray members =
      QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact);
  const QByteArray library =
      QJsonDocument(QJsonArray{WebChannelLibrary()}).toJson(QJsonDocument::Compact);
  // The library becomes a JSON string literal: ["..."] with its brackets cut leaves "...", with
  // quotes and newlines escaped. Both values go in through one arg call, so a % in the library
  // text is not taken as a placeholder.
  return QString::fromLatin1(kExternalObject)
      .arg(QString::fromUtf8(members), QString::fromUtf8(library.mid(1, library.size() - 2)));
}

}  // namespace korvane::browser_host
