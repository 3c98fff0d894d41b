/*
 * Tests for the common-field table and the helpers built on it. CommonFieldTable gives 17 rows,
 * each with a key and a caption; CommonFieldValues reads a stored node into one string per row;
 * TakesPassword decides whether a password input takes the stored password; PutCommonFields writes
 * stored values into a page and its frames. The FormFillTest fixture supplies the fake page and
 * AddCommonFields, which stores the given key-value pairs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormFillFixture.h"
#include "formfill/CommonFields.h"

namespace korvane::formfill {
namespace {

using fakes::FakeInputElement;

TEST(CommonFieldTable, KeysAreTheStoredAttributesInOrder) {
  const std::vector<std::string_view> keys = {
      "name",    "password", "email",    "firstname",  "lastname", "middlename",
      "company", "address",  "address2", "city",       "state",    "zip",
      "country", "phone",    "cardtype", "cardnumber", "expdate"};
  // Row order matters: other code indexes values by row, and kPasswordRow must land on "password".
  const auto& table = CommonFieldTable();
  ASSERT_EQ(table.size(), keys.size());
  for (std::size_t row = 0; row < keys.size(); ++row) EXPECT_EQ(table[row].key, keys[row]) << row;
  EXPECT_EQ(table[0].caption, "User name");
  EXPECT_EQ(table[16].caption, "Expiration date");
  EXPECT_EQ(table[kPasswordRow].key, "password");
}

TEST_F(FormFillTest, CommonFieldValuesAreReadByRowAndMissingOnesAreEmpty) {
  // The result always has 17 entries, with keys absent from the node giving empty strings; a null
  // node gives 17 empty strings.
  const pugi::xml_node common = AddCommonFields({{"password", "pw"}, {"expdate", "07/29"}});
  const std::vector<std::string> values = CommonFieldValues(common);
  ASSERT_EQ(values.size(), 17u);
  EXPECT_EQ(values[kPasswordRow], "pw");
  EXPECT_EQ(values[16], "07/29");
  EXPECT_EQ(values[0], "");
  EXPECT_EQ(CommonFieldValues(pugi::xml_node()), std::vector<std::string>(17));
}

TEST_F(FormFillTest, TakesPasswordUnlessAnotherPurposeIsDeclared) {
  struct Case {
    std::optional<std::string> declared;
    bool takes;
  } cases[] = {
      {std::nullopt, true},     {"korvane.Password", true}, {"KORVANE.PASSWORD", true},
      {"korvane.Other", false}, {"vCard.Email", false},     {"korvane.CardNumber", false},
  };
  for (const Case& c : cases) {
    // Each case adds a new input to the same page; TakesPassword is asked only about that element.
    auto element = page->AddInput({.type = "password", .vcardName = c.declared});
    EXPECT_EQ(TakesPassword(*element), c.takes) << c.declared.value_or("none");
  }
}

// The page library decides per document; the walk asks each document once,
// frames included, and never when no value is stored.
TEST_F(FormFillTest, PutCommonFieldsAsksEachDocumentOnceAndNoneWithoutValues) {
  auto frame = page->AddFrame("http://a.example/frame");
  auto top = page->AddInput({.name = "user", .commonRow = 0});
  auto inner = frame->AddInput({.name = "mail", .commonRow = 2});

  // With no stored values the page log stays empty: no document is even asked.
  PutCommonFields(*page, AddCommonFields({}));
  EXPECT_TRUE(page->Log().empty());

  // Each fake input's commonRow picks its row: row 0 receives "jdoe" and row 2 the address. The
  // log shows "common" twice, once for the page and once for its frame.
  PutCommonFields(*page, AddCommonFields({{"name", "jdoe"}, {"email", "j@example.org"}}));
  EXPECT_EQ(top->CurrentValue(), "jdoe");
  EXPECT_EQ(inner->CurrentValue(), "j@example.org");
  EXPECT_EQ(std::count(page->Log().begin(), page->Log().end(), "common"), 2);
}

}  // namespace
}  // namespace korvane::formfill
