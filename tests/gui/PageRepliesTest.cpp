#include <gtest/gtest.h>

#include "platform/Error.h"
#include "platform/html/PageReplies.h"

namespace korvane::html {
namespace {

// The head must end in a newline; the row lists are appended right after it.
const char kHead[] = "{\"wrote\":0,\"ok\":null}\n";

// Parses the head and the lists, checks that the head's "wrote" was read, and returns the first
// row list. value() throws if that list is null.
ElementRows RowsOf(const QString& lists) {
  PageReply reply = ParsePageReply(QString::fromLatin1(kHead) + lists);
  EXPECT_EQ(reply.answer.value("wrote").toInt(-1), 0);
  return reply.rowLists.at(0).value();
}

TEST(PageRepliesTest, TextsArriveAsUtf8WithEveryEscapeJsonAllows) {
  const struct {
    const char* json;
    const char* text;
  } cases[] = {
      {R"("plain")", "plain"},       {R"("q\" b\\ s\/ \b\f\n\r\t")", "q\" b\\ s/ \b\f\n\r\t"},
      {R"("\u00e9\u6587")", "é文"},  {"\"\u00e9\u6587\"", "é文"},
      {R"("\ud83d\ude00")", "😀"},    {"\"\U0001F600\"", "😀"},
      {R"("a\ud83db")", "a\uFFFDb"},  // a lone half of a pair
      {R"("\ude00")", "\uFFFD"},
  };
  for (const auto& [json, text] : cases) {
    // A nine-field row with the case's JSON string spliced in as the second field, which the
    // parser stores as `id`; the other fields are fixed so only the decoding varies.
    const QString row = QStringLiteral("[[[\"text\",%1,\"\",\"\",\"0\",\"\",\"0\",\"\",\"\"]]]")
                            .arg(QString::fromUtf8(json));
    EXPECT_EQ(RowsOf(row).at(0).id, text) << json;
  }
}

TEST(PageRepliesTest, RowsListsAndFailedElements) {
  // The first list has a full row, a one-string error row and an empty row. The second list is
  // null and the third is empty, so all three list shapes appear in one reply.
  const PageReply reply = ParsePageReply(
      QString::fromLatin1(kHead) +
      R"([[["password","p","n","v","1","a.asp","1","vCard.Email","korvane.CardNumber"],["no reading here"],[]],)"
      R"(null,[]])");
  ASSERT_EQ(reply.rowLists.size(), 3u);
  const ElementRows& rows = *reply.rowLists[0];
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].type, "password");
  // Both "1" fields of the full row read as true.
  EXPECT_TRUE(rows[0].inForm && rows[0].hasVCard);
  EXPECT_EQ(rows[0].vcard, "vCard.Email");
  EXPECT_EQ(rows[0].purpose, "korvane.CardNumber");
  EXPECT_EQ(rows[1].error, "no reading here");
  EXPECT_EQ(rows[2].error, "The element cannot be read.");
  EXPECT_FALSE(reply.rowLists[1].has_value());
  EXPECT_TRUE(reply.rowLists[2]->empty());
}

TEST(PageRepliesTest, GarbledRowsAreRefused) {
  for (const char* garbled : {"", "[", "[[[\"a\"]]", "[[[\"a]]]", "[[[1]]]", "[[[\"\\x\"]]]",
                              "[[[\"\\u12g4\"]]]", "[[[\"a\"]]]x", "[{}]", "[[[\"\x01\"]]]"}) {
    EXPECT_THROW(ParsePageReply(QString::fromLatin1(kHead) + QString::fromLatin1(garbled)), Error)
        << garbled;
  }
}

}  // namespace
}  // namespace korvane::html
