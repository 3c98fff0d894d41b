#include "formfill/CommonFields.h"

#include <optional>
#include <string>

#include "formfill/FieldWords.h"
#include "formfill/PageWalk.h"
#include "platform/Error.h"
#include "platform/html/DeclaredPurpose.h"
#include "settings/SiteLookup.h"

namespace korvane::formfill {
namespace {

// clang-format off
constexpr std::array<CommonField, kCommonFieldCount> kTable{{
    {"User name", "vCard.DisplayName", "name",
     {"name", "*name", "user", "login*", "uid", "id", "u", "contact"}},
    {"Password", "", "password", {"password", "pwd", "pw"}},
    {"Email", "vCard.Email", "email", {"email", "*email*"}},
    {"First name", "vCard.FirstName", "firstname",
     {"firstname", "fnam*", "*frstname", "first*", "*firstname"}},
    {"Last name", "vCard.LastName", "lastname",
     {"lastname", "*lstname", "lnam", "*lastname", "last*"}},
    {"Middle name", "vCard.MiddleName", "middlename",
     {"middlename", "*mname", "mnam", "*middle*"}},
    {"Company", "vCard.Company", "company", {"company", "*company*"}},
    {"Address", "vCard.Home.StreetAddress", "address",
     {"address", "addr*", "street*", "*address1*"}},
    {"Address2", "", "address2", {"address2", "addr2", "street2*", "*address2"}},
    {"City", "vCard.Home.City", "city", {"city", "town", "*city*"}},
    {"State", "vCard.Home.State", "state", {"state", "*state*"}},
    {"Postal code", "vCard.Home.Zipcode", "zip", {"zip", "*postal*", "*zip*"}},
    {"Country", "vCard.Home.Country", "country", {"country", "*country*"}},
    {"Phone number", "vCard.Home.Phone", "phone", {"phone", "*phon*", "tel*"}},
    {"Credit card", "", "cardtype", {"cardtype", "credittype"}},
    {"Card number", "", "cardnumber", {"cardnumber"}},
    {"Expiration date", "", "expdate", {"expdate"}},
}};
// clang-format on

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// ASCII letters only: names, ids and purposes are compared as the table
// writes them, whatever the process's locale.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// The purpose of ours that stands for a row without a vCard name.
std::string_view OwnPurposeOf(int row) {
  switch (row) {
    case 8:
      return html::kPurposeAddress2;
    case 14:
      return html::kPurposeCardType;
    case 15:
      return html::kPurposeCardNumber;
    case 16:
      return html::kPurposeExpirationDate;
    default:
      return {};
  }
}

bool DeclaresRow(int rowNumber, std::string_view vcardName) {
  const CommonField& row = kTable[rowNumber];
  const std::string_view purpose = row.vcardName.empty() ? OwnPurposeOf(rowNumber) : row.vcardName;
  return !vcardName.empty() && !purpose.empty() && SameIgnoringCase(vcardName, purpose);
}

enum class MaskFit { kNone, kWildcard, kExact };

// How the row's masks fit the name or the id: an exact mask (no "*") that
// fits counts more than a wildcard one.
MaskFit RowMaskFit(int rowNumber, std::string_view name, std::string_view id) {
  MaskFit fit = MaskFit::kNone;
  for (std::string_view mask : kTable[rowNumber].masks) {
    if (mask.empty()) break;
    if (!FitsMask(name, mask) && !FitsMask(id, mask)) continue;
    if (mask.find('*') == std::string_view::npos) return MaskFit::kExact;
    fit = MaskFit::kWildcard;
  }
  return fit;
}

// The field the words choose where no declared purpose or exact mask does.
FieldChoice ByWords(const WordVerdict& words, int maskRow) {
  if (words.kind == WordVerdict::Kind::kKeepOut) return {};
  if (words.kind == WordVerdict::Kind::kField) return {words.row, words.datePart};
  return {maskRow, 0};
}

void PutFieldValue(html::InputElement& element, pugi::xml_node commonFields, std::string_view key,
                   const std::string& currentValue) {
  const std::string attribute(key);
  element.SetValue(
      settings::GetAttr(commonFields, attribute.c_str(), settings::AttrValue::Text(currentValue))
          .ToText());
}

// Passwords and card numbers go only where nothing says the input is for
// something else, and a card number only where its digits have room.
bool Suits(int row, const WordVerdict& words, const html::InputHints& hints) {
  if (row == kPasswordRow) return words.Allows(kPasswordRow);
  if (row != kCardNumberRow) return true;
  return words.Allows(kCardNumberRow) && (hints.maxLength < 0 || hints.maxLength >= 12);
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// How many digits of the year the input wants: as its room or placeholder
// suggests, else as the date is stored.
std::size_t YearDigits(const html::InputHints& hints, std::size_t stored) {
  for (int room : {hints.maxLength, hints.size}) {
    if (room == 2 || room == 3) return 2;
    if (room >= 4) return 4;
  }
  for (const std::string& word : SplitWords(hints.placeholder)) {
    if (word == "yyyy" || word == "aaaa" || word == "jjjj") return 4;
    if (word == "yy" || word == "aa" || word == "jj") return 2;
  }
  return stored;
}

}  // namespace

std::optional<std::string> ExpirationPart(std::string_view stored, int part,
                                          const html::InputHints& hints) {
  const std::size_t separator = stored.find_first_of("/-. ");
  if (separator == std::string_view::npos) return std::nullopt;
  const std::string_view month = stored.substr(0, separator);
  std::string_view year = stored.substr(stored.find_first_not_of("/-. ", separator));
  const bool monthOk = AllDigits(month) && month.size() <= 2 && month != "0" && month != "00";
  if (!monthOk || !AllDigits(year) || (year.size() != 2 && year.size() != 4)) return std::nullopt;
  if (part == 1) return month.size() == 1 ? "0" + std::string(month) : std::string(month);
  const std::size_t digits = YearDigits(hints, year.size());
  if (digits == 2) return std::string(year.substr(year.size() - 2));
  return year.size() == 4 ? std::string(year) : "20" + std::string(year);
}

const std::array<CommonField, kCommonFieldCount>& CommonFieldTable() {
  return kTable;
}

// Asked of every mask for every input a common field may go into: it
// allocates nothing.
bool FitsMask(std::string_view identifier, std::string_view mask) {
  const bool openStart = mask.starts_with('*');
  const bool openEnd = mask.size() > 1 && mask.ends_with('*');
  const std::string_view core = mask.substr(openStart ? 1 : 0, mask.size() - openStart - openEnd);
  if (SameIgnoringCase(identifier, core)) return true;
  if (identifier.size() < core.size()) return false;
  if (openEnd && SameIgnoringCase(identifier.substr(0, core.size()), core)) return true;
  return openStart && SameIgnoringCase(identifier.substr(identifier.size() - core.size()), core);
}

FieldChoice ChooseCommonField(std::string_view name, std::string_view id,
                              std::string_view vcardName, const WordVerdict& words) {
  // The page said what the input is, and none of the fields is that: a mask
  // such as "*name" would put the user name into a card holder's name.
  if (SameIgnoringCase(vcardName, html::kPurposeOther)) return {};
  // A password purpose on a text input says nothing the masks could use.
  if (SameIgnoringCase(vcardName, html::kPurposePassword)) vcardName = {};
  if (SameIgnoringCase(vcardName, html::kPurposeExpirationMonth)) return {kExpirationRow, 1};
  if (SameIgnoringCase(vcardName, html::kPurposeExpirationYear)) return {kExpirationRow, 2};
  for (int row = kCommonFieldCount - 1; row >= 0; --row) {
    if (DeclaresRow(row, vcardName)) return {row, 0};
    switch (RowMaskFit(row, name, id)) {
      case MaskFit::kExact:
        return {row, 0};
      case MaskFit::kWildcard:
        // A wildcard names a family of inputs; the input's own words may
        // name one specific field, and that one goes in instead.
        return ByWords(words, row);
      case MaskFit::kNone:
        break;
    }
  }
  return ByWords(words, -1);
}

int ChooseCommonFieldRow(std::string_view name, std::string_view id, std::string_view vcardName) {
  return ChooseCommonField(name, id, vcardName, {}).row;
}

bool TakesPassword(html::InputElement& element) {
  const std::string declared = element.VCardNameOrEmpty();
  return declared.empty() || SameIgnoringCase(declared, html::kPurposePassword);
}

void PutCommonField(const std::shared_ptr<html::InputElement>& element,
                    pugi::xml_node commonFields) {
  SkipOnError([&] {
    if (!element) throw Error("No element.");
    const std::string type = AsciiUpper(element->Type());
    if (type != "TEXT" && type != "PASSWORD") return;
    const std::string value = element->Value();
    if (!value.empty()) return;
    // A page must not collect the user's data through inputs nobody sees.
    if (!element->ShownAndEditable()) return;
    const std::string name = element->Name();
    const std::string id = element->Id();
    const html::InputHints hints = element->Hints();
    const WordVerdict words = ReadInputWords({hints.label, name, id, hints.placeholder});
    if (type == "PASSWORD") {
      // A security code, a one-time code or a security answer is a password
      // input too; its purpose or its words say so.
      if (TakesPassword(*element) && words.Allows(kPasswordRow))
        PutFieldValue(*element, commonFields, kTable[kPasswordRow].key, value);
      return;
    }
    const std::string vcardName = element->VCardNameOrEmpty();
    const FieldChoice choice =
        ChooseCommonField(AsciiUpper(name), AsciiUpper(id), vcardName, words);
    if (choice.row < 0 || !Suits(choice.row, words, hints)) return;
    const std::string key(kTable[choice.row].key);
    std::string stored =
        settings::GetAttr(commonFields, key.c_str(), settings::AttrValue::Text(value)).ToText();
    if (choice.datePart != 0) {
      const std::optional<std::string> part = ExpirationPart(stored, choice.datePart, hints);
      if (!part) return;
      stored = *part;
    }
    element->SetValue(stored);
  });
}

}  // namespace korvane::formfill
