/*
 * Checks the message helpers from three sides. ParseMessage must accept only text that reads as
 * one JSON object, and otherwise leave an empty object and an error text. ShapeError compares a
 * parsed object against expected field names and kinds, some of them optional. MessageText must
 * write an object as a single line that ParseMessage reads back unchanged. Every table row runs on
 * its own, so a failing row names its own input.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonArray>

#include "native_host/Messages.h"

namespace korvane::native_host {
namespace {

using ::testing::HasSubstr;

TEST(MessagesTest, OnlyAJsonObjectIsAMessage) {
  // One field nested 5000 arrays deep; the table below expects the reader to refuse it as no JSON
  // at all.
  const std::string deep = "{\"a\":" + std::string(5000, '[') + std::string(5000, ']') + "}";
  // Offsets in the expected errors count from zero. For example, in {"a":"\x01"} the raw byte sits
  // at offset 6. In the row after it, the escaped quote does not end the text, so the raw line
  // break at offset 8 is still inside it.
  const struct {
    std::string text;
    const char* error;  // nullptr: a message
  } cases[] = {
      {R"({"type":"hello"})", nullptr},
      {R"( {"type":"hello","id":7} )", nullptr},
      {"{}", nullptr},
      {"", "The message is not JSON"},
      {"{", "The message is not JSON"},
      {R"({"a":1} {"b":2})", "The message is not JSON"},
      {R"({"a":nan})", "The message is not JSON"},
      {"{\"a\":\"\x01\"}", "a control character in a text at byte 6"},
      {"{\"a\":\"\\\"\n\"}", "a control character in a text at byte 8"},
      {"{\"a\":\"\\\\\"\n}", nullptr},  // a line break between fields
      {"{\"a\":\"\\u0001\"}", nullptr},
      {deep, "The message is not JSON"},
      {R"(["type","hello"])", "The message is not a JSON object."},
      // Qt's reader refuses a lone value at the top as no JSON at all.
      {R"("hello")", "The message is not"},
      {"null", "The message is not"},
      {"42", "The message is not"},
  };
  for (const auto& c : cases) {
    const ParsedMessage parsed = ParseMessage(c.text);
    if (c.error == nullptr) {
      EXPECT_TRUE(parsed.ok()) << c.text << ": " << parsed.error;
    } else {
      // Only the first 40 bytes of the input go into a failure message, so the 10,000-bracket row
      // cannot flood the output.
      EXPECT_THAT(parsed.error, HasSubstr(c.error)) << c.text.substr(0, 40);
      // A refused text must leave no partly read object behind.
      EXPECT_TRUE(parsed.object.isEmpty());
    }
  }
}

TEST(MessagesTest, TheShapeIsTheCallersFieldsAndNoOthers) {
  const auto shape = [](const char* text) {
    // Entries without a third element are required (type, id); those marked false may be absent.
    // This matters because the first row passes with only type and id.
    return ShapeError(ParseMessage(text).object, {{"type", Kind::Text},
                                                  {"id", Kind::WholeNumber},
                                                  {"args", Kind::Object, false},
                                                  {"rows", Kind::Array, false},
                                                  {"last", Kind::Truth, false}});
  };
  // Errors are compared whole with EXPECT_EQ, so each expected text must match word for word.
  const struct {
    const char* text;
    const char* error;  // empty: the shape fits
  } cases[] = {
      {R"({"type":"call","id":1})", ""},
      {R"({"type":"call","id":-9007199254740991,"args":{},"rows":[],"last":true})", ""},
      {R"({"id":1})", "The message has no \"type\"."},
      {R"({"type":"call"})", "The message has no \"id\"."},
      {R"({"type":7,"id":1})", "The message's \"type\" is not text."},
      {R"({"type":"call","id":1.5})", "The message's \"id\" is not a whole number."},
      {R"({"type":"call","id":"1"})", "The message's \"id\" is not a whole number."},
      {R"({"type":"call","id":1e300})", "The message's \"id\" is not a whole number."},
      {R"({"type":"call","id":1,"args":[]})", "The message's \"args\" is not an object."},
      {R"({"type":"call","id":1,"rows":{}})", "The message's \"rows\" is not an array."},
      {R"({"type":"call","id":1,"last":1})", "The message's \"last\" is not true or false."},
      {R"({"type":"call","id":1,"secret-value":1})",
       "The message has fields that are not expected."},
  };
  for (const auto& c : cases) EXPECT_EQ(shape(c.text), c.error) << c.text;
}

TEST(MessagesTest, TheTextOfAMessageReadsBackAsTheSameMessage) {
  // Non-ASCII UTF-8 sits alongside a quote, a backslash and a line break, so each escape path of
  // the writer is used.
  const QJsonObject message{{"type", "answer"},
                            {"text", QString::fromUtf8("\xC3\xA9\"\\\n\xF0\x9F\x98\x80")},
                            {"rows", QJsonArray{1, true, QJsonValue()}}};
  const std::string text = MessageText(message);
  // The value holds a line break, so the writer must escape it to keep the whole message on one
  // line.
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(ParseMessage(text).object, message);
}

}  // namespace
}  // namespace korvane::native_host
