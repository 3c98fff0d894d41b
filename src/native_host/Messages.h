#pragma once

#include <QJsonObject>
#include <initializer_list>
#include <string>
#include <string_view>

// The JSON of native messages: every message is one object. Whatever the
// text says, reading it gives an object or a reason, never an exception.
namespace korvane::native_host {

struct ParsedMessage {
  QJsonObject object;
  // Why the text is no message object; empty when it is one. It names
  // positions and our own field names, never the content.
  std::string error;
  bool ok() const { return error.empty(); }
};

// `body` is UTF-8 (the framing checked it).
ParsedMessage ParseMessage(std::string_view body);

// What a field of a message holds.
enum class Kind { Text, WholeNumber, Truth, Object, Array };

struct FieldRule {
  const char* name;
  Kind kind;
  bool required = true;
};

// Why `message` is not of the shape the caller expects (these fields and
// no others), or an empty text.
std::string ShapeError(const QJsonObject& message, std::initializer_list<FieldRule> rules);

// The message as compact UTF-8 JSON, ready for the framing.
std::string MessageText(const QJsonObject& message);

}  // namespace korvane::native_host
