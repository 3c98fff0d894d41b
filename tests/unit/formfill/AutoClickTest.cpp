/*
 * Tests for ClickMatchingInput and AutoClick, which click the page element that an autolink XML
 * node describes. The fixture builds that node from id, name, text, type and url attributes, and a
 * FakeDocument page whose inputs, buttons and frames count their clicks and can be made to fail on
 * any member. The tests fix what counts as a match, the search order over inputs, buttons and
 * frames, what happens when an element or frame fails, and that failures of the page itself reach
 * the caller as Error.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fakes/FakeDocument.h"
#include "formfill/AutoClick.h"
#include "platform/Error.h"

namespace korvane::formfill {
namespace {

using fakes::FakeDocument;
using fakes::FakeInputElement;
using fakes::InputAttributes;

constexpr const char* kUrl = "http://a.example/form?step=2";

class AutoClickTest : public ::testing::Test {
 protected:
  AutoClickTest() {
    autolink = doc.append_child("autolink");
    const std::pair<const char*, const char*> attributes[] = {{"id", "send"},
                                                              {"name", "sendName"},
                                                              {"text", "Send now"},
                                                              {"type", "submit"},
                                                              {"url", kUrl}};
    // append_attribute returns the new attribute, and assigning to it sets its value.
    for (const auto& [key, value] : attributes) autolink.append_attribute(key) = value;
  }

  // An element matching every attribute of the node: its value equals the node's text.
  static InputAttributes Button() {
    return {.type = "submit", .id = "send", .name = "sendName", .value = "Send now"};
  }

  pugi::xml_document doc;
  pugi::xml_node autolink;
  std::shared_ptr<FakeDocument> page = std::make_shared<FakeDocument>(kUrl);
};

TEST_F(AutoClickTest, OnlyAnExactMatchIsClickedAndItsCaptionIsTrimmed) {
  struct Case {
    InputAttributes input;
    std::string address;
    bool clicked;
  } cases[] = {
      {Button(), kUrl, true},
      {{.type = "submit", .id = "send", .name = "sendName", .value = " \t Send now\r\n\x01"},
       kUrl,
       true},
      {{.type = "submit", .id = "Send", .name = "sendName", .value = "Send now"}, kUrl, false},
      {{.type = "submit", .id = "send", .name = "sendname", .value = "Send now"}, kUrl, false},
      {{.type = "submit", .id = "send", .name = "sendName", .value = "send now"}, kUrl, false},
      {{.type = "SUBMIT", .id = "send", .name = "sendName", .value = "Send now"}, kUrl, false},
      {{.type = "submit", .id = "send", .name = "sendName", .value = "Send  now"}, kUrl, false},
      {Button(), "http://a.example/form?step=3", false},
      {Button(), "http://a.example/form", false},
  };
  for (const Case& c : cases) {
    // A fresh document per case keeps each element's click count at zero to begin with.
    FakeDocument document(c.address);
    auto element = document.AddInput(c.input);
    EXPECT_EQ(ClickMatchingInput(*document.Inputs(), c.address, autolink), c.clicked)
        << c.input.id << "|" << c.input.name << "|" << c.input.value << "|" << c.input.type << "|"
        << c.address;
    EXPECT_EQ(element->Clicks(), c.clicked ? 1 : 0);
  }
}

TEST_F(AutoClickTest, ThePageComesFirstAndOnlyTheFirstMatchIsClicked) {
  // The duplicate and the frame's button are left alone: the search stops at the first match in
  // the page's own inputs.
  auto first = page->AddInput(Button());
  auto second = page->AddInput(Button());
  auto frameButton = page->AddFrame(kUrl)->AddInput(Button());

  AutoClick(*page, autolink);

  EXPECT_EQ(first->Clicks(), 1);
  EXPECT_EQ(second->Clicks(), 0);
  EXPECT_EQ(frameButton->Clicks(), 0);
}

TEST_F(AutoClickTest, FramesAreSearchedInOrderPastThoseThatRefuseAccess) {
  page->AddInput({.type = "submit", .id = "other"});
  // Traced: the page's "other" input fails to match, the frame refusing access is skipped, and so
  // is the frame at another address. In the matching frame its own input is clicked before its
  // nested frame is searched, and the later frame is never reached.
  auto refused = page->AddFrame(kUrl, /*refusesAccess=*/true)->AddInput(Button());
  auto otherAddress = page->AddFrame("http://a.example/elsewhere")->AddInput(Button());
  auto matching = page->AddFrame(kUrl);
  auto nested = matching->AddFrame(kUrl)->AddInput(Button());
  auto clicked = matching->AddInput(Button());
  auto later = page->AddFrame(kUrl)->AddInput(Button());

  AutoClick(*page, autolink);

  EXPECT_EQ(refused->Clicks(), 0);
  EXPECT_EQ(otherAddress->Clicks(), 0);
  EXPECT_EQ(nested->Clicks(), 0);
  EXPECT_EQ(clicked->Clicks(), 1);
  EXPECT_EQ(later->Clicks(), 0);
}

