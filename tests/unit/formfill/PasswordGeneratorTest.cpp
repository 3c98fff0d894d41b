/*
 * Tests random draws and password making. UniformBelow turns 32-bit words into a value below a
 * bound without bias by drawing again when a word falls in the incomplete top round. MakePassword
 * spends four draws on each character. GeneratePassword reads the length and copy options, then
 * writes the password into the empty password inputs of the page and its readable frames. It
 * stores the password in GeneratedPassword and may copy it to the clipboard with a keep time.
 * Scripted sources fix the draws for exact checks, and the system source is checked with wide
 * statistical bounds.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "FormFillFixture.h"
#include "fakes/FakeWebBrowser.h"
#include "formfill/PasswordGenerator.h"
#include "platform/Error.h"
#include "platform/random/ScriptedRandomSource.h"
#include "platform/random/SystemRandomSource.h"

namespace korvane::formfill {
namespace {

using fakes::FakeInputElement;
using random::ScriptedRandomSource;
using random::UniformBelow;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The alphabet is nine digits (0 to 8) and 25 letters of each case (A to Y, a to y), which matches
// the bounds 9 and 25 used in these tests.
bool InAlphabet(char c) {
  return (c >= '0' && c <= '8') || (c >= 'A' && c <= 'Y') || (c >= 'a' && c <= 'y');
}

TEST(UniformBelow, RejectsTheIncompleteTopRoundOfWords) {
  // 2^32 = 477218588 * 9 + 4: the four top words would favour 0 to 3.
  ScriptedRandomSource source({0xFFFFFFFFu, 0xFFFFFFFCu, 0xFFFFFFFBu});
  // 477218588 * 9 is 0xFFFFFFFC, so the words from there upward are drawn again. 0xFFFFFFFF and
  // 0xFFFFFFFC are rejected, and 0xFFFFFFFB is kept after three draws.
  EXPECT_EQ(UniformBelow(source, 9), 0xFFFFFFFBu % 9);
  EXPECT_EQ(source.Draws(), 3u);

  ScriptedRandomSource powerOfTwo({0xFFFFFFFFu});
  // 4 divides 2^32, so no word is rejected: 0xFFFFFFFF gives 3 after a single draw.
  EXPECT_EQ(UniformBelow(powerOfTwo, 4), 3u);
  EXPECT_EQ(powerOfTwo.Draws(), 1u);
  // A bound of 0 throws instead of dividing by zero.
  EXPECT_THROW(UniformBelow(powerOfTwo, 0), Error);
}

TEST(UniformBelow, SystemSourceCoversEveryValueEvenly) {
  random::SystemRandomSource source;
  std::array<int, 25> counts{};
  constexpr int kDraws = 50000;
  for (int i = 0; i < kDraws; ++i) ++counts[UniformBelow(source, 25)];
  // Expected 2000 each, standard deviation about 44: these bounds are far
  // outside chance and still catch a stuck or badly skewed source.
  for (int count : counts) {
    EXPECT_GT(count, 1700);
    EXPECT_LT(count, 2300);
  }
}

TEST(MakePassword, FourDrawsPerCharacterPickADigitACapitalOrASmallLetter) {
  ScriptedRandomSource source({4, 7,  24, 0, 4, 7,  24, 1, 4, 7,  24, 2,  //
                               8, 24, 24, 0, 8, 24, 24, 1, 8, 24, 24, 2});
  // Each group of four draws is a digit index, a capital index, a small-letter index and a kind,
  // where 0 means digit, 1 capital and 2 small. For example {4,7,24,0} gives '4', {4,7,24,1} gives
  // 'H' and {4,7,24,2} gives 'y'. All four draws are taken whichever kind wins, so 6 characters
  // take 24 draws.
  EXPECT_EQ(MakePassword(6, source), "4Hy8Yy");
  EXPECT_EQ(source.Draws(), 24u);
  EXPECT_EQ(MakePassword(0, source), "");
  // A zero or negative length gives an empty password.
  EXPECT_EQ(MakePassword(-3, source), "");
}

TEST(MakePassword, SystemSourceGivesEachKindAThirdAndOnlyTheAlphabet) {
  random::SystemRandomSource source;
  const std::string password = MakePassword(30000, source);
  ASSERT_EQ(password.size(), 30000u);
  int digits = 0, capitals = 0, smalls = 0;
  for (char c : password) {
    ASSERT_TRUE(InAlphabet(c)) << c;
    // Every character has already passed InAlphabet, and all letters sort above '8', so "<= '8'"
    // counts exactly the digits.
    digits += c <= '8';
    capitals += c >= 'A' && c <= 'Y';
    smalls += c >= 'a';
  }
  for (int count : {digits, capitals, smalls}) {
    EXPECT_GT(count, 9400);  // expected 10000, standard deviation about 82
    EXPECT_LT(count, 10600);
  }
}

class GeneratePasswordTest : public FormFillTest {
 protected:
  GeneratePasswordTest() {
    random::InstallRandomSource(&source);
    // The preset text lets the tests tell whether the clipboard was overwritten, and it is itself
    // the one write that clipboard.Writes() counts later.
    clipboard.SetText("earlier");
  }
  ~GeneratePasswordTest() override { random::InstallRandomSource(nullptr); }

  void SetOption(const char* key, const char* value) {
    settings::OptionsNode(*settings::SettingsDoc).append_attribute(key) = value;
  }

  // Every draw 0: each character is "0".
  ScriptedRandomSource source{{0}};
  fakes::FakeWebBrowser browser{page};
};

TEST_F(GeneratePasswordTest, FillsEveryEmptyPasswordInputOfPageAndFramesAndCopiesIt) {
  auto fresh = page->AddInput({.type = "password", .id = "new"});
  auto confirm = page->AddInput({.type = "PASSWORD", .id = "confirm"});
  auto typed = page->AddInput({.type = "password", .id = "old", .value = "typed"});
  auto text = page->AddInput({.type = "text", .id = "user"});
  // Declared purposes: a new password takes it, a card's security code not.
  page->AddInput({.type = "password", .id = "declared", .vcardName = "korvane.Password"});
  page->AddInput({.type = "password", .id = "csc", .vcardName = "korvane.Other"});
  page->AddFrame("http://a.example/f")->AddInput({.type = "password", .id = "framed"});
  page->AddFrame("http://b.example/", /*refusesAccess=*/true)
      ->AddInput({.type = "password", .id = "foreign"});
  page->AddInput({.type = "password", .id = "broken"})->FailOn(FakeInputElement::Member::Value);

  const GeneratedPasswordResult result = GeneratePassword(browser);

  // The default length is 10 characters, hence the 40 draws. Four inputs are filled: the type
  // check ignores case ("PASSWORD"), and a declared Password purpose is accepted. The input that
  // already has text, the text input, the card code, the frame that refuses access and the input
  // whose value cannot be read are all left alone.
  EXPECT_EQ(GeneratedPassword, "0000000000");
  EXPECT_EQ(source.Draws(), 40u);
  EXPECT_EQ(result.inputs, 4);
  EXPECT_TRUE(result.onClipboard);
  EXPECT_THAT(page->Log(), ElementsAre("set new=0000000000", "set confirm=0000000000",
                                       "set declared=0000000000", "set framed=0000000000"));
  EXPECT_EQ(typed->CurrentValue(), "typed");
  EXPECT_EQ(clipboard.Text(), "0000000000");
  // The clipboard copy is marked secret with kPasswordClipboardTime as its keep time.
  EXPECT_EQ(clipboard.SecretKeep(), kPasswordClipboardTime);
}

