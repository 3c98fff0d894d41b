#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormFillFixture.h"
#include "formfill/CommonFields.h"

namespace korvane::formfill {
namespace {

using fakes::FakeInputElement;
using fakes::InputAttributes;

TEST(CommonFieldTable, KeysAreTheStoredAttributesInOrderAndTheFirstMasks) {
  const std::vector<std::string_view> keys = {
      "name",    "password", "email",    "firstname",  "lastname", "middlename",
      "company", "address",  "address2", "city",       "state",    "zip",
      "country", "phone",    "cardtype", "cardnumber", "expdate"};
  const auto& table = CommonFieldTable();
  ASSERT_EQ(table.size(), keys.size());
  for (std::size_t row = 0; row < keys.size(); ++row) {
    EXPECT_EQ(table[row].key, keys[row]) << row;
    EXPECT_EQ(table[row].masks[0], keys[row]) << row;
  }
  EXPECT_EQ(table[0].caption, "User name");
  EXPECT_EQ(table[16].caption, "Expiration date");
  EXPECT_EQ(table[kPasswordRow].key, "password");
}

TEST(CommonFieldMask, FitsByCoreAndOpenEndsOnly) {
  struct Case {
    const char* identifier;
    const char* mask;
    bool fits;
  } cases[] = {
      {"email", "*email*", true},
      {"EMAIL2", "*email*", true},
      {"myemail", "*email*", true},
      {"myemail2", "*email*", false},
      {"lnam", "lnam", true},
      {"LNAM", "lnam", true},
      {"lname", "lnam", false},
      {"login_id", "login*", true},
      {"mylogin", "login*", false},
      {"username", "*name", true},
      {"names", "*name", false},
      {"", "u", false},
      {"u", "u", true},
      {"nam", "*name", false},
      {"NAM\xC3\x89", "*name", false},
      {"\xC3\xA9name", "*name", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitsMask(c.identifier, c.mask), c.fits) << c.identifier << " / " << c.mask;
  }
}

TEST(CommonFieldRow, LaterRowsWinAndTheVCardNameCounts) {
  struct Case {
    const char* name;
    const char* id;
    const char* vcardName;
    int row;
  } cases[] = {
      {"username", "", "", 0},
      {"", "uid", "", 0},
      {"login_id", "", "", 0},
      {"email_address", "", "", 2},
      {"lname", "", "", 0},  // "*name" of row 0, not "lnam" of row 4
      {"fname", "", "", 3},
      {"phone2", "", "", 13},
      {"telephone", "", "", 13},
      {"", "", "vCard.Email", 2},
      {"", "", "VCARD.EMAIL", 2},
      {"email", "", "vCard.LastName", 4},  // row 4 is tried before row 2
      {"lastname", "", "", 4},
      {"address2", "", "", 8},
      {"street2_line", "", "", 8},
      {"street_line", "", "", 7},
      {"password", "", "", 1},
      {"zipcode", "", "", 11},
      {"x", "contact", "", 0},
      {"myemail2", "", "", -1},
      {"user_id", "", "", -1},
      {"cc_cardnumber", "", "", -1},
      {"", "", "vCard.Unknown", -1},
      {"\xE5\x90\x8D\xE5\x89\x8D", "", "", -1},
      // Purposes an input declares with autocomplete: ours for the rows
      // without a vCard name, and one that no row serves stops the masks.
      {"cc_cardnumber", "", "korvane.CardNumber", 15},
      {"", "ccnum", "KORVANE.CARDNUMBER", 15},
      {"", "", "korvane.Address2", 8},
      {"", "", "korvane.CardType", 14},
      {"", "", "korvane.ExpirationDate", 16},
      {"cardholder_name", "", "korvane.Other", -1},  // "*name" would fit
      {"phone_ext", "", "KORVANE.OTHER", -1},        // "*phon*" would fit
      // A password purpose on a text input declares nothing: the masks decide.
      {"password", "", "korvane.Password", 1},
      {"username", "", "KORVANE.PASSWORD", 0},
      {"comment", "", "korvane.Password", -1},
      // The parts of the expiration date choose its row.
      {"", "", "korvane.ExpirationMonth", 16},
      {"year", "", "KORVANE.EXPIRATIONYEAR", 16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseCommonFieldRow(c.name, c.id, c.vcardName), c.row)
        << "name=" << c.name << " id=" << c.id << " vcard=" << c.vcardName;
  }
}

TEST(CommonFieldRow, SpecificWordsBeatWildcardMasksOnly) {
  struct Case {
    const char* name;
    const char* vcardName;
    const char* label;
    int row;
    int datePart;
  } cases[] = {
      // A wildcard mask yields to words naming another field, or to none.
      {"shipping_first_name", "", "", 3, 0},  // "*name" of the user name
      {"lname", "", "", 4, 0},
      {"vorname", "", "", 3, 0},
      {"firmName", "", "", 6, 0},  // "*mname" of the middle name
      {"addressInformationForm.postalCode", "", "", 11, 0},
      {"address_line2", "", "", 8, 0},  // "addr*" of the address
      {"full_name", "", "", -1, 0},
      {"cardholderName", "", "", -1, 0},
      {"username", "", "Email", 2, 0},
      {"login_id", "", "Telefon", 13, 0},
      // A wildcard mask whose words say nothing, or the same field, stays.
      {"user_name", "", "", 0, 0},
      {"address_1", "", "Street address", 7, 0},
      // Exact masks and declared purposes keep their fields.
      {"name", "", "Full name", 0, 0},
      {"email", "", "Company", 2, 0},
      {"contact_phone", "vCard.Home.Phone", "Full name", 13, 0},
      {"fullname", "vCard.FirstName", "", 3, 0},
      // No mask: the words alone choose.
      {"f7", "", "Postleitzahl", 11, 0},
      {"f8", "", "Expiration month", 16, 1},
      {"f9", "", "Card number", 15, 0},
      {"f10", "", "Name", -1, 0},
      {"f11", "", "CVV", -1, 0},
      {"f12", "korvane.Other", "City", -1, 0},
      // Declared parts of the expiration date.
      {"f13", "korvane.ExpirationMonth", "", 16, 1},
      {"f14", "korvane.ExpirationYear", "", 16, 2},
  };
  for (const Case& c : cases) {
    const FieldChoice choice = ChooseCommonField(
        c.name, "", c.vcardName, ReadInputWords({.label = c.label, .name = c.name}));
    EXPECT_EQ(choice.row, c.row) << c.name << " / " << c.label;
    EXPECT_EQ(choice.datePart, c.datePart) << c.name << " / " << c.label;
  }
}

TEST(CommonFieldExpiration, MonthAndYearOfADateStoredAsMonthAndYear) {
  struct Case {
    const char* stored;
    int part;
    html::InputHints hints;
    std::optional<std::string> expected;
  } cases[] = {
      {"07/29", 1, {}, "07"},
      {"7/2029", 1, {}, "07"},
      {"12-29", 2, {}, "29"},
      {"12-2029", 2, {}, "2029"},
      {"12/29", 2, {.maxLength = 4}, "2029"},
      {"12/2029", 2, {.maxLength = 2}, "29"},
      {"12/2029", 2, {.size = 2}, "29"},
      {"12/29", 2, {.placeholder = "YYYY"}, "2029"},
      {"12/2029", 2, {.placeholder = "AA"}, "29"},
      {"12 / 2029", 1, {}, "12"},
      {"12.29", 2, {}, "29"},
      // Anything else is not read as a date: nothing goes in.
      {"2029-12", 1, {}, std::nullopt},
      {"December 2029", 1, {}, std::nullopt},
      {"1229", 1, {}, std::nullopt},
      {"00/29", 1, {}, std::nullopt},
      {"12/293", 2, {}, std::nullopt},
      {"", 1, {}, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExpirationPart(c.stored, c.part, c.hints), c.expected) << c.stored << " " << c.part;
}

class PutCommonFieldTest : public FormFillTest {
 protected:
  void SetUp() override {
    common = AddCommonFields({{"name", "jdoe"},
                              {"password", "common-pw"},
                              {"email", "j@example.org"},
                              {"firstname", "Jane"}});
  }

  std::string FillOne(InputAttributes attributes) {
    auto element = page->AddInput(std::move(attributes));
    PutCommonField(element, common);
    return element->CurrentValue();
  }

  pugi::xml_node common;
};

TEST_F(PutCommonFieldTest, FillsOnlyEmptyTextAndPasswordInputs) {
  struct Case {
    InputAttributes input;
    const char* expected;
  } cases[] = {
      {{.type = "text", .name = "username"}, "jdoe"},
      {{.type = "TEXT", .id = "Email"}, "j@example.org"},
      {{.type = "text", .vcardName = "vcard.email"}, "j@example.org"},
      {{.type = "text", .name = "fname"}, "Jane"},
      // Last name fits first and has no value: the input stays empty.
      {{.type = "text", .name = "lastname"}, ""},
      {{.type = "text", .name = "email", .value = "preset"}, "preset"},
      {{.type = "text"}, ""},
      {{.type = "text", .name = "comment"}, ""},
      {{.type = "password", .name = "whatever"}, "common-pw"},
      {{.type = "Password"}, "common-pw"},
      {{.type = "password", .name = "pw", .value = "typed"}, "typed"},
      // A password input gets the password unless it declares another
      // purpose (a card's security code, a one-time code, a vCard name).
      {{.type = "password", .name = "pass", .vcardName = "korvane.Password"}, "common-pw"},
      {{.type = "password", .name = "password", .vcardName = "korvane.Other"}, ""},
      {{.type = "password", .name = "pw", .vcardName = "vCard.Email"}, ""},
      {{.type = "password", .name = "cvv", .vcardName = "korvane.CardNumber"}, ""},
      {{.type = "hidden", .name = "email"}, ""},
      {{.type = "checkbox", .name = "email"}, ""},
      {{.type = "submit", .name = "email"}, ""},
      {{.type = "email", .name = "email"}, ""},
  };
  for (Case& c : cases) {
    const std::string label = c.input.type + " " + c.input.name + c.input.id;
    EXPECT_EQ(FillOne(c.input), c.expected) << label;
  }
}

TEST_F(PutCommonFieldTest, PasswordsAndCardNumbersGoOnlyWhereNothingSaysOtherwise) {
  common.append_attribute("cardnumber") = "4111111111111111";
  common.append_attribute("expdate") = "07/29";
  struct Case {
    InputAttributes input;
    const char* expected;
  } cases[] = {
      {{.type = "password", .name = "pw", .hints = {.label = "Repeat password"}}, "common-pw"},
      {{.type = "password", .name = "pw", .hints = {.label = "PIN"}}, "common-pw"},
      {{.type = "password", .name = "cvv"}, ""},
      {{.type = "password", .name = "x", .hints = {.label = "Security code"}}, ""},
      {{.type = "password", .name = "SSN_1"}, ""},
      {{.type = "password", .name = "tsecAnswer1"}, ""},
      {{.type = "password", .name = "x", .hints = {.placeholder = "Email"}}, ""},
      {{.type = "text", .name = "password", .hints = {.label = "Security answer"}}, ""},
      {{.type = "text", .name = "cardnumber"}, "4111111111111111"},
      {{.type = "text", .name = "cardnumber", .hints = {.maxLength = 19}}, "4111111111111111"},
      {{.type = "text", .name = "cardnumber", .hints = {.maxLength = 4}}, ""},
      {{.type = "text", .name = "cardnumber", .hints = {.maxLength = 11}}, ""},
      {{.type = "text", .name = "cardnumber", .hints = {.label = "Card holder"}}, ""},
      {{.type = "text", .vcardName = "korvane.CardNumber", .hints = {.label = "CVC"}}, ""},
      {{.type = "text", .vcardName = "korvane.ExpirationMonth"}, "07"},
      {{.type = "text", .vcardName = "korvane.ExpirationYear", .hints = {.maxLength = 4}}, "2029"},
      {{.type = "text", .name = "f1", .hints = {.label = "First name"}}, "Jane"},
      {{.type = "text", .name = "f2", .hints = {.label = "Full name"}}, ""},
  };
  for (Case& c : cases) {
    const std::string label = c.input.type + " " + c.input.name + " " + c.input.hints.label;
    EXPECT_EQ(FillOne(c.input), c.expected) << label;
  }
}

TEST_F(PutCommonFieldTest, NoStoredPasswordLeavesPasswordInputsEmpty) {
  common.remove_attribute("password");
  EXPECT_EQ(FillOne({.type = "password", .name = "password"}), "");
}

TEST_F(PutCommonFieldTest, ElementsThatFailAreSkippedWithoutAnError) {
  using Member = FakeInputElement::Member;
  using Failure = FakeInputElement::Failure;
  auto unreadableName = page->AddInput({.type = "text", .name = "username"});
  unreadableName->FailOn(Member::Name);
  auto unreadableType = page->AddInput({.type = "text", .name = "username"});
  unreadableType->FailOn(Member::Type, Failure::StdException);
  auto unwritable = page->AddInput({.type = "text", .name = "username"});
  unwritable->FailOn(Member::SetValue);
  // A failing vCard read only means "no vCard name": the masks still apply.
  auto noVCard = page->AddInput({.type = "text", .name = "username"});
  noVCard->FailOn(Member::VCardName);
  auto passwordNoVCard = page->AddInput({.type = "password", .name = "password"});
  passwordNoVCard->FailOn(Member::VCardName);

  for (const auto& element : page->Elements()) EXPECT_NO_THROW(PutCommonField(element, common));
  EXPECT_TRUE(unreadableName->Writes().empty());
  EXPECT_TRUE(unreadableType->Writes().empty());
  EXPECT_EQ(unwritable->CurrentValue(), "");
  EXPECT_EQ(noVCard->CurrentValue(), "jdoe");
  EXPECT_EQ(passwordNoVCard->CurrentValue(), "common-pw");
  EXPECT_NO_THROW(PutCommonField(nullptr, common));
}

}  // namespace
}  // namespace korvane::formfill
