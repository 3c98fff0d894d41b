/*
 * Holds the fixed table of common fields and reads the user's value for each row from a
 * commonfields node, keyed by the row's key attribute. PutCommonFields gathers these values in
 * table order and hands the whole vector to every document of the page, so a value's position is
 * its row. TakesPassword is the check made on password inputs.
 */
#include "formfill/CommonFields.h"

#include <algorithm>

#include "formfill/PageWalk.h"
#include "settings/SiteLookup.h"

namespace korvane::formfill {
namespace {

// clang-format off
constexpr std::array<CommonField, kCommonFieldCount> kTable{{
    {"User name", "vCard.DisplayName", "name"},
    {"Password", "", "password"},
    {"Email", "vCard.Email", "email"},
    {"First name", "vCard.FirstName", "firstname"},
    {"Last name", "vCard.LastName", "lastname"},
    {"Middle name", "vCard.MiddleName", "middlename"},
    {"Company", "vCard.Company", "company"},
    {"Address", "vCard.Home.StreetAddress", "address"},
    {"Address2", "", "address2"},
    {"City", "vCard.Home.City", "city"},
    {"State", "vCard.Home.State", "state"},
    {"Postal code", "vCard.Home.Zipcode", "zip"},
    {"Country", "vCard.Home.Country", "country"},
    {"Phone number", "vCard.Home.Phone", "phone"},
    {"Credit card", "", "cardtype"},
    {"Card number", "", "cardnumber"},
    {"Expiration date", "", "expdate"},
}};
// clang-format on

// The purpose the page library reports for a declared password, current or
// new ("korvane.Password"), upper-cased: the only purpose a password goes to.
constexpr std::string_view kPurposePasswordUpper = "KORVANE.PASSWORD";

}  // namespace

const std::array<CommonField, kCommonFieldCount>& CommonFieldTable() {
  return kTable;
}

std::vector<std::string> CommonFieldValues(pugi::xml_node commonFields) {
  std::vector<std::string> values;
  values.reserve(kTable.size());
  for (const CommonField& field : kTable) {
    // Copied because a string_view need not end in a null character and GetAttr is given a C
    // string; an absent attribute yields an empty value.
    const std::string key(field.key);
    values.push_back(
        settings::GetAttr(commonFields, key.c_str(), settings::AttrValue::Text("")).ToText());
  }
  return values;
}

bool TakesPassword(html::InputElement& element) {
  const std::string declared = element.VCardNameOrEmpty();
  // An input that declares nothing passes; any declared purpose must, after AsciiUpper, equal the
  // upper-case constant.
  return declared.empty() || AsciiUpper(declared) == kPurposePasswordUpper;
}

void PutCommonFields(html::Document& document, pugi::xml_node commonFields) {
  const std::vector<std::string> values = CommonFieldValues(commonFields);
  // When every stored value is empty, the page is not walked at all.
  if (std::ranges::all_of(values, [](const std::string& value) { return value.empty(); })) return;
  ForEachPageDocument(document, [&values](html::Document& each) { each.FillCommonFields(values); });
}

}  // namespace korvane::formfill
