/*
 * End-to-end tests of the page-backed document, input collection and frame collection over real
 * fixture pages. Each test loads a page through PageDriver, wraps it in a WebEngineBrowser, reads
 * inputs, values, form actions and vCard names through the library, and then checks writes and
 * clicks through the page's own script. Writes are read back from the library before Flush and
 * reach the page on Flush or a click. The tests cover event order, moved elements, same- and
 * cross-origin frames, replaced and closed pages, pages that redefine built-ins, the common-field
 * fill rules, and how many round trips binding and writing take.
 */
#include <gtest/gtest.h>

#include <QWebEnginePage>
#include <optional>
#include <string_view>

#include "FixtureServer.h"
#include "PageDriver.h"
#include "platform/Error.h"
#include "platform/html/WebEnginePage.h"

using korvane::Error;
using namespace korvane::html;

namespace {

class WebEnginePageTest : public ::testing::Test {
 protected:
  // The URL is kept so tests can compare the document's Url with it. The browser is replaced for
  // every page.
  std::shared_ptr<Document> Open(const QString& file) {
    url_ = FixtureServer::Instance().Url(file);
    driver_.Load(url_);
    browser_ = std::make_unique<WebEngineBrowser>(driver_.Page());
    return browser_->CurrentDocument();
  }

  // A linear search by id that throws, rather than returning null, so a missing input fails the
  // test with its id.
  static std::shared_ptr<InputElement> ById(InputCollection& inputs, const std::string& id) {
    for (int i = 0; i < inputs.Length(); ++i)
      if (inputs.Item(i)->Id() == id) return inputs.Item(i);
    throw std::runtime_error("no input " + id);
  }

  static std::vector<std::string> Ids(InputCollection& inputs) {
    std::vector<std::string> ids;
    for (int i = 0; i < inputs.Length(); ++i) ids.push_back(inputs.Item(i)->Id());
    return ids;
  }

  QString PageValue(const QString& id) {
    // The id goes in as a double-quoted script string, so ids that hold quotes, such as say "hi"
    // [0], can still be looked up.
    return driver_.Text(QStringLiteral("document.getElementById(%1).value").arg(Quoted(id)));
  }

  static QString Quoted(const QString& text) {
    // Only double quotes are escaped. For example, a"b becomes "a\"b".
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QLatin1String("\\\"")) +
           QLatin1Char('"');
  }

  QUrl url_;
  PageDriver driver_;
  std::unique_ptr<WebEngineBrowser> browser_;  // dies before the page
};

// A nullopt action expects FormAction to report no value, which differs from an empty string. A
// nullopt vcard expects VCardName to throw and VCardNameOrEmpty to give "".
struct ExpectedInput {
  std::string id, type, name, value;
  std::optional<std::string> action;
  std::optional<std::string> vcard;
};

