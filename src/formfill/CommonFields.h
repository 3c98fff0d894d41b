#pragma once

#include <array>
#include <memory>
#include <pugixml.hpp>
#include <string_view>

#include "platform/html/Page.h"

// The 17 common fields: personal data the user enters once and that goes into
// the matching empty inputs of any page.
namespace korvane::formfill {

// One row of the fixed table. `masks` starts with the field key; unused
// places are empty. A mask is a lower-case word that may begin and may end
// with "*".
struct CommonField {
  std::string_view caption;
  std::string_view vcardName;  // empty for the rows that have none
  std::string_view key;        // the commonfields attribute holding the value
  std::array<std::string_view, 8> masks;
};

inline constexpr int kCommonFieldCount = 17;
inline constexpr int kPasswordRow = 1;

// Rows 0 to 16 in the order the options dialog shows and saves them.
const std::array<CommonField, kCommonFieldCount>& CommonFieldTable();

// Whether an input's name or id fits the mask, ignoring case: it equals the
// mask's core (the mask without "*"), or begins with the core when the mask
// ends with "*", or ends with the core when the mask begins with "*".
bool FitsMask(std::string_view identifier, std::string_view mask);

// The row chosen for a text input, or -1: rows are tried from the last to the
// first, a row is chosen by an equal vCard name (ignoring case; rows without
// one answer to a purpose name of ours, see DeclaredPurpose.h) or by a mask
// that the name or the id fits, and the first row chosen decides. An input
// whose declared purpose no row serves gets no row at all, nor does a text
// input that declares a password: passwords go into password inputs only.
int ChooseCommonFieldRow(std::string_view name, std::string_view id, std::string_view vcardName);

// Whether a password input may take a password, common or generated: it
// declares no purpose, or a password one. A checkout's card security code or
// a one-time code box is a password input too, and says so.
bool TakesPassword(html::InputElement& element);

// Puts the user's value of the chosen field into an empty text input, and the
// Password value into an empty password input that takes a password, where a
// person can see the input and type into it. Errors skip the element.
void PutCommonField(const std::shared_ptr<html::InputElement>& element,
                    pugi::xml_node commonFields);

}  // namespace korvane::formfill
