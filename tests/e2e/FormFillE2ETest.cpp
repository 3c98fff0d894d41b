// The form engine end to end: settings saved to a real file, pages served
// over HTTP into QtWebEngine, and every result read back through the browser.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEnginePage>
#include <initializer_list>
#include <regex>
#include <utility>
#include <vector>

#include "FixtureServer.h"
#include "PageDriver.h"
#include "formfill/PageFill.h"
#include "formfill/PasswordGenerator.h"
#include "platform/Error.h"
#include "platform/html/WebEnginePage.h"
#include "platform/script/QtScriptControlFactory.h"
#include "platform/shell/QtClipboard.h"
#include "settings/SettingsDocument.h"
#include "settings/SettingsFile.h"
#include "settings/SiteLookup.h"
#include "support/SettingsFixture.h"

namespace korvane::formfill {
namespace {

using settings::AttrValue;
using Attributes = std::initializer_list<std::pair<const char*, std::string>>;

// The JavaScript literal of `text`.
QString Js(const QString& text) {
  const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(array.mid(1, array.size() - 2));
}

std::string UrlOf(const char* file, bool secondOrigin = false) {
  return FixtureServer::Instance().Url(file, secondOrigin).toString().toStdString();
}

// A fresh settings file per test, the page's own script engine and Qt's
// clipboard, as the bar runs them.
class FormFillE2ETest : public test::SettingsFixture {
 protected:
  FormFillE2ETest() {
    script::InstallScriptFactory(&scripts_);
    shell::InstallClipboard(&clipboard_);
    settings::SettingsStartup();
  }

  ~FormFillE2ETest() override {
    browser_.reset();
    settings::SettingsShutdown();
    script::InstallScriptFactory(nullptr);
    shell::InstallClipboard(nullptr);
  }

  static void Set(pugi::xml_node node, Attributes attributes) {
    for (const auto& [key, value] : attributes)
      settings::SetAttr(node, key, AttrValue::Text(value));
  }

  // A new record for the address, replacing any earlier one.
  static pugi::xml_node Site(const std::string& url, Attributes attributes = {}) {
    const pugi::xml_node old = settings::FindSite(url, false, false);
    if (old) settings::RemoveElement(old);
    const pugi::xml_node site = settings::FindSite(url, true, false);
    Set(site, attributes);
    return site;
  }

  static pugi::xml_node Add(pugi::xml_node parent, const char* name, Attributes attributes) {
    const pugi::xml_node element = settings::AppendElement(parent, name);
    Set(element, attributes);
    return element;
  }

  static void CommonFields(Attributes attributes) {
    Add(settings::RootNode(*settings::SettingsDoc), "commonfields", attributes);
  }

  static void Options(Attributes attributes) {
    Set(settings::OptionsNode(*settings::SettingsDoc), attributes);
  }

  // Loads the page and fills it as the load command does: the settings are
  // saved first, the fill reads them back from the file. Answers the error
  // that ended the fill, or "".
  std::string Fill(const char* file, bool secondOrigin = false) {
    settings::SaveSettings();
    Open(file, secondOrigin);
    std::string error;
    try {
      FillPage(browser_->CurrentDocument(), false);
    } catch (const Error& failure) {
      error = failure.what();
    }
    browser_->Flush();
    return error;
  }

  void Open(const char* file, bool secondOrigin = false) {
    browser_.reset();
    driver_.Load(FixtureServer::Instance().Url(file, secondOrigin));
    browser_ = std::make_unique<html::WebEngineBrowser>(driver_.Page());
  }

  std::string Text(const QString& expression) { return driver_.Text(expression).toStdString(); }
  std::string Value(const QString& id) {
    return Text(QStringLiteral("document.getElementById(%1).value").arg(Js(id)));
  }
  std::string AllValues() {
    return Text("[...document.querySelectorAll('input')].map(e => e.value).join('|')");
  }