TEST_F(WebEnginePageTest, ReadsInputsInDocumentOrderAsThePageReportsThem) {
  // Values are expected untrimmed, as in "  Log in  " and " Help\t". Names may be empty or hold
  // quotes, brackets and non-Latin text, and two inputs may share a type while differing in name.
  const std::vector<std::pair<QString, std::vector<ExpectedInput>>> pages = {
      {"login.html",
       {{"user", "text", "user", "", "login.asp", "vCard.DisplayName"},  // autocomplete
        {"pass", "password", "pass", "", "login.asp", {}},
        {"remember", "checkbox", "remember", "yes", "login.asp", {}},
        {"go", "submit", "go", "  Log in  ", "login.asp", {}},
        {"help", "button", "help", " Help\t", "login.asp", {}},
        {"map", "image", "map", "", "login.asp", {}},
        {"q", "text", "q", "", "", {}},  // a search input reads as text
        {"status", "hidden", "status", "", std::nullopt, {}}}},
      {"register.html",
       {{"email", "text", "email", "", "/cgi-bin/register?step=2&lang=en", "vCard.Email"},
        {"fname", "text", "fname", "", "/cgi-bin/register?step=2&lang=en", "vCard.FirstName"},
        {"pw1", "password", "password", "", "/cgi-bin/register?step=2&lang=en", {}},
        {"pw2", "password", "password2", "", "/cgi-bin/register?step=2&lang=en", {}},
        {"country", "text", "country", "Norway", "/cgi-bin/register?step=2&lang=en", {}},
        {"say \"hi\" [0]", "text", "naïve[]'s", "", "/cgi-bin/register?step=2&lang=en", {}},
        {"名前", "text", "名前", "", "/cgi-bin/register?step=2&lang=en", {}},
        {"create", "submit", "", "Create account", "/cgi-bin/register?step=2&lang=en", {}}}},
      {"modern-form.html",
       {{"mail", "text", "contact_mail", "", "register.php", "vCard.Email"},
        {"phone", "text", "phone", "", "register.php", {}},
        {"ext", "text", "phone_ext", "", "register.php", "korvane.Other"},
        {"holder", "text", "cardholder_name", "", "register.php", "korvane.Other"},
        {"ccn", "text", "ccnum", "", "register.php", "korvane.CardNumber"},
        {"exp", "text", "exp", "", "register.php", "korvane.ExpirationDate"},
        {"q", "text", "username", "", "register.php", {}},
        {"site", "text", "homepage", "", "register.php", {}},
        {"zip", "text", "zip", "", "register.php", {}},
        {"born", "date", "birthname", "", "register.php", {}}}},
  };
  for (const auto& [file, expected] : pages) {
    SCOPED_TRACE(file.toStdString());
    auto document = Open(file);
    EXPECT_EQ(document->Url(), url_.toString().toStdString());
    auto inputs = document->Inputs();
    // Asserted rather than expected, so indexing into the expected list below stays in range.
    ASSERT_EQ(inputs->Length(), static_cast<int>(expected.size()));
    for (int i = 0; i < inputs->Length(); ++i) {
      const ExpectedInput& want = expected[static_cast<size_t>(i)];
      SCOPED_TRACE(want.id);
      auto input = inputs->Item(i);
      EXPECT_EQ(input->Id(), want.id);
      EXPECT_EQ(input->Type(), want.type);
      EXPECT_EQ(input->Name(), want.name);
      EXPECT_EQ(input->Value(), want.value);
      EXPECT_EQ(input->FormAction(), want.action);
      if (want.vcard)
        EXPECT_EQ(input->VCardName(), *want.vcard);
      else
        EXPECT_THROW(input->VCardName(), Error);
      EXPECT_EQ(input->VCardNameOrEmpty(), want.vcard.value_or(""));
    }
    // One past the end throws rather than returning null.
    EXPECT_THROW(inputs->Item(inputs->Length()), Error);
  }
}

TEST_F(WebEnginePageTest, WritesReachThePageWithTheEventsOfTyping) {
  auto inputs = Open("register.html")->Inputs();
  // The value holds quotes, a closing script tag, a backslash, non-ASCII letters, a tab, an emoji,
  // a line separator and a control character. It must cross into the page and back unchanged.
  const std::string password = "p\"a's</script>\\ ü 文字\t😀\u2028\x01";
  ById(*inputs, "pw1")->SetValue(password);
  ById(*inputs, "pw2")->SetValue(password);
  ById(*inputs, "country")->SetValue("");
  // Before Flush, Value gives back the value just set through the library.
  EXPECT_EQ(ById(*inputs, "pw1")->Value(), password);
  EXPECT_EQ(ById(*inputs, "country")->Value(), "");

  browser_->Flush();
  EXPECT_EQ(PageValue("pw1").toStdString(), password);
  EXPECT_EQ(PageValue("pw2").toStdString(), password);
  EXPECT_EQ(PageValue("country"), "");
  // The page logs each event it hears: input, then change, for each input in the order written,
  // the empty write included.
  EXPECT_EQ(driver_.Text("heard.join(' ')"),
            "input:pw1 change:pw1 input:pw2 change:pw2 input:country change:country");
  // A document bound fresh reads the same value back from the page.
  EXPECT_EQ(ById(*browser_->CurrentDocument()->Inputs(), "pw1")->Value(), password);  // read back
}

TEST_F(WebEnginePageTest, ClickActsAsAUserClickAfterTheWritesBeforeIt) {
  auto inputs = Open("login.html")->Inputs();
  // The handler's effect is visible as soon as Click returns.
  ById(*inputs, "help")->Click();
  EXPECT_EQ(PageValue("status"), "help clicked");
  // The handler's change is seen through the collection read before it.
  EXPECT_EQ(ById(*inputs, "status")->Value(), "help clicked");

  // The pending write goes out before the submit click, so the submitted query carries user=alice.
  ById(*inputs, "user")->SetValue("alice");
  const int loads = driver_.Loads();
  ById(*inputs, "go")->Click();
  ASSERT_TRUE(driver_.WaitForLoad(loads));
  EXPECT_EQ(driver_.Page()->url().path(), "/login.asp");
  EXPECT_TRUE(driver_.Page()->url().query().contains("user=alice"));
}

