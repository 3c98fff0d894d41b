/*
 * Tests the shared user profile, a vCard file in the program's config folder from which a page
 * requests named attributes. Each test writes the file inside a temporary environment, queues
 * scripted dialog answers, adds read requests, runs DoReadRequest, then checks GetAttribute and
 * the boxes shown. BrowserUserProfile hands every caller the same object, so the fixture clears
 * its request on construction and uninstalls the scripted dialogs on destruction. Cases cover
 * vCard parsing, the single yes/no question, refusal, a missing file, and files that hold no card.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>

#include "fakes/FakeDocument.h"
#include "platform/Error.h"
#include "platform/html/UserProfile.h"
#include "platform/ui/Dialogs.h"
#include "support/TempEnvironment.h"

namespace korvane::html {
namespace {

// The attribute names ReadAll requests and then reads back, in this order; a name left out here is
// never checked by the tests that go through ReadAll.
const char* const kAttributes[] = {
    "vCard.DisplayName", "vCard.Email",        "vCard.FirstName",          "vCard.LastName",
    "vCard.MiddleName",  "vCard.Company",      "vCard.Home.StreetAddress", "vCard.Home.City",
    "vCard.Home.State",  "vCard.Home.Zipcode", "vCard.Home.Country",       "vCard.Home.Phone",
};

using Values = std::map<std::string, std::string>;

class UserProfileTest : public ::testing::Test {
 protected:
  // Dialogs are installed before anything can ask. ClearRequest drops requests and results left on
  // the shared profile by an earlier test, which would otherwise leak into this one.
  UserProfileTest() {
    ui::InstallDialogs(&dialogs_);
    profile_->ClearRequest();
  }
  // Uninstalls the scripted dialogs so nothing shows a box through this fixture's member after it
  // is destroyed.
  ~UserProfileTest() override { ui::InstallDialogs(nullptr); }

  // Overwrites the file at ProfilePath() inside the temporary environment, so each case starts
  // from its own text.
  void WriteProfile(const std::string& vcf) { test::WriteTextFile(ProfilePath(), vcf); }

  // Requests every attribute and answers the question, when one is expected,
  // with `answer`; the attributes that came back non-empty.
  Values ReadAll(std::optional<std::string> answer = "Yes") {
    // With no answer nothing is queued; callers pass nullopt where no question is expected.
    if (answer) dialogs_.QueueAnswers({*answer});
    for (const char* attribute : kAttributes) profile_->AddReadRequest(attribute);
    // The caption passed here becomes the box's caption and the start of its text, as the question
    // test checks.
    profile_->DoReadRequest(8, "IE Korvane", "DOMAIN=https://korvane.example");
    Values values;
    for (const char* attribute : kAttributes) {
      std::string value = profile_->GetAttribute(attribute);
      // Empty values are dropped, so the map equals a case's expectation only when exactly the
      // listed attributes came back; a card holding only FN yields just DisplayName.
      if (!value.empty()) values[attribute] = value;
    }
    return values;
  }

  // Declared before profile_, so the temporary environment is built before the profile is fetched
  // and is destroyed after it.
  test::TempEnvironment env_;
  ui::ScriptedDialogs dialogs_;
  std::shared_ptr<UserProfile> profile_ = BrowserUserProfile();
};

// The file sits at AppData/korvane/profile.vcf of the temporary environment, and a page's
// Profile() is the very object BrowserUserProfile() returns.
TEST_F(UserProfileTest, LivesInTheProgramsConfigFolderAndOnEveryDocument) {
  EXPECT_EQ(ProfilePath(), env_.AppData() + "/korvane/profile.vcf");
  fakes::FakeDocument page("https://example.test/");
  EXPECT_EQ(page.Profile(), BrowserUserProfile());
}

TEST_F(UserProfileTest, ReadsTheAttributesOfTheFirstCard) {
  struct Case {
    const char* what;
    std::string vcf;
    Values expected;
  };
  const Case cases[] = {
      {"vCard 3.0 with CRLF",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ada Lovelace\r\nN:Lovelace;Ada;Augusta;Lady;\r\n"
       "ORG:Analytical Engines;Research\r\nEMAIL;TYPE=INTERNET:ada@example.org\r\n"
       "ADR;TYPE=HOME:;;12 St James Sq;London;Greater London;SW1Y 4JH;UK\r\n"
       "TEL;TYPE=HOME,VOICE:+44 20 7946 0000\r\nEND:VCARD\r\n",
       {{"vCard.DisplayName", "Ada Lovelace"},
        {"vCard.LastName", "Lovelace"},
        {"vCard.FirstName", "Ada"},
        {"vCard.MiddleName", "Augusta"},
        {"vCard.Company", "Analytical Engines"},
        {"vCard.Email", "ada@example.org"},
        {"vCard.Home.StreetAddress", "12 St James Sq"},
        {"vCard.Home.City", "London"},
        {"vCard.Home.State", "Greater London"},
        {"vCard.Home.Zipcode", "SW1Y 4JH"},
        {"vCard.Home.Country", "UK"},
        {"vCard.Home.Phone", "+44 20 7946 0000"}}},
      {"vCard 4.0: PREF and tel: address",
       "BEGIN:VCARD\nVERSION:4.0\nEMAIL;PREF=2:second@example.org\nEMAIL:plain@example.org\n"
       "EMAIL;PREF=1:first@example.org\nTEL;VALUE=uri;TYPE=\"voice,home\":tel:+1-555-0100\n"
       "END:VCARD\n",
       {{"vCard.Email", "first@example.org"}, {"vCard.Home.Phone", "+1-555-0100"}}},
      {"folded lines, CRLF and LF, blank and tab",
       "BEGIN:VCARD\r\nFN:Grace Bre\r\n wster Hopper\r\nEMAIL:grace@exa\n\tmple.org\nEND:VCARD",
       {{"vCard.DisplayName", "Grace Brewster Hopper"}, {"vCard.Email", "grace@example.org"}}},
      {"escapes, and components split at unescaped semicolons only",
       "BEGIN:VCARD\nFN:Smith\\, John\\; Jr\\\\\\nnext line\nN:O\\;Brien;Pat\\,Jo;;;\n"
       "ORG:ACME\\, Inc.;Sales\nADR;TYPE=home:;;1 Back\\\\;Slash City;;;\nEND:VCARD\n",
       {{"vCard.DisplayName", "Smith, John; Jr\\\nnext line"},
        {"vCard.LastName", "O;Brien"},
        {"vCard.FirstName", "Pat,Jo"},
        {"vCard.Company", "ACME, Inc."},
        {"vCard.Home.StreetAddress", "1 Back\\"},
        {"vCard.Home.City", "Slash City"}}},
      {"groups, lower-case names, TYPE=pref",
       "begin:vcard\nitem1.email;type=INTERNET:one@example.org\n"
       "item2.EMAIL;type=INTERNET,pref:two@example.org\nitem3.ADR;type=HOME:;;3 Group Rd;;;;\n"
       "item3.X-ABLabel:home\nend:vcard\n",
       {{"vCard.Email", "two@example.org"}, {"vCard.Home.StreetAddress", "3 Group Rd"}}},
      {"no preference: the first e-mail",
       "BEGIN:VCARD\nEMAIL:first@example.org\nEMAIL:second@example.org\nEND:VCARD\n",
       {{"vCard.Email", "first@example.org"}}},
      {"home address and phone, not work or cell",
       "BEGIN:VCARD\nADR;TYPE=work:;;1 Work Rd;Worktown;WS;11111;Workland\n"
       "TEL;TYPE=work,voice:111\nTEL;TYPE=cell:222\n"
       "ADR;TYPE=HOME;TYPE=postal:;Apt 2;2 Home Ln;Hometown;HS;22222;Homeland\n"
       "TEL;TYPE=voice;TYPE=HOME:333\nTEL;TYPE=home:444\nEND:VCARD\n",
       {{"vCard.Home.StreetAddress", "2 Home Ln"},
        {"vCard.Home.City", "Hometown"},
        {"vCard.Home.State", "HS"},
        {"vCard.Home.Zipcode", "22222"},
        {"vCard.Home.Country", "Homeland"},
        {"vCard.Home.Phone", "333"}}},
      {"only work addresses and phones",
       "BEGIN:VCARD\nADR;TYPE=work:;;1 Work Rd;Worktown;;;\n"
       "TEL;TYPE=work:111\nEND:VCARD\n",
       {}},
      {"vCard 2.1 bare parameters",
       "BEGIN:VCARD\nVERSION:2.1\nEMAIL;INTERNET:a@example.org\nEMAIL;PREF;INTERNET:b@example.org\n"
       "TEL;WORK:1\nTEL;HOME;VOICE:555-2121\nEND:VCARD\n",
       {{"vCard.Email", "b@example.org"}, {"vCard.Home.Phone", "555-2121"}}},
      {"quoted parameter values holding ; and :",
       "BEGIN:VCARD\nADR;LABEL=\"1 Home Ln;Town: X\";TYPE=home:;;1 Home Ln;Town;;;\nEND:VCARD\n",
       {{"vCard.Home.StreetAddress", "1 Home Ln"}, {"vCard.Home.City", "Town"}}},
      {"byte-order mark, text before the card, only the first card",
       "\xEF\xBB\xBFnot a property\nBEGIN:VCARD\nFN:First Card\nEND:VCARD\n"
       "BEGIN:VCARD\nFN:Second Card\nEMAIL:second@example.org\nEND:VCARD\n",
       {{"vCard.DisplayName", "First Card"}}},
  };
  // Each pass rewrites the file and clears the request, so one case's requests and results never
  // carry into the next; SCOPED_TRACE names the failing case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteProfile(c.vcf);
    profile_->ClearRequest();
    EXPECT_EQ(ReadAll(), c.expected);
  }
}

// The duplicate Email request is named once, in first-request order, and vCard.Gender is not named
// at all. Attribute names match regardless of case, and Home.Phone, though in the file, is not
// read because it was never requested.
TEST_F(UserProfileTest, AsksOnceNamingTheRequesterAndWhatItGets) {
  WriteProfile("BEGIN:VCARD\nFN:Ada\nEMAIL:ada@example.org\nTEL;TYPE=home:1\nEND:VCARD\n");
  profile_->AddReadRequest("vCard.Email");
  profile_->AddReadRequest("vCard.DisplayName");
  profile_->AddReadRequest("vCard.Email");
  profile_->AddReadRequest("vCard.Gender");
  dialogs_.QueueAnswers({"Yes"});
  profile_->DoReadRequest(8, "IE Korvane", "DOMAIN=https://korvane.example");
  EXPECT_EQ(profile_->GetAttribute("vCard.Email"), "ada@example.org");
  EXPECT_EQ(profile_->GetAttribute("vcard.displayname"), "Ada");
  EXPECT_EQ(profile_->GetAttribute("vCard.Home.Phone"), "");  // never requested
  EXPECT_EQ(profile_->GetAttribute("vCard.Gender"), "");
  // Exactly one box: a yes/no question with the given caption and a question icon.
  ASSERT_EQ(dialogs_.Shown().size(), 1u);
  const ui::ShownBox& box = dialogs_.Shown()[0];
  EXPECT_EQ(box.kind, "yesno");
  EXPECT_EQ(box.caption, "IE Korvane");
  EXPECT_EQ(box.icon, ui::Icon::Question);
  EXPECT_EQ(box.text,
            "IE Korvane asks to read these details of your profile:\n"
            "e-mail address, display name\n\nShare them?");

  // ClearRequest also forgets granted values, so nothing read here survives into a later request.
  profile_->ClearRequest();
  EXPECT_EQ(profile_->GetAttribute("vCard.Email"), "");
}

TEST_F(UserProfileTest, RefusalMissingFileAndEmptyRequestShareNothing) {
  Values none;
  // No file: nothing to ask about, but the user learns where it goes and
  // what it holds.
  EXPECT_EQ(ReadAll(std::nullopt), none);
  // With no file, one plain message rather than a question names the expected path and shows a
  // sample card starting with BEGIN:VCARD.
  ASSERT_EQ(dialogs_.Shown().size(), 1u);
  EXPECT_EQ(dialogs_.Shown()[0].kind, "message");
  EXPECT_NE(dialogs_.Shown()[0].text.find("There is no profile file at " + ProfilePath()),
            std::string::npos);
  EXPECT_NE(dialogs_.Shown()[0].text.find("BEGIN:VCARD"), std::string::npos);

  WriteProfile("BEGIN:VCARD\nFN:Ada\nEMAIL:ada@example.org\nEND:VCARD\n");
  profile_->ClearRequest();
  // Answering No still shows the question, bringing the total to two, but no attribute comes back.
  EXPECT_EQ(ReadAll("No"), none);
  EXPECT_EQ(dialogs_.Shown().size(), 2u);

  profile_->ClearRequest();
  // An empty request runs without asking; together with the next read, which matches nothing in
  // the profile, it adds no box, as the unchanged count shows.
  profile_->DoReadRequest(8, "IE Korvane", "");
  WriteProfile("BEGIN:VCARD\nTEL;TYPE=work:1\nEND:VCARD\n");
  EXPECT_EQ(ReadAll(std::nullopt), none);  // nothing requested is in the profile
  EXPECT_EQ(dialogs_.Shown().size(), 2u);
}

// Text lacking a BEGIN:VCARD … END:VCARD card (no BEGIN, no END, END before BEGIN, or empty)
// throws an Error whose message contains the profile path.
TEST_F(UserProfileTest, AProfileThatIsNoVCardIsAnErrorNamingTheFile) {
  const std::string notACard[] = {
      "FN:Ada\nEMAIL:ada@example.org\n",
      "BEGIN:VCARD\nFN:Ada\n",
      "END:VCARD\nFN:Ada\n",
      "",
  };
  for (const std::string& text : notACard) {
    SCOPED_TRACE(text);
    WriteProfile(text);
    profile_->ClearRequest();
    // try/catch rather than EXPECT_THROW so the message can be searched for the path.
    try {
      ReadAll(std::nullopt);
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      EXPECT_NE(std::string(error.what()).find(ProfilePath()), std::string::npos) << error.what();
    }
  }
  std::filesystem::remove(ProfilePath());
  // A directory in the file's place makes reading fail at the file level, which also throws Error.
  std::filesystem::create_directories(ProfilePath());  // cannot be read as a file
  EXPECT_THROW(ReadAll(std::nullopt), Error);
  // None of these failures showed a box, not even the no-file message.
  EXPECT_TRUE(dialogs_.Shown().empty());
}

}  // namespace
}  // namespace korvane::html