  script::QtScriptControlFactory scripts_;
  shell::QtClipboard clipboard_;
  PageDriver driver_;
  std::unique_ptr<html::WebEngineBrowser> browser_;  // dies before the page
};

TEST_F(FormFillE2ETest, LoginFormIsFilledByIdWithTheFormActionThenByTheBareId) {
  const pugi::xml_node site = Site(UrlOf("login.html"));
  Add(site, "inbox", {{"id", "userlogin.asp"}, {"value", "alice"}});
  Add(site, "inbox", {{"id", "user"}, {"value", "the bare id loses"}});
  Add(site, "inbox", {{"id", "pass"}, {"value", "s3cret"}});
  Add(site, "inbox", {{"name", "q"}, {"value", "kittens"}});  // form without action
  Add(site, "inbox", {{"id", "statuslogin.asp"}, {"value", "in no form"}});
  Add(site, "inbox", {{"id", "rememberlogin.asp"}, {"value", "no"}});

  ASSERT_EQ(Fill("login.html"), "");
  EXPECT_EQ(Value("user"), "alice");
  EXPECT_EQ(Value("pass"), "s3cret");
  EXPECT_EQ(Value("q"), "kittens");
  EXPECT_EQ(Value("status"), "");
  // A check box only gets its value text; whether it is ticked stays.
  EXPECT_EQ(Text("remember.value + ' ' + remember.checked"), "no false");
}

TEST_F(FormFillE2ETest, SavedValuesGoInFirstThenCommonFieldsOnlyIntoEmptyInputs) {
  const std::string action = "/cgi-bin/register?step=2&lang=en";
  const pugi::xml_node site = Site(UrlOf("register.html"));
  Add(site, "inbox", {{"id", "email" + action}, {"value", "saved@example.com"}});
  Add(site, "inbox", {{"id", "say \"hi\" [0]" + action}, {"value", "quoted id"}});
  CommonFields({{"name", "jdoe"},
                {"password", "common-pw"},
                {"email", "common@example.com"},
                {"firstname", "Jane"},
                {"country", "Sweden"}});

  ASSERT_EQ(Fill("register.html"), "");
  EXPECT_EQ(AllValues(),
            "saved@example.com|Jane|common-pw|common-pw|Norway|quoted id||Create account");
  // One write per input, saved values before common fields, each heard as
  // typing would be.
  EXPECT_EQ(Text("heard.join(' ')"),
            "input:email change:email input:say \"hi\" [0] change:say \"hi\" [0] "
            "input:fname change:fname input:pw1 change:pw1 input:pw2 change:pw2");
}

// The store takes text only from input and change events and ignores text it
// saw set through the element's own value property.
// The page's own script answers a saved value by filling another input: the
// common fields see that input as taken.
TEST_F(FormFillE2ETest, AnInputThePageFilledInReactionToASavedValueKeepsThePagesText) {
  const pugi::xml_node site = Site(UrlOf("login.html"));
  Add(site, "inbox", {{"id", "userlogin.asp"}, {"value", "alice"}});
  CommonFields({{"password", "common-secret"}});
  settings::SaveSettings();
  Open("login.html");
  driver_.Eval(
      "document.getElementById('user').addEventListener('input', e =>"
      "  document.getElementById('pass').value = 'kept for ' + e.target.value)");
  FillPage(browser_->CurrentDocument(), false);
  EXPECT_EQ(Value("user"), "alice");
  EXPECT_EQ(Value("pass"), "kept for alice");
}

TEST_F(FormFillE2ETest, AFrameworkBoundToTheInputsSeesTheFilledText) {
  Add(Site(UrlOf("framework.html")), "inbox", {{"id", "handle/api/signup"}, {"value", "neo"}});
  CommonFields({{"email", "neo@example.com"}, {"password", "red pill"}});

  ASSERT_EQ(Fill("framework.html"), "");
  EXPECT_EQ(Text("document.getElementById('state').textContent"),
            R"({"handle":"neo","email":"neo@example.com","secret":"red pill"})");
}

TEST_F(FormFillE2ETest, FramesAreFilledAfterThePageAndAFrameOfAnotherOriginIsPassedOver) {
  const pugi::xml_node site = Site(UrlOf("checkout.html"));
  Add(site, "inbox", {{"id", "cardpay.asp"}, {"value", "4111"}});
  Add(site, "inbox", {{"id", "innerinner.asp"}, {"value", "frame in a frame"}});

  ASSERT_EQ(Fill("checkout.html"), "");
  EXPECT_EQ(Text("heard.join(' ')"), "page:card=4111 frame?from=same:card=4111");
  EXPECT_EQ(Text("frames[1][0].document.getElementById('inner').value"), "");
  // Whatever the other origin's frame heard, it tells before this answer.
  driver_.Eval("frames[0].postMessage('report', '*')");
  ASSERT_TRUE(driver_.WaitUntil("heard.length > 2"));
  EXPECT_EQ(Text("heard.slice(2).join(' ')"), "report?from=other:");
}

TEST_F(FormFillE2ETest, TheCompletionScriptRunsInThePageAfterTheFillAndBeforeTheClick) {
  const struct Case {
    const char* script;
    int fills;
    const char* card;    // the page's card input afterwards
    const char* clicks;  // what the auto-click saw
    const char* error;   // the start of the error that ended the fill
  } cases[] = {
      {"", 1, "4111", "page:4111", ""},
      {"getElementById('card').value = 'by id';", 1, "by id", "page:by id", ""},
      {"forms[0].card.value += ' ' + forms.length + ' ' + title;", 1, "4111 1 Checkout",
       "page:4111 1 Checkout", ""},
      {"getElementById('card').value = 'early';\r\nreturn;\r\nthrow new Error('ran on');\r\n", 1,
       "early", "page:early", ""},
      // Nothing one fill's script defines is there at the next fill.
      {"getElementById('card').value = typeof leftover; leftover = 1; window.gone = 2;", 2,
       "undefined", "page:undefined,page:undefined", ""},
      {"throw new Error('card declined');", 1, "4111", "", "Error: card declined"},
      {"getElementById('card').value = 'half'; nosuch();", 1, "half", "",
       "ReferenceError: nosuch is not defined"},
      {"if (", 1, "4111", "", "SyntaxError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const pugi::xml_node site = Site(UrlOf("checkout.html"), {{"oncomplete", c.script}});
    Add(site, "inbox", {{"id", "cardpay.asp"}, {"value", "4111"}});
    Add(site, "autolink",
        {{"id", "confirm"},
         {"name", "confirm"},
         {"text", "Confirm"},
         {"type", "button"},
         {"url", UrlOf("checkout.html")}});
    settings::SaveSettings();
    Open("checkout.html");
    std::string error;
    for (int fill = 0; fill < c.fills; ++fill) {
      try {
        FillPage(browser_->CurrentDocument(), false);
      } catch (const Error& failure) {
        error = failure.what();
      }
      browser_->Flush();
    }
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_EQ(Value("card"), c.card);
    EXPECT_EQ(Text("clicks.join()"), c.clicks);
    EXPECT_EQ(Text("typeof window.leftover + typeof window.gone"), "undefinedundefined");
  }
}

TEST_F(FormFillE2ETest, TheAutoClickButtonIsClickedOnceWhereAllFiveMatchExactly) {
  const std::string page = UrlOf("checkout.html");
  const std::string frame = UrlOf("checkout-frame.html?from=same");
  const struct Case {
    const char* text;
    const char* type;
    std::string url;
    const char* clicks;
  } cases[] = {
      // The frame holds an identical button: only the page's is clicked.
      {"Confirm", "button", page, "page:4111"},
      {"confirm", "button", page, ""},
      {"  Confirm\t", "button", page, ""},
      {"Confirm", "BUTTON", page, ""},
      // Found in the frame after the frame of the other origin was passed over.
      {"Confirm", "button", frame, "frame:4111"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + c.type + " " + c.url);
    const pugi::xml_node site = Site(page);
    Add(site, "inbox", {{"id", "cardpay.asp"}, {"value", "4111"}});
    Add(site, "autolink",
        {{"id", "confirm"},
         {"name", "confirm"},
         {"text", c.text},
         {"type", c.type},
         {"url", c.url}});
    ASSERT_EQ(Fill("checkout.html"), "");
    EXPECT_EQ(Text("clicks.join()"), c.clicks);
  }
}

TEST_F(FormFillE2ETest, GeneratedPasswordGoesIntoEveryEmptyPasswordInputAndTheClipboard) {
  Options({{"pwdlenght", "16"}, {"pwdcopy", "-1"}});
  settings::SaveSettings();
  Open("register.html");
  GeneratePassword(*browser_);
  browser_->Flush();

  const std::string password = Value("pw1");
  EXPECT_TRUE(std::regex_match(password, std::regex("[0-8A-Ya-y]{16}"))) << password;
  EXPECT_EQ(password, GeneratedPassword);
  EXPECT_EQ(Value("pw2"), password);
  EXPECT_EQ(AllValues(), "||" + password + "|" + password + "|Norway|||Create account");
  // The offscreen platform keeps a clipboard of its own, so Qt's is real here.
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), password);

