#pragma once

#include <memory>
#include <pugixml.hpp>

#include "platform/html/Page.h"

// Putting what was saved for a page back into it.
namespace korvane::formfill {

// Fills the page: the saved values of its site record, then the common fields
// into inputs still empty, then the site's completion script, then the click
// on its auto-click element. `automatic` is true for a fill that was not asked
// for by the user: it then honours the site's noauto flag and the
// autoloadcommon option. Errors other than those of single elements and frames
// end the fill; what was written stays written. Ends with the document
// flushed: writes that never reached the page are an error.
void FillPage(const std::shared_ptr<html::Document>& document, bool automatic);

// The input record of the element within the site record, or an empty node:
// by id + form action, by name + form action, then, for an element whose form
// has an action, by the bare id and by the bare name. Page text is compared
// exactly and is never part of a query expression.
pugi::xml_node FindInputRecord(html::InputElement& element, pugi::xml_node site);

// Writes the saved value of the element's input record into it (a record
// without a value leaves the element as it is). Errors skip the element.
void PutSavedValue(const std::shared_ptr<html::InputElement>& element, pugi::xml_node site);

}  // namespace korvane::formfill
