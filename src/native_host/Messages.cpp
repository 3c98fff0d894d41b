#include "native_host/Messages.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <cmath>

namespace korvane::native_host {
namespace {

// Whole numbers a double holds exactly; the browsers' JSON has no others.
constexpr double kLargestWhole = 9007199254740991.0;

bool Holds(const QJsonValue& value, Kind kind) {
  switch (kind) {
    case Kind::Text:
      return value.isString();
    case Kind::WholeNumber: {
      const double number = value.toDouble(0.5);
      return value.isDouble() && std::trunc(number) == number && std::fabs(number) <= kLargestWhole;
    }
    case Kind::Truth:
      return value.isBool();
    case Kind::Object:
      return value.isObject();
    case Kind::Array:
      return value.isArray();
  }
  return false;
}

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Text:
      return "text";
    case Kind::WholeNumber:
      return "a whole number";
    case Kind::Truth:
      return "true or false";
    case Kind::Object:
      return "an object";
    case Kind::Array:
      return "an array";
  }
  return "";
}

// The offset of a control character inside a JSON text, or npos. JSON
// allows none there, and Qt's reader lets them through.
std::size_t ControlInText(std::string_view body) {
  bool inText = false;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (!inText) {
      inText = c == '"';
    } else if (c == '\\') {
      ++i;  // the escaped character, whatever it is, is checked by the reader
    } else if (c == '"') {
      inText = false;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

ParsedMessage ParseMessage(std::string_view body) {
  const std::size_t control = ControlInText(body);
  if (control != std::string_view::npos)
    return {{},
            "The message is not JSON (a control character in a text at byte " +
                std::to_string(control) + ")."};
  QJsonParseError status;
  const QJsonDocument document = QJsonDocument::fromJson(
      QByteArray::fromRawData(body.data(), static_cast<qsizetype>(body.size())), &status);
  if (status.error != QJsonParseError::NoError)
    return {{},
            "The message is not JSON (" + status.errorString().toStdString() + " at byte " +
                std::to_string(status.offset) + ")."};
  if (!document.isObject()) return {{}, "The message is not a JSON object."};
  return {document.object(), {}};
}

std::string ShapeError(const QJsonObject& message, std::initializer_list<FieldRule> rules) {
  qsizetype known = 0;
  for (const FieldRule& rule : rules) {
    const auto found = message.constFind(QLatin1String(rule.name));
    if (found == message.constEnd()) {
      if (rule.required) return std::string("The message has no \"") + rule.name + "\".";
      continue;
    }
    ++known;
    if (!Holds(*found, rule.kind))
      return std::string("The message's \"") + rule.name + "\" is not " + KindName(rule.kind) + ".";
  }
  // Field names come from the sender: they are counted, never written out.
  if (message.size() != known) return "The message has fields that are not expected.";
  return {};
}

std::string MessageText(const QJsonObject& message) {
  return QJsonDocument(message).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace korvane::native_host
