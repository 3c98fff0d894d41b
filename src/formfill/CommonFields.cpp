#include "formfill/CommonFields.h"

#include <cctype>
#include <string>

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

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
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

bool RowFits(int rowNumber, std::string_view name, std::string_view id,
             std::string_view vcardName) {
  const CommonField& row = kTable[rowNumber];
  const std::string_view purpose = row.vcardName.empty() ? OwnPurposeOf(rowNumber) : row.vcardName;
  if (!vcardName.empty() && !purpose.empty() && SameIgnoringCase(vcardName, purpose)) return true;
  for (std::string_view mask : row.masks) {
    if (mask.empty()) break;
    if (FitsMask(name, mask) || FitsMask(id, mask)) return true;
  }
  return false;
}

// The vCard name is optional on a page: an element that declares none fails
// the read, and that means "no vCard name".
std::string VCardNameOrEmpty(html::InputElement& element) {
  try {
    return element.VCardName();
  } catch (const std::exception&) {
    return {};
  }
}

void PutFieldValue(html::InputElement& element, pugi::xml_node commonFields, std::string_view key,
                   const std::string& currentValue) {
  const std::string attribute(key);
  element.SetValue(
      settings::GetAttr(commonFields, attribute.c_str(), settings::AttrValue::Text(currentValue))
          .ToText());
}

}  // namespace

const std::array<CommonField, kCommonFieldCount>& CommonFieldTable() {
  return kTable;
}

bool FitsMask(std::string_view identifier, std::string_view mask) {
  const bool openStart = mask.starts_with('*');
  const bool openEnd = mask.ends_with('*');
  std::string core;
  for (char c : mask)
    if (c != '*') core += c;
  if (SameIgnoringCase(identifier, core)) return true;
  if (identifier.size() < core.size()) return false;
  if (openEnd && SameIgnoringCase(identifier.substr(0, core.size()), core)) return true;
  return openStart && SameIgnoringCase(identifier.substr(identifier.size() - core.size()), core);
}

int ChooseCommonFieldRow(std::string_view name, std::string_view id, std::string_view vcardName) {
  // The page said what the input is, and none of the fields is that: a mask
  // such as "*name" would put the user name into a card holder's name.
  if (SameIgnoringCase(vcardName, html::kPurposeOther) ||
      SameIgnoringCase(vcardName, html::kPurposePassword))
    return -1;
  for (int row = kCommonFieldCount - 1; row >= 0; --row) {
    if (RowFits(row, name, id, vcardName)) return row;
  }
  return -1;
}

bool TakesPassword(html::InputElement& element) {
  const std::string declared = VCardNameOrEmpty(element);
  return declared.empty() || SameIgnoringCase(declared, html::kPurposePassword);
}

void PutCommonField(const std::shared_ptr<html::InputElement>& element,
                    pugi::xml_node commonFields) {
  SkipOnError([&] {
    if (!element) throw Error("No element.");
    const std::string name = AsciiUpper(element->Name());
    const std::string id = AsciiUpper(element->Id());
    const std::string type = AsciiUpper(element->Type());
    if (type != "TEXT" && type != "PASSWORD") return;
    const std::string value = element->Value();
    if (!value.empty()) return;
    // A page must not collect the user's data through inputs nobody sees.
    if (!element->ShownAndEditable()) return;
    if (type == "PASSWORD") {
      if (TakesPassword(*element))
        PutFieldValue(*element, commonFields, kTable[kPasswordRow].key, value);
      return;
    }
    // Read only here: a failing read, the usual answer, is costly, and its
    // outcome matters to nothing else.
    const std::string vcardName = AsciiUpper(VCardNameOrEmpty(*element));
    if (id.empty() && name.empty() && vcardName.empty()) return;
    const int row = ChooseCommonFieldRow(name, id, vcardName);
    if (row >= 0) PutFieldValue(*element, commonFields, kTable[row].key, value);
  });
}

}  // namespace korvane::formfill