  // A password input holding text keeps it; without pwdcopy the clipboard
  // keeps what it held.
  Options({{"pwdcopy", "0"}});
  settings::SaveSettings();
  Open("login.html");
  driver_.Eval("pass.value = 'typed'");
  GeneratePassword(*browser_);
  browser_->Flush();
  EXPECT_EQ(Value("pass"), "typed");
  EXPECT_NE(GeneratedPassword, password);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), password);
}

// Site A's records sit under the same path on the first origin; the page of
// the second origin (site B) carries ids and names that would select them if
// page text were spliced into a query.
TEST_F(FormFillE2ETest, APageOfAnotherSiteNeverReceivesTheSavedValuesOfThisOne) {
  const pugi::xml_node siteA = Site(UrlOf("hostile.html"));
  Add(siteA, "inbox", {{"id", "userlogin.asp"}, {"name", "userlogin.asp"}, {"value", "A-user"}});
  Add(siteA, "inbox", {{"id", "pass"}, {"name", "pass"}, {"value", "A-pass"}});
  const std::string hostileId = "\"] | /korvane/sites/site/inbox[@id=\"userlogin.asp";
  const pugi::xml_node siteB = Site(UrlOf("hostile.html", true));
  Add(siteB, "inbox", {{"id", hostileId}, {"value", "B exact"}});
  Add(siteB, "inbox", {{"name", "other"}, {"value", "B other"}});

  ASSERT_EQ(Fill("hostile.html", true), "");
  EXPECT_EQ(AllValues(), "B exact||||");
}