TEST_F(WebEnginePageTest, SameOriginFrameIsReadAndWrittenFrameFromAnotherOriginRefuses) {
  // Index 0 is the same-origin frame and index 1 the frame from another origin; index 2 is past
  // the end.
  auto frames = Open("frames.html")->Frames();
  ASSERT_EQ(frames->Length(), 2);

  auto same = frames->ItemDocument(0);
  EXPECT_EQ(same->Url(),
            FixtureServer::Instance().Url("inner.html?frame=same").toString().toStdString());
  auto inputs = same->Inputs();
  ASSERT_EQ(Ids(*inputs), (std::vector<std::string>{"inner", "ok"}));
  EXPECT_EQ(inputs->Item(0)->FormAction(), "inner.asp");
  inputs->Item(0)->SetValue("in the frame");
  // The frame's write reaches the page, and the value the click leaves on the button is read back
  // through the same input object.
  inputs->Item(1)->Click();
  EXPECT_EQ(driver_.Text("frames[0].document.getElementById('inner').value"), "in the frame");
  EXPECT_EQ(inputs->Item(1)->Value(), "clicked");

  try {
    frames->ItemDocument(1);
    FAIL() << "a frame from another origin was read";
  } catch (const Error& error) {
    // The error message must name the cross-origin cause.
    EXPECT_NE(std::string(error.what()).find("cross-origin"), std::string::npos) << error.what();
  }
  EXPECT_THROW(frames->ItemDocument(2), Error);
}

TEST_F(WebEnginePageTest, ElementsKeepTheirIdentityWhenThePageMovesThem) {
  auto document = Open("register.html");
  auto inputs = document->Inputs();
  auto first = inputs->Item(0);
  // The page moves the form's first input to the end. The object held for it still writes to the
  // same element.
  driver_.Eval("var f = document.getElementById('register'); f.appendChild(f.firstElementChild);");

  first->SetValue("me@example.com");
  browser_->Flush();
  EXPECT_EQ(PageValue("email"), "me@example.com");
  EXPECT_EQ(PageValue("fname"), "");
  EXPECT_EQ(first->Id(), "email");
  // A fresh collection follows the page's new order.
  EXPECT_EQ(document->Inputs()->Item(0)->Id(), "fname");
}

// The shown test reads each input where the page has it when asked: one
// moved into a hidden frame after the read is hidden with that frame.
TEST_F(WebEnginePageTest, AnInputMovedIntoAHiddenFrameIsNotShown) {
  auto document = Open("hidden-inputs.html");
  // Only the read matters here, so its result is dropped.
  document->Inputs();
  driver_.Eval("frames[0].document.body.appendChild(document.getElementById('visible-user'));");
  // Seventeen slots, of which only the user name in slot 0 and the password in slot 1 are set.
  std::vector<std::string> values(17);
  values[0] = "alice";
  values[1] = "secret";
  document->FillCommonFields(values);
  EXPECT_EQ(driver_.Text("frames[0].document.getElementById('visible-user').value"), "");
  EXPECT_EQ(PageValue("visible-pass"), "secret");
}

// One input per case, its markup as a page writes it; the page is filled in
// one call and each input then holds the case's value. Attributes are in
// single quotes: the snippets go into the page as one script literal.
struct CommonFieldCase {
  const char* id;
  const char* html;
  const char* value;
};

