#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <string>

#include "platform/html/Page.h"

// The walk over a page's INPUT elements and its frames' INPUT elements, shared
// by the fill, the password generator and the options dialog's site view, and
// the walk over the page's and its frames' documents.
namespace korvane::formfill {

// Called once per INPUT element with the walk's context, passed through as
// given (a site record, the commonfields element, or an empty node).
using InputHandler =
    std::function<void(const std::shared_ptr<html::InputElement>& element, pugi::xml_node context)>;

// Calls `handler` for each INPUT element of the page in document order, then
// for those of each of the page's own frames in frame order. Errors on the
// page itself reach the caller; a frame that fails (typically one from another
// origin refusing access) is skipped without a word. Frames inside frames are
// not visited.
void ForEachPageInput(html::Document& document, pugi::xml_node context,
                      const InputHandler& handler);

// Calls `handler` for the page's document, then for each of its own frames'
// documents, with the same error rules as ForEachPageInput.
void ForEachPageDocument(html::Document& document,
                         const std::function<void(html::Document&)>& handler);

// The action of the element's form; empty when the element is in no form.
std::string FormActionOf(html::InputElement& element);

// Runs `step` and drops any error it throws: page input is untrusted and one
// bad element or frame must not stop the work on the rest.
template <class Step>
void SkipOnError(Step&& step) {
  try {
    step();
  } catch (const std::exception&) {
    // korvane::Error and every other standard error alike: the item is skipped.
  }
}

// The text upper-cased in ASCII; other bytes (UTF-8 sequences) are kept.
std::string AsciiUpper(std::string text);

}  // namespace korvane::formfill
