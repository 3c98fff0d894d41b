/*
 * Checks that DeclaredVCardName turns an HTML autocomplete attribute into a vCard-style field name
 * or a purpose constant, and answers empty when the attribute declares nothing the masks can use.
 * Each row pairs an attribute with the answer expected for it. The rows cover empty and on/off
 * values, plain field tokens, section and address-type prefixes, mixed case, tab separators,
 * declared tokens outside the common fields, and tokens the standard does not define.
 */
#include <gtest/gtest.h>

#include "platform/html/DeclaredPurpose.h"

namespace korvane::html {
namespace {

// Several tokens share one answer: street-address and address-line1 both give the street, country
// and country-name the country, and tel and tel-national the phone. Only address-line2 gets a
// constant of its own.
TEST(DeclaredPurposeTest, AutocompleteTokensReadAsTheVCardNameTheyStandFor) {
  const struct {
    const char* autocomplete;
    std::string_view vcardName;
  } cases[] = {
      {"", ""},
      {"on", ""},
      {"OFF", ""},
      {"  ", ""},
      {"given-name", "vCard.FirstName"},
      {"family-name", "vCard.LastName"},
      {"additional-name", "vCard.MiddleName"},
      {"email", "vCard.Email"},
      {"organization", "vCard.Company"},
      {"street-address", "vCard.Home.StreetAddress"},
      {"address-line1", "vCard.Home.StreetAddress"},
      {"address-level2", "vCard.Home.City"},
      {"address-level1", "vCard.Home.State"},
      {"postal-code", "vCard.Home.Zipcode"},
      {"country", "vCard.Home.Country"},
      {"country-name", "vCard.Home.Country"},
      {"tel", "vCard.Home.Phone"},
      {"tel-national", "vCard.Home.Phone"},
      {"username", "vCard.DisplayName"},
      {"address-line2", kPurposeAddress2},
      {"cc-type", kPurposeCardType},
      {"cc-number", kPurposeCardNumber},
      {"cc-exp", kPurposeExpirationDate},
      {"current-password", kPurposePassword},
      {"section-signup New-Password", kPurposePassword},
      // Prefixes are skipped, case does not count, the field name decides.
      {"section-blue shipping Postal-Code", "vCard.Home.Zipcode"},
      {"billing\tcc-number", kPurposeCardNumber},
      {"work email", "vCard.Email"},
      {"section-x home tel webauthn", "vCard.Home.Phone"},
      // Declared, but none of the common fields.
      {"cc-name", kPurposeOther},
      {"cc-csc", kPurposeOther},
      {"name", kPurposeOther},
      {"tel-extension", kPurposeOther},
      {"one-time-code", kPurposeOther},
      {"bday", kPurposeOther},
      {"section-a billing cc-name", kPurposeOther},
      // The card holder's name parts, and the parts of the expiry date.
      {"cc-given-name", "vCard.FirstName"},
      {"cc-family-name", "vCard.LastName"},
      {"cc-exp-month", kPurposeExpirationMonth},
      {"billing cc-exp-year", kPurposeExpirationYear},
      // Tokens the standard does not define declare nothing: the masks decide.
      {"qbfvm", ""},
      {"firstName-input", ""},
      {"placeholderstring", ""},
      {"fake", ""},
      {"autocomplete-disabled", ""},
      {"none", ""},
      {"shipping given_name", ""},
  };
  // The attribute is streamed into any failure message, so the report names the row that failed.
  for (const auto& [autocomplete, vcardName] : cases)
    EXPECT_EQ(DeclaredVCardName(autocomplete), vcardName) << autocomplete;
}

}  // namespace
}  // namespace korvane::html