// A page's script can replace what the main world answers (toJSON, getters,
// prototypes); here it claims the address of a page that has saved values,
// on its own origin and on another. The fill goes by the browser's address.
TEST_F(FormFillE2ETest, APageThatForgesItsAddressGetsNothingOfThePageItNames) {
  const pugi::xml_node login = Site(UrlOf("login.html"));
  Add(login, "inbox", {{"id", "userlogin.asp"}, {"value", "secret-user"}});
  Add(login, "inbox", {{"id", "passlogin.asp"}, {"value", "secret-pass"}});
  settings::SaveSettings();
  for (bool secondOrigin : {false, true}) {
    SCOPED_TRACE(secondOrigin ? "another origin" : "the same origin");
    Open("hostile.html", secondOrigin);
    driver_.Eval(
        QStringLiteral("const forged = %1;"
                       "Object.prototype.toJSON = function () {"
                       "  if (Array.isArray(this.ok) && typeof this.ok[1] === 'string') {"
                       "    const ok = this.ok.slice(); ok[1] = forged; return {...this, ok};"
                       "  }"
                       "  if (typeof this.ok === 'string') return {...this, ok: forged};"
                       "  return this;"
                       "};"
                       "Object.defineProperty(document, 'URL', {get: () => forged});"
                       "history.replaceState(null, '', location.pathname + '?x');")
            .arg(Js(QString::fromStdString(UrlOf("login.html")))));
    ASSERT_TRUE(driver_.WaitUntil("location.search === '?x'"));
    std::string error;
    try {
      FillPage(browser_->CurrentDocument(), false);
    } catch (const Error& failure) {
      error = failure.what();
    }
    EXPECT_TRUE(error.empty() ||
                error == "The page is still changing; try again once it has loaded.")
        << error;
    EXPECT_EQ(AllValues(), "||||");
  }
}

