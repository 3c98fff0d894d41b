#pragma once

#include <array>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/html/Page.h"

// The 17 common fields: personal data the user enters once and that goes into
// the matching empty inputs of any page. Which input takes which field is
// decided inside the page, by the page library's rules (common-fields.js):
// from what the input declares, its name and id against each field's masks,
// and the words a person reads on it.
namespace korvane::formfill {

// One row of the fixed table.
struct CommonField {
  std::string_view caption;
  std::string_view vcardName;  // empty for the rows that have none
  std::string_view key;        // the commonfields attribute holding the value
};

inline constexpr int kCommonFieldCount = 17;
inline constexpr int kPasswordRow = 1;

// Rows 0 to 16 in the order the options dialog shows and saves them.
const std::array<CommonField, kCommonFieldCount>& CommonFieldTable();

// The user's value of each field by row, empty where none is stored.
std::vector<std::string> CommonFieldValues(pugi::xml_node commonFields);

// Whether a password input may take a password, common or generated: it
// declares no purpose, or a password one. A checkout's card security code or
// a one-time code box is a password input too, and says so.
bool TakesPassword(html::InputElement& element);

// Puts the common fields into the empty inputs of the page and its frames,
// one page call per document that has an empty input. Errors skip a frame.
void PutCommonFields(html::Document& document, pugi::xml_node commonFields);

}  // namespace korvane::formfill