TEST_F(AutoClickTest, AFailedClickCountsAsFoundAndTheNextMatchOfTheSameListIsClicked) {
  using Member = FakeInputElement::Member;
  // An input whose Name cannot be read is passed over. One whose click fails counts as found, and
  // the search still goes on within the same list, so the third input gets the click and the frame
  // is not searched.
  page->AddInput(Button())->FailOn(Member::Name);
  page->AddInput(Button())->FailOn(Member::Click);
  auto next = page->AddInput(Button());
  auto frameButton = page->AddFrame(kUrl)->AddInput(Button());

  AutoClick(*page, autolink);
  EXPECT_EQ(next->Clicks(), 1);
  EXPECT_EQ(frameButton->Clicks(), 0);

  // A match whose click failed still ends the search before the frames.
  FakeDocument lone(kUrl);
  // The lone match's click throws a standard exception; ClickMatchingInput still answers true, and
  // AutoClick never goes on to the frame.
  lone.AddInput(Button())->FailOn(Member::Click, FakeInputElement::Failure::StdException);
  auto loneFrame = lone.AddFrame(kUrl)->AddInput(Button());
  EXPECT_TRUE(ClickMatchingInput(*lone.Inputs(), kUrl, autolink));
  AutoClick(lone, autolink);
  EXPECT_EQ(loneFrame->Clicks(), 0);
}

// BUTTON elements are clicked like inputs: a document's inputs first, then
// its buttons, and the page's buttons before anything in its frames.
TEST_F(AutoClickTest, ButtonElementsAreSearchedAfterTheInputsOfTheirDocument) {
  const struct {
    const char* what;
    bool pageInput, pageButton, frameInput, frameButton;
    const char* clicked;
  } cases[] = {
      {"only a button", false, true, false, false, "page button"},
      {"input before button", true, true, false, false, "page input"},
      {"page button before frame", false, true, true, false, "page button"},
      {"button in a frame", false, false, false, true, "frame button"},
  };
  for (const auto& c : cases) {
    auto document = std::make_shared<FakeDocument>(kUrl);
    // Every document gets one input that matches nothing, so its input list is never empty.
    document->AddInput({.type = "submit", .id = "other"});
    std::vector<std::pair<std::string, std::shared_ptr<FakeInputElement>>> elements;
    if (c.pageInput) elements.emplace_back("page input", document->AddInput(Button()));
    if (c.pageButton) elements.emplace_back("page button", document->AddButton(Button()));
    auto frame = document->AddFrame(kUrl);
    if (c.frameInput) elements.emplace_back("frame input", frame->AddInput(Button()));
    if (c.frameButton) elements.emplace_back("frame button", frame->AddButton(Button()));
    AutoClick(*document, autolink);
    for (const auto& [name, element] : elements)
      EXPECT_EQ(element->Clicks(), name == c.clicked ? 1 : 0) << c.what << ": " << name;
  }
}

TEST_F(AutoClickTest, FailuresOfThePageItselfReachTheCaller) {
  // Reading the inputs, address, buttons or frames of the page itself throws Error out of
  // AutoClick in each of the four cases.
  for (FakeDocument::Member member :
       {FakeDocument::Member::Inputs, FakeDocument::Member::Url, FakeDocument::Member::Buttons,
        FakeDocument::Member::Frames}) {
    FakeDocument broken(kUrl);
    broken.FailOn(member);
    EXPECT_THROW(AutoClick(broken, autolink), Error);
  }
}

}  // namespace
}  // namespace korvane::formfill