// Common fields go only where a person can see them and type: a page must
// not collect the user's data through hidden, disabled or read-only inputs.
TEST_F(FormFillE2ETest, CommonFieldsSkipInputsNobodyCanSeeOrEdit) {
  CommonFields({{"name", "Alice"}, {"password", "common-secret"}, {"cardnumber", "4111"}});
  ASSERT_EQ(Fill("hidden-inputs.html"), "");
  EXPECT_EQ(Text("[...document.querySelectorAll('input')]"
                 ".filter(e => e.value).map(e => e.id).join()"),
            "visible-user,visible-pass,below-the-fold");
}

// Today's inputs: email, tel, url, search and number inputs take common
// fields like text inputs; a purpose declared with autocomplete picks the
// field, and a purpose no field serves keeps the name masks away.
TEST_F(FormFillE2ETest, ModernInputTypesAndDeclaredPurposesGetTheRightCommonFields) {
  CommonFields({{"name", "alice"},
                {"email", "alice@example.com"},
                {"phone", "555-1234"},
                {"cardnumber", "4111111111111111"},
                {"expdate", "12/29"},
                {"zip", "12345"}});
  ASSERT_EQ(Fill("modern-form.html"), "");
  EXPECT_EQ(Text("[...document.querySelectorAll('input')].map(e => e.id + '=' + e.value)"
                 ".join(' ')"),
            "mail=alice@example.com phone=555-1234 ext= holder= ccn=4111111111111111 "
            "exp=12/29 q=alice site= zip=12345 born=");
}

// A password goes only into password inputs that declare no purpose or a
// password one, from the common fields and from the Password button alike;
// what the user saved for the site still fills the inputs it names.
TEST_F(FormFillE2ETest, PasswordsGoOnlyIntoInputsThatDeclareNoOtherPurpose) {
  CommonFields({{"name", "alice"}, {"password", "common-secret"}, {"cardnumber", "4111"}});
  ASSERT_EQ(Fill("payment.html"), "");
  EXPECT_EQ(AllValues(), "alice|common-secret|common-secret|common-secret|common-secret|4111|||");

  Options({{"pwdlenght", "12"}});
  Open("payment.html");
  GeneratePassword(*browser_);
  browser_->Flush();
  const std::string made = GeneratedPassword;
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(AllValues(), "|" + made + "|" + made + "|" + made + "|" + made + "||||");

  const pugi::xml_node site = Site(UrlOf("payment.html"));
  Add(site, "inbox", {{"id", "csc"}, {"value", "123"}});
  Add(site, "inbox", {{"id", "plain"}, {"value", "saved-pw"}});
  ASSERT_EQ(Fill("payment.html"), "");
  EXPECT_EQ(Value("csc"), "123");
  EXPECT_EQ(Value("plain"), "saved-pw");
  EXPECT_EQ(Value("code"), "");
}

