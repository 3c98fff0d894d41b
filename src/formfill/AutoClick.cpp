/*
 * Finds and clicks the INPUT or BUTTON an autolink record describes. AutoClick tries the page
 * first through ClickInDocument, which hands the page's inputs and then its buttons to
 * ClickMatchingInput. Only when nothing on the page matched does it walk the page's frames, one
 * level deep, and it stops at the first frame that matched. SkipOnError absorbs failures of single
 * elements and frames, while failures reading the page's own collections propagate.
 */
#include "formfill/AutoClick.h"

#include <memory>

#include "formfill/PageWalk.h"
#include "platform/Error.h"
#include "settings/SiteLookup.h"

namespace korvane::formfill {
namespace {

struct ClickTarget {
  std::string id;
  std::string name;
  std::string text;
  std::string type;
  std::string url;
};

// An absent attribute reads as an empty string, so a record without an id matches only elements
// whose id is empty.
std::string StoredText(pugi::xml_node autolink, const char* attribute) {
  return settings::GetAttr(autolink, attribute, settings::AttrValue::Text("")).ToText();
}

ClickTarget ReadTarget(pugi::xml_node autolink) {
  return {StoredText(autolink, "id"), StoredText(autolink, "name"), StoredText(autolink, "text"),
          StoredText(autolink, "type"), StoredText(autolink, "url")};
}

// Compared in this order, reading each member only while the earlier ones
// were equal.
bool Matches(html::InputElement& element, const std::string& address, const ClickTarget& target) {
  return target.id == element.Id() && target.name == element.Name() &&
         target.text == TrimCaption(element.Value()) && target.type == element.Type() &&
         target.url == address;
}

}  // namespace

bool ClickMatchingInput(html::InputCollection& inputs, const std::string& address,
                        pugi::xml_node autolink) {
  const ClickTarget target = ReadTarget(autolink);
  bool found = false;
  const int length = inputs.Length();
  for (int index = 0; index < length; ++index) {
    bool clicked = false;
    // found is set before Click and clicked after it, so a throwing Click leaves found true but
    // clicked false and the loop goes on.
    SkipOnError([&] {
      const std::shared_ptr<html::InputElement> element = inputs.Item(index);
      if (!element) throw Error("No element.");
      if (!Matches(*element, address, target)) return;
      found = true;
      element->Click();
      clicked = true;
    });
    if (clicked) break;
  }
  return found;
}

namespace {

// The document's inputs, then its buttons.
bool ClickInDocument(html::Document& document, pugi::xml_node autolink) {
  const std::shared_ptr<html::InputCollection> inputs = document.Inputs();
  const std::string address = document.Url();
  // A match among the inputs returns true even when its click failed, and the buttons are then not
  // tried.
  if (ClickMatchingInput(*inputs, address, autolink)) return true;
  const std::shared_ptr<html::InputCollection> buttons = document.Buttons();
  return ClickMatchingInput(*buttons, address, autolink);
}

}  // namespace

void AutoClick(html::Document& document, pugi::xml_node autolink) {
  if (ClickInDocument(document, autolink)) return;
  // Frames are tried only when nothing on the page itself matched, and a frame's own frames are
  // never searched.
  const std::shared_ptr<html::FrameCollection> frames = document.Frames();
  const int length = frames->Length();
  for (int index = 0; index < length; ++index) {
    bool found = false;
    SkipOnError([&] {
      const std::shared_ptr<html::Document> frameDocument = frames->ItemDocument(index);
      if (!frameDocument) return;
      found = ClickInDocument(*frameDocument, autolink);
    });
    if (found) return;
  }
}

std::string TrimCaption(std::string_view text) {
  // Every byte up to and including the space is blank, while bytes from 0x80 up are kept. Example:
  // " \tOK\r\n" gives "OK".
  const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace korvane::formfill
