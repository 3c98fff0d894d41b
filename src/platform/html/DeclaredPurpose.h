#pragma once

#include <string>
#include <string_view>

// What an input says it is for through its `autocomplete` attribute, the
// standard successor of the vCard name, read as a vCard name.
namespace korvane::html {

// Names of our own for the purposes that have no vCard name, and the name of
// a declared purpose that none of the common fields serves. The common-field
// table uses the same names.
inline constexpr std::string_view kPurposeAddress2 = "korvane.Address2";
inline constexpr std::string_view kPurposeCardType = "korvane.CardType";
inline constexpr std::string_view kPurposeCardNumber = "korvane.CardNumber";
inline constexpr std::string_view kPurposeExpirationDate = "korvane.ExpirationDate";
// One part of the expiration date: its month, or its year.
inline constexpr std::string_view kPurposeExpirationMonth = "korvane.ExpirationMonth";
inline constexpr std::string_view kPurposeExpirationYear = "korvane.ExpirationYear";
// The user's password, current or new: the only purpose a password goes to.
inline constexpr std::string_view kPurposePassword = "korvane.Password";
inline constexpr std::string_view kPurposeOther = "korvane.Other";

// The vCard name that the tokens of `autocomplete` declare: section-,
// shipping, billing and the contact kinds (home, work, ...) are skipped, the
// field name decides; "" when nothing is declared ("", "on", "off", or a
// token the HTML standard does not define: pages write junk there).
std::string DeclaredVCardName(std::string_view autocomplete);

}  // namespace korvane::html
