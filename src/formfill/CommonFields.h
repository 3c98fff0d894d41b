#pragma once

#include <array>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "formfill/FieldWords.h"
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
inline constexpr int kCardNumberRow = 15;
inline constexpr int kExpirationRow = 16;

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

// The row chosen, and for the expiration date the part wanted: 0 the whole
// date, 1 its month, 2 its year.
struct FieldChoice {
  int row = -1;
  int datePart = 0;
};

// ChooseCommonFieldRow with the input's words: a declared purpose or an exact
// mask decides as before; where only a wildcard mask fits (`*name` of the user
// name, `addr*` of the address), words that name one specific field put that
// field in instead, and words of a field no row serves keep every field out;
// where nothing fits, the words alone choose. A password purpose on a text
// input declares nothing; cc-exp-month and cc-exp-year choose a part.
FieldChoice ChooseCommonField(std::string_view name, std::string_view id,
                              std::string_view vcardName, const WordVerdict& words);

// The month (part 1) as two digits or the year (part 2) of an expiration date
// stored as month and year ("07/29", "7-2029", ...), the year with as many
// digits as the input's room or placeholder asks; nullopt for a date stored
// otherwise.
std::optional<std::string> ExpirationPart(std::string_view stored, int part,
                                          const html::InputHints& hints);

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
