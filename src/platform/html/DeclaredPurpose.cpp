/*
 * Maps an input's autocomplete attribute to the name the fill uses. FieldToken splits the
 * attribute on HTML blanks, lowercases each token and skips section and contact-kind tokens.
 * DeclaredVCardName then looks up the first remaining token, first in a table of known purposes
 * and then in a list of standard names that answer kPurposeOther; anything else answers empty.
 */
#include "platform/html/DeclaredPurpose.h"

#include <cctype>
#include <utility>

namespace korvane::html {
namespace {

// The cast through unsigned char keeps bytes above 0x7F from reaching std::tolower as negative
// values, which it does not accept.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The five HTML blank characters; a vertical tab is not among them and stays inside a token.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The first token that names a field.
std::string FieldToken(std::string_view autocomplete) {
  // For example, "section-a Shipping Street-Address" skips "section-a" and "shipping" and answers
  // "street-address".
  std::size_t at = 0;
  while (at < autocomplete.size()) {
    while (at < autocomplete.size() && IsBlank(autocomplete[at])) ++at;
    std::size_t end = at;
    while (end < autocomplete.size() && !IsBlank(autocomplete[end])) ++end;
    // Tokens are compared in lower case, so "EMAIL" matches "email".
    const std::string token = Lower(autocomplete.substr(at, end - at));
    at = end;
    // An empty token only appears when the text ends in blanks; at then equals the size and the
    // loop ends.
    if (token.empty() || token.starts_with("section-")) continue;
    if (token == "shipping" || token == "billing" || token == "home" || token == "work" ||
        token == "mobile" || token == "fax" || token == "pager")
      continue;
    // Only the first field token counts: in "email webauthn" the answer is "email" and later
    // tokens are never read.
    return token;
  }
  // Empty when every token was skipped, e.g. "shipping home".
  return {};
}

}  // namespace

std::string DeclaredVCardName(std::string_view autocomplete) {
  // The search is linear and first match wins; several tokens share a name (street-address and
  // address-line1, cc-given-name and given-name).
  static const std::pair<std::string_view, std::string_view> kPurposes[] = {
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
      {"new-password", kPurposePassword},
      {"cc-given-name", "vCard.FirstName"},
      {"cc-family-name", "vCard.LastName"},
      {"cc-exp-month", kPurposeExpirationMonth},
      {"cc-exp-year", kPurposeExpirationYear},
  };
  // The standard's other field names: declared, yet no common field's.
  static const std::string_view kOthers[] = {"name",
                                             "honorific-prefix",
                                             "honorific-suffix",
                                             "nickname",
                                             "one-time-code",
                                             "organization-title",
                                             "address-line3",
                                             "address-level3",
                                             "address-level4",
                                             "cc-name",
                                             "cc-additional-name",
                                             "cc-csc",
                                             "transaction-currency",
                                             "transaction-amount",
                                             "language",
                                             "bday",
                                             "bday-day",
                                             "bday-month",
                                             "bday-year",
                                             "sex",
                                             "url",
                                             "photo",
                                             "tel-country-code",
                                             "tel-area-code",
                                             "tel-local",
                                             "tel-local-prefix",
                                             "tel-local-suffix",
                                             "tel-extension",
                                             "impp"};
  const std::string field = FieldToken(autocomplete);
  // "on" and "off" declare no purpose, so they answer empty like an absent attribute.
  if (field.empty() || field == "on" || field == "off") return {};
  // The known purposes are searched before the others, so a token in both lists would take its
  // table name.
  for (const auto& [token, vcardName] : kPurposes)
    if (field == token) return std::string(vcardName);
  for (std::string_view other : kOthers)
    if (field == other) return std::string(kPurposeOther);
  // A token in neither list answers empty rather than kPurposeOther.
  return {};
}

}  // namespace korvane::html
