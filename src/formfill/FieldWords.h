#pragma once

#include <string>
#include <string_view>
#include <vector>

// The words a person reads on an input (its label, placeholder, and its name
// and id split into words) and what they say it is for, beyond the masks.
namespace korvane::formfill {

// Lower-case words of `text`: split at blanks and punctuation, between a
// lower-case and an upper-case letter (camelCase), and around digits, which
// make words of their own. Letters outside ASCII belong to words; the common
// accented capitals are made small.
std::vector<std::string> SplitWords(std::string_view text);

// What an input's words say.
struct WordVerdict {
  enum class Kind {
    kNothing,  // no word of the tables
    kKeepOut,  // a field no common field serves: security code, full name, ...
    kField,    // the common field `row`
  };
  Kind kind = Kind::kNothing;
  int row = -1;
  // For the expiration date: 1 when the words ask for its month, 2 its year.
  int datePart = 0;

  bool Says(int otherRow) const { return kind == Kind::kField && row == otherRow; }
  // Whether the words leave room for the field `wanted`: they say nothing, or
  // they name that very field.
  bool Allows(int wanted) const { return kind == Kind::kNothing || Says(wanted); }
};

// The texts a person reads on an input, most telling first.
struct InputTexts {
  std::string_view label{}, name{}, id{}, placeholder{};
};

// Reads the texts in that order; the first that holds words of the tables
// decides. Within one text the longest phrase wins ("email address" over
// "address"), a later one on a tie (the tail of "billingAddress.postalCode"
// is the field itself); a phrase of a field no common field serves wins
// unless a field's phrase is longer or follows it ("card holder street").
// The word "name" with no field's phrase in any text keeps out too: it asks
// for the whole name.
WordVerdict ReadInputWords(const InputTexts& texts);

}  // namespace korvane::formfill