const CommonFieldCase kCommonFieldCases[] = {
    // Only empty text and password inputs take a common field; the engine
    // reports an email input as text.
    {"k1", "<input type='text' name='username' id='k1'>", "jdoe"},
    {"Email", "<input type='TEXT' id='Email'>", "j@example.org"},
    {"k3", "<input type='text' vcard_name='vcard.email' id='k3'>", "j@example.org"},
    {"k4", "<input name='fname' id='k4'>", "Jane"},
    {"k5", "<input name='lastname' id='k5'>", ""},  // fits the last name, which is not stored
    {"k6", "<input name='email' value='preset' id='k6'>", "preset"},
    {"k7", "<input type='text' id='k7'>", ""},
    {"k8", "<input name='comment' id='k8'>", ""},
    {"k9", "<input type='password' name='whatever' id='k9'>", "common-pw"},
    {"k10", "<input type='Password' id='k10'>", "common-pw"},
    {"k11", "<input type='password' name='pw' value='typed' id='k11'>", "typed"},
    {"k16", "<input type='hidden' name='email' id='k16'>", ""},
    {"k17", "<input type='checkbox' name='email' value='' id='k17'>", ""},
    {"k18", "<input type='submit' name='email' value='' id='k18'>", ""},
    {"k19", "<input type='email' name='email' id='k19'>", "j@example.org"},
    // A password input gets the password unless it declares another
    // purpose: a card's security code, a one-time code, a vCard name.
    {"k12", "<input type='password' name='pass' vcard_name='korvane.Password' id='k12'>",
     "common-pw"},
    {"k13", "<input type='password' name='password' vcard_name='korvane.Other' id='k13'>", ""},
    {"k14", "<input type='password' name='pw' vcard_name='vCard.Email' id='k14'>", ""},
    {"k15", "<input type='password' name='cvv' vcard_name='korvane.CardNumber' id='k15'>", ""},
    {"k20", "<input type='password' autocomplete='current-password' id='k20'>", "common-pw"},
    {"k21", "<input type='password' autocomplete='cc-csc' id='k21'>", ""},
    {"k22", "<input type='password' autocomplete='one-time-code' id='k22'>", ""},
    // A password purpose on a text input and a junk token declare nothing.
    {"k23", "<input autocomplete='new-password' name='username' id='k23'>", "jdoe"},
    {"k24", "<input autocomplete='qbfvm' name='email' id='k24'>", "j@example.org"},
    // Passwords and card numbers go only where nothing says otherwise.
    {"k25", "<label for='k25'>Repeat password</label><input type='password' name='pw' id='k25'>",
     "common-pw"},
    {"k26", "<label for='k26'>PIN</label><input type='password' name='pw' id='k26'>", "common-pw"},
    {"k27", "<input type='password' name='cvv' id='k27'>", ""},
    {"k28", "<label for='k28'>Security code</label><input type='password' name='x' id='k28'>", ""},
    {"k29", "<input type='password' name='SSN_1' id='k29'>", ""},
    {"k30", "<input type='password' name='tsecAnswer1' id='k30'>", ""},
    {"k31", "<input type='password' name='x' placeholder='Email' id='k31'>", ""},
    {"k32", "<label for='k32'>Security answer</label><input name='password' id='k32'>", ""},
    {"k33", "<input name='cardnumber' id='k33'>", "4111111111111111"},
    {"k34", "<input name='cardnumber' maxlength='19' id='k34'>", "4111111111111111"},
    {"k35", "<input name='cardnumber' maxlength='4' id='k35'>", ""},
    {"k36", "<input name='cardnumber' maxlength='11' id='k36'>", ""},
    {"k37", "<label for='k37'>Card holder</label><input name='cardnumber' id='k37'>", ""},
    {"k38", "<input autocomplete='cc-number' aria-label='CVC' id='k38'>", ""},
    {"k48", "<label for='k48'>Card number</label><input maxlength='19' id='k48'>",
     "4111111111111111"},
    // The parts of the expiration date, cut to the input.
    {"k39", "<input autocomplete='cc-exp-month' id='k39'>", "07"},
    {"k40", "<input autocomplete='cc-exp-year' maxlength='4' id='k40'>", "2029"},
    {"k41", "<input autocomplete='cc-exp-year' size='2' id='k41'>", "29"},
    {"k42", "<input autocomplete='billing cc-exp-year' placeholder='YYYY' id='k42'>", "2029"},
    {"k49", "<label for='k49'>Expiry month</label><input id='k49'>", "07"},
    // Labels of each kind choose the field of an input named without meaning.
    {"k43", "<label for='k43'>First name</label><input name='f1' id='k43'>", "Jane"},
    {"k44", "<label for='k44'>Full name</label><input name='f2' id='k44'>", ""},
    {"k45", "<label>E-mail <input name='f3' id='k45'></label>", "j@example.org"},
    {"k46", "<span id='k46l'>Vorname</span><input aria-labelledby='k46l' id='k46'>", "Jane"},
    {"k47", "<input name='f4' aria-label='Name' id='k47'>", ""},
    {"k50", "<label for='k50'>PRÉNOM</label><input id='k50'>", "Jane"},
    {"k51", "<label for='k51'>Nom d’utilisateur</label><input id='k51'>", "jdoe"},
};