// Inputs named without meaning get their fields by their labels, aria-label,
// aria-labelledby and placeholder; junk and misplaced purposes declare
// nothing; the parts of the expiry date are cut to the input; passwords and
// card numbers go only where the words and the room allow.
TEST_F(FormFillE2ETest, LabelsPlaceholdersAndPurposesChooseTheFields) {
  CommonFields({{"name", "alice"},
                {"password", "common-secret"},
                {"email", "alice@example.com"},
                {"firstname", "Alice"},
                {"lastname", "Liddell"},
                {"city", "Oxford"},
                {"zip", "OX1"},
                {"address", "1 High St"},
                {"cardnumber", "4111111111111111"},
                {"expdate", "7/29"}});
  ASSERT_EQ(Fill("labelled-form.html"), "");
  EXPECT_EQ(Text("[...document.querySelectorAll('input')].map(e => e.id + '=' + e.value)"
                 ".join(' ')"),
            "a1=Alice a2=Liddell a3=alice@example.com a4=OX1 a5=Oxford a6= a7=Liddell "
            "a8=alice@example.com a9=alice a10= a11=common-secret a12= "
            "a13=4111111111111111 a14=07 a15=2029 a16=Alice a17= a18=1 High St");
}

// Web components: inputs in open shadow roots are found in document order and
// filled like any other; a closed shadow root stays closed.
TEST_F(FormFillE2ETest, OpenShadowRootsAreFilledAndClosedOnesAreNot) {
  CommonFields({{"email", "alice@example.com"},
                {"firstname", "Alice"},
                {"lastname", "Liddell"},
                {"city", "Oxford"}});
  ASSERT_EQ(Fill("shadow-form.html"), "");
  EXPECT_EQ(Text("const o = document.getElementById('open-host').shadowRoot;"
                 "[o.getElementById('s1').value,"
                 " o.getElementById('inner').shadowRoot.getElementById('s2').value,"
                 " closedInput.value, document.getElementById('light').value].join('|')"),
            "alice@example.com|Alice||Liddell");
  Open("shadow-form.html");
  std::vector<std::string> names;
  const auto inputs = browser_->CurrentDocument()->Inputs();
  for (int i = 0; i < inputs->Length(); ++i) names.push_back(inputs->Item(i)->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"x1", "firstname", "lastname"}));
}

// Real sites' forms, each input scored by hand: "" where no field belongs.
TEST_F(FormFillE2ETest, RealSiteFormsGetTheirFieldsAndNothingElse) {
  CommonFields({{"name", "alice"},
                {"email", "alice@example.com"},
                {"address", "1 Main St"},
                {"address2", "Apt 2"},
                {"city", "Springfield"},
                {"state", "IL"},
                {"zip", "62701"},
                {"phone", "555-1234"},
                {"cardnumber", "4111111111111111"},
                {"expdate", "07/29"}});
  const struct {
    const char* page;
    const char* values;
  } cases[] = {
      // Full name and name on card keep the user name out; "address_line2"
      // is the second line though "addr*" fits; a junk purpose declares nothing.
      {"realforms/target_checkout.html",
       "full_name= address_line1=1 Main St address_line2=Apt 2 zip_code=62701 "
       "city=Springfield mobile=555-1234 creditCardInput-cardNumber=4111111111111111 "
       "creditCardInput-expiration=07/29 creditCardInput-cardName="},
      // The card holder's name stays empty, the card holder's address does not.
      {"realforms/qobuz_com_shopping_cart.html",
       "checkoutCardHolderName= checkoutCardHolderAddressLine1=1 Main St "
       "checkoutCardHolderZip=62701 checkoutCardHolderCity=Springfield "
       "checkoutCardHolderState=IL taxPayerId="},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Fill(c.page), "") << c.page;
    EXPECT_EQ(Text("[...document.querySelectorAll('input')]"
                   ".filter(e => e.id && !e.readOnly && ['text', 'tel', "
                   "'email'].includes(e.type)).map(e => e.id + '=' + e.value).join(' ')"),
              c.values)
        << c.page;
  }
}

// Saved values are the user's own choice for the site: they fill hidden
// inputs too.
TEST_F(FormFillE2ETest, SavedValuesStillFillHiddenInputs) {
  const pugi::xml_node site = Site(UrlOf("hidden-inputs.html"));
  Add(site, "inbox", {{"id", "css-hidden"}, {"value", "saved"}});
  ASSERT_EQ(Fill("hidden-inputs.html"), "");
  EXPECT_EQ(Value("css-hidden"), "saved");
}

}  // namespace
}  // namespace korvane::formfill
