#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "platform/html/Page.h"

// Clicking the element a site record names after the page has been filled.
namespace korvane::formfill {

// Clicks the first INPUT or BUTTON element that matches the autolink
// description: the page's own elements first (its inputs, then its
// buttons), then those of each of the page's frames in order. A frame that
// fails is skipped; errors on the page itself reach the caller.
void AutoClick(html::Document& document, pugi::xml_node autolink);

// Clicks the first element of `inputs` whose id, name, trimmed value and type,
// and the address of its document, equal the autolink's id, name, text, type
// and url (exact, case-sensitive). An element that fails is skipped, so when a
// matching element's click fails a later match is clicked. Returns whether an
// element matched, even one whose click failed.
bool ClickMatchingInput(html::InputCollection& inputs, const std::string& address,
                        pugi::xml_node autolink);

// The text without leading and trailing blanks and control characters.
std::string TrimCaption(std::string_view text);

}  // namespace korvane::formfill