// The common-field rules on real elements: input types, preset values,
// declared purposes, labels, maxlength and size, all in one call.
TEST_F(WebEnginePageTest, CommonFieldsGoWhereTheInputsTypePurposeAndWordsAllow) {
  // All cases go into one page, each in its own paragraph, so one fill call covers every rule
  // together.
  QString html;
  for (const CommonFieldCase& c : kCommonFieldCases)
    html += QStringLiteral("<p>%1</p>").arg(QString::fromUtf8(c.html));
  // Seventeen slots, with only the user name, password, e-mail, first name, card number and
  // expiration date set. The expiration "7/2029" is cut to each input: "07" for a month, and
  // "2029" or "29" for a year depending on maxlength, size or placeholder.
  std::vector<std::string> values(17);
  values[0] = "jdoe";
  values[1] = "common-pw";
  values[2] = "j@example.org";
  values[3] = "Jane";
  values[15] = "4111111111111111";
  values[16] = "7/2029";
  // The fill runs twice: once with the password slot set and once with it empty.
  for (const bool passwordStored : {true, false}) {
    SCOPED_TRACE(passwordStored ? "password stored" : "no password stored");
    url_ = FixtureServer::Instance().Url("inner.html");
    driver_.Load(url_);
    // Single quotes in the snippets let the whole markup fit into one double-quoted literal. The
    // browser is built after the rewrite, so it reads the new inputs.
    driver_.Eval(QStringLiteral("document.body.innerHTML = %1;").arg(Quoted(html)));
    browser_ = std::make_unique<WebEngineBrowser>(driver_.Page());
    values[1] = passwordStored ? "common-pw" : "";
    browser_->CurrentDocument()->FillCommonFields(values);
    // Without a stored password, password inputs stay empty and nothing
    // else changes.
    for (const CommonFieldCase& c : kCommonFieldCases) {
      // Only cases expecting the stored password change when none is stored. For example, k9
      // expects "common-pw" when a password is stored and "" when not, while k1 expects "jdoe"
      // both times.
      const bool held = passwordStored || std::string_view(c.value) != "common-pw";
      EXPECT_EQ(PageValue(c.id).toStdString(), held ? c.value : "") << c.html;
    }
  }
}

TEST_F(WebEnginePageTest, NothingMeantForAPageReachesThePageThatReplacedIt) {
  auto document = Open("login.html");
  auto inputs = document->Inputs();
  // The write is still pending when another page loads. Flush must then report it as unwritten
  // rather than write it into the new page.
  ById(*inputs, "user")->SetValue("alice-secret");
  driver_.Load(FixtureServer::Instance().Url("register.html"));

  try {
    browser_->Flush();
    FAIL() << "writes that never reached the page passed for written";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(),
                 "The page has changed since it was read; some values were not written.");
  }
  // The new page's inputs hold only their own defaults, so the pending user value reached none of
  // them.
  EXPECT_EQ(driver_.Text("[...document.querySelectorAll('input')].map(e => e.value).join()"),
            ",,,,Norway,,,Create account");
  // Once their page is gone, the old document and its inputs throw on every call.
  EXPECT_THROW(document->Inputs(), Error);
  EXPECT_THROW(document->Url(), Error);
  EXPECT_THROW(ById(*inputs, "user")->Click(), Error);
}