TEST_F(GeneratePasswordTest, CopyOptionOffLeavesTheClipboard) {
  SetOption("pwdcopy", "0");
  // "pwdlenght" is the key the length is read from.
  SetOption("pwdlenght", "5");
  EXPECT_FALSE(GeneratePassword(browser).onClipboard);
  EXPECT_EQ(GeneratedPassword, "00000");
  EXPECT_EQ(clipboard.Text(), "earlier");
}

TEST_F(GeneratePasswordTest, LengthZeroOrLessChangesNeitherPageNorClipboard) {
  for (const char* length : {"0", "-3"}) {
    GeneratedPassword = "previous";
    // The old attribute is removed first, because append_attribute would add a second "pwdlenght"
    // beside it.
    settings::OptionsNode(*settings::SettingsDoc).remove_attribute("pwdlenght");
    SetOption("pwdlenght", length);
    auto input = page->AddInput({.type = "password"});

    GeneratePassword(browser);
    // GeneratedPassword is cleared, the input gets no write, and the only clipboard write is the
    // fixture's preset.
    EXPECT_EQ(GeneratedPassword, "") << length;
    EXPECT_THAT(input->Writes(), IsEmpty()) << length;
    EXPECT_EQ(clipboard.Writes(), 1) << length;
    EXPECT_EQ(clipboard.Text(), "earlier") << length;
  }
}

TEST_F(GeneratePasswordTest, UnusableLengthEndsTheCommandBeforeAnythingIsMade) {
  // A non-number, an empty text, a value too large for the number type and 4097 all throw before
  // any draw is taken, and GeneratedPassword is still cleared.
  for (const char* length : {"ten", "", "99999999999", "4097"}) {
    GeneratedPassword = "previous";
    settings::OptionsNode(*settings::SettingsDoc).remove_attribute("pwdlenght");
    SetOption("pwdlenght", length);
    auto input = page->AddInput({.type = "password"});

    EXPECT_THROW(GeneratePassword(browser), Error) << length;
    EXPECT_EQ(GeneratedPassword, "") << length;
    EXPECT_THAT(input->Writes(), IsEmpty()) << length;
    EXPECT_EQ(clipboard.Writes(), 1) << length;
    EXPECT_EQ(source.Draws(), 0u) << length;
  }
}

TEST_F(GeneratePasswordTest, APageThatCannotBeReadLeavesTheClipboard) {
  page->FailOn(fakes::FakeDocument::Member::Frames);
  EXPECT_THROW(GeneratePassword(browser), Error);
  fakes::FakeWebBrowser empty;
  // A browser with no page also throws. In both cases the clipboard keeps "earlier".
  EXPECT_THROW(GeneratePassword(empty), Error);
  EXPECT_EQ(GeneratedPassword, "0000000000");
  EXPECT_EQ(clipboard.Text(), "earlier");
}

}  // namespace
}  // namespace korvane::formfill
