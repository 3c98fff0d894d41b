/*
 * Walks a page's documents and their INPUT elements: ForEachPageInput gives ForEachPageDocument a
 * step that runs ForEachInput over each document's inputs, so the top document comes first and its
 * frames follow, with only frame failures dropped through SkipOnError.
 */
#include "formfill/PageWalk.h"

#include <cctype>

namespace korvane::formfill {
namespace {

void ForEachInput(html::InputCollection& inputs, pugi::xml_node context,
                  const InputHandler& handler) {
  const int length = inputs.Length();
  for (int index = 0; index < length; ++index) {
    std::shared_ptr<html::InputElement> element = inputs.Item(index);
    // Null items are passed over and never handed to the handler.
    if (element) handler(element, context);
  }
}

}  // namespace

void ForEachPageInput(html::Document& document, pugi::xml_node context,
                      const InputHandler& handler) {
  ForEachPageDocument(
      document, [&](html::Document& each) { ForEachInput(*each.Inputs(), context, handler); });
}

void ForEachPageDocument(html::Document& document,
                         const std::function<void(html::Document&)>& handler) {
  handler(document);
  std::shared_ptr<html::FrameCollection> frames = document.Frames();
  const int length = frames->Length();
  for (int index = 0; index < length; ++index) {
    SkipOnError([&] {
      std::shared_ptr<html::Document> frameDocument = frames->ItemDocument(index);
      if (!frameDocument) return;  // a frame that shows no document yet
      handler(*frameDocument);
    });
  }
}

std::string FormActionOf(html::InputElement& element) {
  return element.FormAction().value_or(std::string());
}

std::string AsciiUpper(std::string text) {
  for (char& c : text) {
    // Cast to unsigned char first, since std::toupper on a negative char is undefined; bytes of
    // 0x80 and up stay as they are.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) c = static_cast<char>(std::toupper(byte));
  }
  return text;
}

}  // namespace korvane::formfill