// The page library lives in a world of its own: nothing the page's script
// redefines changes what it reads.
TEST_F(WebEnginePageTest, WhatThePageRedefinesChangesNothingWeRead) {
  driver_.Load(FixtureServer::Instance().Url("login.html"));
  // The page overrides the document URL, one input's value getter, the type getter of all inputs
  // and JSON serialization. The checks below show the library's reads are unaffected by all of
  // them.
  driver_.Eval(
      "Object.defineProperty(document, 'URL', {get: () => 'https://bank.example/'});"
      "Object.defineProperty(document.getElementById('pass'), 'value',"
      "  {get() { throw new Error('no reading here'); }});"
      "document.getElementById('user').value = 'typed';"
      "Object.defineProperty(HTMLInputElement.prototype, 'type', {get: () => 'text'});"
      "JSON.stringify = () => '{}'; Object.prototype.toJSON = () => ({});");
  browser_ = std::make_unique<WebEngineBrowser>(driver_.Page());
  auto document = browser_->CurrentDocument();
  // Url matches the page's real URL, not the redefined property.
  EXPECT_EQ(document->Url(), driver_.Page()->url().toString().toStdString());
  auto inputs = document->Inputs();
  EXPECT_EQ(ById(*inputs, "user")->Value(), "typed");
  EXPECT_EQ(ById(*inputs, "pass")->Type(), "password");
  EXPECT_EQ(ById(*inputs, "pass")->Value(), "");
}

TEST_F(WebEnginePageTest, CookieIsTheTextThePageSeesWhateverThePageRedefines) {
  auto document = Open("login.html");
  driver_.Eval(
      "document.cookie = 'session=a b; path=/'; document.cookie = 'lang=en';"
      "Object.defineProperty(document, 'cookie', {get: () => 'forged=1'});");
  // The text holds both cookies without their path attribute, and the forged getter is ignored.
  EXPECT_EQ(document->Cookie(), "session=a b; lang=en");
}

TEST_F(WebEnginePageTest, APageThatMayNotHaveCookiesHasNone) {
  // A data: URL has an opaque origin that cannot hold cookies, so Cookie returns an empty string
  // rather than failing.
  driver_.Load(QUrl(QStringLiteral("data:text/html,<input id=a>")));
  browser_ = std::make_unique<WebEngineBrowser>(driver_.Page());
  EXPECT_EQ(browser_->CurrentDocument()->Cookie(), "");
}

TEST_F(WebEnginePageTest, AClosedPageFailsEveryCallAtOnce) {
  auto document = Open("login.html");
  auto inputs = document->Inputs();
  // A write is left pending before the page is dropped. Then the browser, the document, a held
  // input and Flush each throw at once.
  inputs->Item(0)->SetValue("pending");
  driver_.Close();
  EXPECT_THROW(browser_->CurrentDocument(), Error);
  EXPECT_THROW(document->Inputs(), Error);
  EXPECT_THROW(inputs->Item(2)->Click(), Error);
  EXPECT_THROW(browser_->Flush(), Error);
}

// Binding reads the page with its frames' inputs; a second walk reads
// nothing again, and the writes travel in one call whose answer carries what
// the page's own script changed in reaction.
TEST_F(WebEnginePageTest, APageAndItsFramesAreReadInOneCallAndWrittenInOne) {
  Open("frames.html");
  driver_.Eval(
      "frames[0].document.getElementById('inner').addEventListener('input',"
      "  e => document.getElementById('top').value = 'echo ' + e.target.value)");
  // RoundTrips counts calls into the page, and binding the document, frames included, costs
  // exactly one.
  const int before = browser_->RoundTrips();
  auto document = browser_->CurrentDocument();
  const int afterBind = browser_->RoundTrips();
  EXPECT_EQ(afterBind - before, 1);
  for (int walk = 0; walk < 2; ++walk) {
    auto pageInputs = document->Inputs();
    auto frameInputs = document->Frames()->ItemDocument(0)->Inputs();
    // Two walks over every property of every input in the page and its frame. The round-trip count
    // afterwards shows the reads added no calls to the page.
    for (auto* inputs : {pageInputs.get(), frameInputs.get()})
      for (int i = 0; i < inputs->Length(); ++i) {
        auto input = inputs->Item(i);
        // A comma expression that calls each getter and drops the results.
        input->Type(), input->Id(), input->Name(), input->Value(), input->FormAction();
        // One write, into the frame's input, on the first walk only.
        if (walk == 0 && input->Id() == "inner") input->SetValue("x");
      }
  }
  document->Flush();
  // The frame's input listener echoed the value into the top page. That change comes back with the
  // flush's single answer, so no extra call is needed to see it.
  EXPECT_EQ(ById(*document->Inputs(), "top")->Value(), "echo x");
  EXPECT_EQ(browser_->RoundTrips() - afterBind, 1);
  EXPECT_EQ(driver_.Text("frames[0].document.getElementById('inner').value"), "x");
}

}  // namespace
