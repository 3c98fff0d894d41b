/*
 * Drives the options dialog TfrmOptions through the calls a caller makes (site URL, document,
 * mode, then FormShow) against a fake page and a settings file the fixture writes. The tests then
 * check the inputs list, the elements offered to click, the tabs and the saved file. Each test
 * calls Start to write and load settings first. Open replaces the dialog, so a test may reopen it
 * to see what an earlier OK stored. Rows, Candidates and SavedSite turn widget and file state into
 * strings for the matchers, while the fixture's fake dialogs answer the message and input boxes
 * the dialog raises.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <filesystem>
#include <functional>

#include "fakes/FakeDocument.h"
#include "fakes/FakeScriptFactory.h"
#include "options_dialog/TfrmOptions.h"
#include "platform/html/UserProfile.h"
#include "platform/script/ScriptControl.h"
#include "settings/KorvaneOptions.h"
#include "settings/SettingsDocument.h"
#include "settings/SettingsFile.h"
#include "settings/SiteLookup.h"
#include "support/SettingsFixture.h"

namespace korvane::options_dialog {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
namespace fs = std::filesystem;

// URL of the login fake page. The site record is keyed on it: the record saved by OK shows both
// url and host equal to this text.
constexpr const char* kLogin = "http://a.example/login";
// Settings with no sites and no options. Several tests compare the file to this text byte for byte
// to show that nothing was written.
constexpr const char* kEmpty = "<korvane><sites/><options/></korvane>";

class OptionsDialogTest : public test::SettingsFixture {
 protected:
  // The fake factory is installed before any dialog exists, so Button1Click runs scripts through
  // it and Runs() can be inspected.
  void SetUp() override { script::InstallScriptFactory(&scripts); }
  void TearDown() override {
    // Teardown runs in the reverse of setup order: the dialog is destroyed first, then settings
    // shut down, then the script factory is removed.
    dialog.reset();
    settings::SettingsShutdown();
    script::InstallScriptFactory(nullptr);
  }

  // Writes the text as the settings file and loads it. Every test calls this before its first
  // Open.
  void Start(const std::string& settingsText) {
    WriteSettings(settingsText);
    settings::SettingsStartup();
  }

  // The dialog as a caller opens it, up to the moment it would wait for the user.
  TfrmOptions& Open(std::uint8_t mode, std::shared_ptr<html::Document> document,
                    const std::string& url = "") {
    // Assigning a new dialog destroys any earlier one, so each Open starts from settings as the
    // previous OK or Cancel left them.
    dialog = std::make_unique<TfrmOptions>();
    dialog->SetSiteUrl(url);
    dialog->SetDocument(std::move(document));
    dialog->SetMode(mode);
    // FormShow fills the lists from the page and settings. No event loop runs; tests act on the
    // widgets and slots directly.
    dialog->FormShow();
    return *dialog;
  }

  // A login form: user name, password, a hidden token, a check box, two
  // option buttons and a submit button, all in a form posting to /session.
  std::shared_ptr<fakes::FakeDocument> LoginPage() {
    // Every input posts to /session. The stored names then carry that action, so "user" is saved
    // as "user/session".
    auto page = std::make_shared<fakes::FakeDocument>(kLogin);
    page->AddInput(
        {.type = "text", .id = "user", .name = "user", .value = "me", .formAction = "/session"});
    page->AddInput(
        {.type = "password", .name = "pass", .value = "secret", .formAction = "/session"});
    page->AddInput({.type = "hidden", .name = "token", .value = "t1", .formAction = "/session"});
    // The check box and the two radios of one name never appear in Rows().
    page->AddInput({.type = "checkbox", .name = "remember", .formAction = "/session"});
    page->AddInput({.type = "radio", .name = "r", .formAction = "/session"});
    page->AddInput({.type = "radio", .name = "r", .formAction = "/session"});
    // The submit value keeps its spaces as shown on the page. It becomes a candidate to click, and
    // the saved autolink text is trimmed to "Sign in".
    page->AddInput({.type = "submit", .id = "go", .value = " Sign in ", .formAction = "/session"});
    return page;
  }

  // Each row as "id|name|type|saved|current|form" with "+" before ticked rows.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int i = 0; i < dialog->lvInputs->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = dialog->lvInputs->topLevelItem(i);
      // Only column 0's check box decides the "+" prefix.
      QString text = item->checkState(0) == Qt::Checked ? "+" : "";
      // The six columns are joined with '|'. A row with an empty id therefore starts "+|" when
      // ticked, as in "+|pass|password|...".
      for (int column = 0; column < 6; ++column) text += (column ? "|" : "") + item->text(column);
      rows.push_back(text.toStdString());
    }
    return rows;
  }
  // Sets column 0's check state, the same state the dialog reads back when OK is pressed.
  void Tick(int row, bool ticked) {
    dialog->lvInputs->topLevelItem(row)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
  }
  // Makes the row current. The value commands (mniValueClick, lvInputsDblClick) act on the current
  // row.
  void Select(int row) { dialog->lvInputs->setCurrentItem(dialog->lvInputs->topLevelItem(row)); }
  // Texts of the element-to-click combo box. Index 0 is the empty entry; choosing it removes any
  // stored autolink.
  std::vector<std::string> Candidates() const {
    std::vector<std::string> texts;
    for (int i = 0; i < dialog->cbxLinks->count(); ++i)
      texts.push_back(dialog->cbxLinks->itemText(i).toStdString());
    return texts;
  }
  // The saved file's site record for `url`, as text.
  std::string SavedSite(const std::string& url) {
    pugi::xml_document saved;
    // Parses the file on disk, not the settings in memory, so the result shows only what OK
    // actually wrote.
    settings::ParseDocument(saved, ReadSettings());
    for (pugi::xml_node site : settings::AllSites(saved)) {
      if (site.attribute("url").value() == url) {
        pugi::xml_document one;
        // Copying the site into a document of its own lets SerializeDocument print just that
        // record, which tests compare whole or by substring.
        one.append_copy(site);
        return settings::SerializeDocument(one);
      }
    }
    // Returns empty when no saved site has that url.
    return "";
  }

  // Collects every script run; TestButtonRunsTheScriptAsTheFillDoes reads it.
  fakes::FakeScriptFactory scripts;
  std::unique_ptr<TfrmOptions> dialog;
};

TEST_F(OptionsDialogTest, ModesArrangeTabsAndButtons) {
  // One row per mode: which of the three outer and three inner tabs are visible, which tab is
  // current, the button texts and the window title. The case with 8 added to 2 differs from plain
  // 2 only in the OK text, "Save".
  const struct {
    std::uint8_t mode;
    std::vector<bool> outerVisible;  // General, Common Fields, Current site
    std::vector<bool> innerVisible;  // Inputs, Script, Cookies
    const char* firstOuter;
    const char* firstInner;
    bool okVisible;
    const char* ok;
    const char* cancel;
    const char* caption;
  } cases[] = {
      {2,
       {false, false, true},
       {true, true, false},
       "tabSite",
       "tabInputs",
       true,
       "OK",
       "Cancel",
       "IE Korvane options"},
      {4,
       {false, false, true},
       {false, false, true},
       "tabSite",
       "tabCookies",
       false,
       "OK",
       "Close",
       "IE Korvane Info"},
      {7,
       {true, true, true},
       {true, true, true},
       "tabGeneral",
       "tabInputs",
       true,
       "OK",
       "Cancel",
       "IE Korvane options"},
      {2 | 8,
       {false, false, true},
       {true, true, false},
       "tabSite",
       "tabInputs",
       true,
       "Save",
       "Cancel",
       "IE Korvane options"},
  };
  // Settings are loaded once. Each case builds a fresh form and calls only SetMode, so the layout
  // depends on the mode alone, with no page.
  Start(kEmpty);
  for (const auto& c : cases) {
    TfrmOptions form;
    form.SetMode(c.mode);
    std::vector<bool> outer, inner;
    for (int i = 0; i < 3; ++i) outer.push_back(form.pgcMain->isTabVisible(i));
    for (int i = 0; i < 3; ++i) inner.push_back(form.pgcSite->isTabVisible(i));
    EXPECT_EQ(outer, c.outerVisible) << int(c.mode);
    EXPECT_EQ(inner, c.innerVisible) << int(c.mode);
    EXPECT_EQ(form.pgcMain->currentWidget()->objectName(), c.firstOuter) << int(c.mode);
    EXPECT_EQ(form.pgcSite->currentWidget()->objectName(), c.firstInner) << int(c.mode);
    // Uses isHidden rather than isVisible, because the form is never shown and isVisible would be
    // false for every widget in it.
    EXPECT_EQ(!form.btnOk->isHidden(), c.okVisible) << int(c.mode);
    EXPECT_EQ(form.btnOk->text(), c.ok) << int(c.mode);
    EXPECT_EQ(form.btnCancel->text(), c.cancel) << int(c.mode);
    EXPECT_EQ(form.windowTitle(), c.caption) << int(c.mode);
  }
  // The password length spin box clamps its value: 2 becomes the minimum 5, and 300 becomes the
  // maximum 255.
  TfrmOptions form;
  form.edtPwdL->setValue(2);
  EXPECT_EQ(form.edtPwdL->value(), 5);
  form.edtPwdL->setValue(300);
  EXPECT_EQ(form.edtPwdL->value(), 255);
}

// The save command proposes the text and password inputs; the full dialog
// proposes nothing new. Check boxes and option buttons are never listed.
TEST_F(OptionsDialogTest, PageInputsAreListedAndProposedByMode) {
  Start(kEmpty);
  // The save command ticks user and pass because they hold values. The hidden token stays
  // unticked, and the submit button appears as an unticked row with an empty name.
  Open(kModeSaveUrl, LoginPage());
  EXPECT_THAT(Rows(), ElementsAre("+user|user|text|me|me|/session",
                                  "+|pass|password|\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF|"
                                  "\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF|/session",
                                  "|token|hidden|t1|t1|/session",
                                  "go||submit| Sign in | Sign in |/session"));
  // Only the submit button becomes a candidate, after the empty entry, and its text keeps its
  // leading and trailing spaces.
  EXPECT_THAT(Candidates(), ElementsAre("", "Text: ' Sign in '; Name: ''; ID: 'go'; URL: '" +
                                                std::string(kLogin) + "'; Type: 'submit'"));
  // memURL shows the page URL.
  EXPECT_EQ(dialog->memURL->toPlainText(), kLogin);
  // Reopens in kModeAll over the same, still empty, settings. No row may start with '+', because
  // this mode proposes nothing.
  Open(kModeAll, LoginPage());
  for (const std::string& row : Rows()) EXPECT_NE(row.front(), '+') << row;
}

// Password values show as dots until "Show passwords" is ticked, which no
// opening remembers; OK stores the values themselves.
TEST_F(OptionsDialogTest, PasswordsShowAsDotsUntilTheUserAsks) {
  // Six dots for the six letters of "secret"; the number of dots follows the value's length.
  const std::string dots6 = "\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF";
  Start(kEmpty);
  Open(kModeSaveUrl, LoginPage());
  EXPECT_EQ(dialog->chkShowPasswords->text(), "Show passwords");
  EXPECT_FALSE(dialog->chkShowPasswords->isChecked());
  EXPECT_EQ(Rows()[1], "+|pass|password|" + dots6 + "|" + dots6 + "|/session");
  EXPECT_EQ(Rows()[0], "+user|user|text|me|me|/session");
  Select(1);
  // The fake dialogs answer the next input box with "longer1".
  dialogs.QueueAnswers({"longer1"});
  dialog->mniValueClick();
  EXPECT_EQ(dialogs.Shown().back().text, "Enter new value for \"pass\"");
  EXPECT_EQ(dialogs.Shown().back().kind, "hidden input");  // the box shows dots too
  // The saved column now shows seven dots for "longer1", while the current column keeps six for
  // the page's "secret".
  EXPECT_EQ(Rows()[1], "+|pass|password|" + dots6 + "\u25CF|" + dots6 + "|/session");
  dialog->chkShowPasswords->setChecked(true);
  // With the box ticked, both columns show the real values.
  EXPECT_EQ(Rows()[1], "+|pass|password|longer1|secret|/session");
  // No answer is queued, so the box counts as cancelled. Since passwords are now shown, the box is
  // a plain input.
  dialog->mniValueClick();  // cancelled
  EXPECT_EQ(dialogs.Shown().back().kind, "input");
  ASSERT_TRUE(dialog->btnOkClick());
  // OK stores the typed value, not dots, under the name with the form action appended.
  EXPECT_THAT(SavedSite(kLogin), HasSubstr("name=\"pass/session\" value=\"longer1\""));

  // On a second opening the stored seven-letter value shows as dots again, because Show passwords
  // starts unticked every time.
  Open(kModeSaveUrl, LoginPage());
  EXPECT_FALSE(dialog->chkShowPasswords->isChecked());
  EXPECT_EQ(Rows()[1],
            "+|pass|password|\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF|" + dots6 + "|/session");
}

// Inputs left empty are not proposed (their record would empty what the
// user types there before the next fill), but the user may still tick one.
TEST_F(OptionsDialogTest, EmptyInputsAreNotProposedButMayBeTicked) {
  Start(kEmpty);
  auto page = std::make_shared<fakes::FakeDocument>(kLogin);
  page->AddInput({.type = "text", .name = "user", .value = "me"});
  page->AddInput({.type = "text", .name = "mail"});
  page->AddInput({.type = "password", .name = "pass"});
  Open(kModeSaveUrl, page);
  // Only "user" holds a value, so only it is ticked. The mail and pass rows show empty saved and
  // current columns.
  EXPECT_THAT(Rows(), ElementsAre("+|user|text|me|me|", "|mail|text|||", "|pass|password|||"));
  // Ticking the empty mail row by hand makes OK store it with an empty value.
  Tick(1, true);
  ASSERT_TRUE(dialog->btnOkClick());
  const std::string saved = SavedSite(kLogin);
  // There is no form action here, so the name stays plain "mail" and the id is empty. The type is
  // stored in upper case.
  EXPECT_THAT(saved, HasSubstr("<inbox id=\"\" name=\"mail\" value=\"\" type=\"TEXT\"/>"));
  // The unticked, empty password row writes no record.
  EXPECT_THAT(saved, Not(HasSubstr("name=\"pass\"")));
}

// Every column shows its longest text whole, and the dialog grows for them,
// never beyond the screen.
TEST_F(OptionsDialogTest, ColumnsFitTheirContentAndTheDialogGrowsWithinTheScreen) {
  Start(kEmpty);
  // availableGeometry is the screen area minus reserved space such as task bars, so it is the room
  // the dialog may take.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  auto page = std::make_shared<fakes::FakeDocument>(kLogin);
  page->AddInput({.type = "text",
                  .id = "reference-no",
                  .name = "ref_no",
                  .value = "longer than its column",
                  .formAction = "/order/confirm"});
  Open(kModeSaveUrl, page);
  // The dialog is shown so that layout runs and the header and viewport get real sizes.
  dialog->show();
  QTreeWidget& list = *dialog->lvInputs;
  const QTreeWidgetItem& item = *list.topLevelItem(0);
  for (int column = 0; column < list.columnCount(); ++column) {
    // The right edge of each column's text is the section start plus the text width in the list's
    // font. It must fit inside the viewport, so no text is cut or needs scrolling.
    const int right = list.header()->sectionPosition(column) +
                      list.fontMetrics().horizontalAdvance(item.text(column));
    EXPECT_LE(right, list.viewport()->width()) << column;
  }
  EXPECT_GT(dialog->width(), 354);
  EXPECT_LE(dialog->width(), screen.width());

  // A 3000-character value would need more than the screen. The frame geometry, which includes the
  // title bar and borders, must still fit.
  page->AddInput({.type = "text", .name = "huge", .value = std::string(3000, 'x')});
  Open(kModeSaveUrl, page);
  dialog->show();
  EXPECT_LE(dialog->frameGeometry().width(), screen.width());
  dialog->hide();
}

TEST_F(OptionsDialogTest, OkCapturesTheTickedInputsAndASecondOkOnlyUpdatesValues) {
  Start(kEmpty);
  Open(kModeSaveUrl, LoginPage());
  // Index 1 is the Sign in button, the only candidate after the empty entry.
  dialog->cbxLinks->setCurrentIndex(1);
  ASSERT_TRUE(dialog->btnOkClick());
  // In the expected record, the user row's id and name get /session appended. The password input
  // has no id, so its id is just "/session". The autolink text is trimmed.
  EXPECT_EQ(SavedSite(kLogin),
            "<site url=\"http://a.example/login\" host=\"http://a.example/login\" noauto=\"0\" "
            "default=\"0\" oncomplete=\"\">"
            "<inbox id=\"user/session\" name=\"user/session\" value=\"me\" type=\"TEXT\"/>"
            "<inbox id=\"/session\" name=\"pass/session\" value=\"secret\" type=\"PASSWORD\"/>"
            "<autolink id=\"go\" name=\"\" text=\"Sign in\" type=\"submit\" "
            "url=\"http://a.example/login\"/></site>");

  auto page = LoginPage();
  // The page now holds "you", while the record still holds "me".
  page->Elements()[0]->SetValue("you");
  Open(kModeSaveUrl, page);
  EXPECT_EQ(Rows()[0], "+user|user|text|me|you|/session");  // the saved value is shown
  EXPECT_EQ(dialog->cbxLinks->currentIndex(), 1);           // the stored element to click
  Select(0);
  // Opening the popup sets mniValue's enabled state from the current selection.
  dialog->pmuOptionsPopup();
  EXPECT_TRUE(dialog->mniValue->isEnabled());
  dialogs.QueueAnswers({"you"});
  dialog->mniValueClick();
  // The second OK rewrites the value in the existing record rather than adding a new one.
  ASSERT_TRUE(dialog->btnOkClick());
  EXPECT_THAT(SavedSite(kLogin), HasSubstr("name=\"user/session\" value=\"you\" type=\"TEXT\"/>"
                                           "<inbox id=\"/session\""));
  // Still two input records, user and pass; the second OK added no duplicate.
  EXPECT_EQ(settings::InputRecords(settings::FindSite(kLogin, false, false)).size(), 2u);
}

TEST_F(OptionsDialogTest, UntickingRemovesOnlySavedRecords) {
  // The stored user record belongs to row 0 of the login page.
  Start(
      "<korvane><sites><site url=\"http://a.example/login\" host=\"http://a.example/login\">"
      "<inbox id=\"user/session\" name=\"user/session\" value=\"me\" type=\"TEXT\"/>"
      "</site></sites><options/></korvane>");
  Open(kModeAll, LoginPage());
  Tick(0, false);  // saved
  Tick(2, false);  // never saved
  // Row 0 loses its record. Row 2, the token, never had one, so unticking it removes nothing, and
  // the site ends up with no inbox at all.
  ASSERT_TRUE(dialog->btnOkClick());
  EXPECT_THAT(SavedSite(kLogin), Not(HasSubstr("<inbox")));
}

// A text input and a hidden input of one name share a record key: the
// record the ticked one writes stays.
TEST_F(OptionsDialogTest, ALaterUntickedRowNeverRemovesARecordThisOkWrote) {
  Start(kEmpty);
  auto page = std::make_shared<fakes::FakeDocument>(kLogin);
  page->AddInput({.type = "text", .name = "q", .value = "typed"});
  page->AddInput({.type = "hidden", .name = "q", .value = "hidden"});
  Open(kModeSaveUrl, page);
  // Both rows key on name "q", with no id and no form action, so they map to one record.
  ASSERT_THAT(Rows(), ElementsAre("+|q|text|typed|typed|", "|q|hidden|hidden|hidden|"));
  // OK writes the ticked text row's record. The unticked hidden row comes later and must not
  // remove it.
  ASSERT_TRUE(dialog->btnOkClick());
  EXPECT_THAT(SavedSite(kLogin), HasSubstr("<inbox id=\"\" name=\"q\" value=\"typed\""));
}

TEST_F(OptionsDialogTest, StoredElementToClickIsKeptUnlessTheEmptyEntryIsChosen) {
  const std::string stored =
      "<korvane><sites><site url=\"http://a.example/login\" host=\"http://a.example/login\">"
      "<autolink id=\"old\" name=\"\" text=\"Go\" type=\"submit\" url=\"http://a.example/login\"/>"
      "</site></sites><options/></korvane>";
  Start(stored);
  Open(kModeAll, LoginPage());  // the page's button is another one
  // Three entries: the empty one, the page's Sign in button, and the stored "old" element, which
  // the page lacks but which stays offered.
  EXPECT_EQ(Candidates().size(), 3u);
  // The stored element is selected, so an OK without any change keeps it.
  EXPECT_EQ(dialog->cbxLinks->currentIndex(), 2);
  ASSERT_TRUE(dialog->btnOkClick());
  EXPECT_THAT(SavedSite(kLogin), HasSubstr("<autolink id=\"old\""));

  // Without a page there is nothing to choose from, and the stored autolink still survives OK.
  Open(kModeSaveUrl, nullptr, kLogin);  // without a page
  ASSERT_TRUE(dialog->btnOkClick());
  EXPECT_THAT(SavedSite(kLogin), HasSubstr("<autolink id=\"old\""));

  Open(kModeAll, LoginPage());
  // Choosing the empty entry drops the autolink.
  dialog->cbxLinks->setCurrentIndex(0);
  ASSERT_TRUE(dialog->btnOkClick());
  EXPECT_THAT(SavedSite(kLogin), Not(HasSubstr("autolink")));
}

TEST_F(OptionsDialogTest, CandidateTextsDoubleQuotesAndTheLastMatchIsSelected) {
  // CandidateText doubles single quotes inside values. Judging by the output, its arguments map to
  // ID, Name, Text, Type and URL in that order.
  EXPECT_EQ(CandidateText({"i'd", "n", "it's", "b", "u"}),
            "Text: 'it''s'; Name: 'n'; ID: 'i''d'; URL: 'u'; Type: 'b'");
  Start(
      "<korvane><sites><site url=\"http://a.example/login\" host=\"x\">"
      "<autolink id=\"b\" name=\"\" text=\"Go\" type=\"button\" url=\"http://a.example/login\"/>"
      "</site></sites><options/></korvane>");
  auto page = std::make_shared<fakes::FakeDocument>(kLogin);
  page->AddInput({.type = "button", .id = "b", .value = "Go"});
  // Both buttons have id b, and once trimmed both texts read "Go", so both match the stored
  // autolink. The later one, at index 2, is selected.
  page->AddInput({.type = "button", .id = "b", .value = " Go\t"});
  page->AddFrame("http://b.example/", true);
  Open(kModeSaveUrl, page);
  // The frame has no inputs, so the count stays at the empty entry plus the two buttons.
  EXPECT_EQ(Candidates().size(), 3u);
  EXPECT_EQ(dialog->cbxLinks->currentIndex(), 2);
}

// BUTTON elements are offered after the inputs of their document, reset
// buttons of both kinds too; one without id and name could not be found again.
TEST_F(OptionsDialogTest, ButtonElementsAreOfferedAsElementsToClick) {
  Start(kEmpty);
  auto page = std::make_shared<fakes::FakeDocument>(kLogin);
  // The BUTTON elements are mixed with a reset INPUT. The button with neither id nor name must not
  // be offered.
  page->AddButton({.type = "submit", .id = "signin", .name = "signin", .value = " Sign in "});
  page->AddButton({.type = "button", .value = "Anonymous"});
  page->AddInput({.type = "reset", .id = "clear", .value = "Clear"});
  auto frame = page->AddFrame("http://a.example/frame");
  frame->AddButton({.type = "reset", .name = "again", .value = "Again"});
  Open(kModeSaveUrl, page);
  const std::string url = "; URL: '" + std::string(kLogin) + "'";
  // The page's inputs come first (Clear), then its buttons (Sign in), then the frame's element,
  // which carries the frame's URL.
  EXPECT_THAT(
      Candidates(),
      ElementsAre("", "Text: 'Clear'; Name: ''; ID: 'clear'" + url + "; Type: 'reset'",
                  "Text: ' Sign in '; Name: 'signin'; ID: 'signin'" + url + "; Type: 'submit'",
                  "Text: 'Again'; Name: 'again'; ID: ''; URL: 'http://a.example/frame'; "
                  "Type: 'reset'"));
  dialog->cbxLinks->setCurrentIndex(2);
  ASSERT_TRUE(dialog->btnOkClick());
  // The autolink text is trimmed for BUTTON elements just as for inputs.
  EXPECT_THAT(SavedSite(kLogin), HasSubstr("<autolink id=\"signin\" name=\"signin\" "
                                           "text=\"Sign in\" type=\"submit\""));
  // Reopening selects the stored signin button again and adds no extra entry for it, so there are
  // still four.
  Open(kModeSaveUrl, page);
  EXPECT_EQ(dialog->cbxLinks->currentIndex(), 2);
  EXPECT_EQ(dialog->cbxLinks->count(), 4);
}

TEST_F(OptionsDialogTest, PageWithoutInputsLeavesTheCandidatesDisabled) {
  Start(kEmpty);
  // A page with no inputs gives no rows and only the empty entry, so the combo box is disabled.
  Open(kModeSaveUrl, std::make_shared<fakes::FakeDocument>(kLogin));
  EXPECT_THAT(Rows(), IsEmpty());
  EXPECT_THAT(Candidates(), ElementsAre(""));
  EXPECT_FALSE(dialog->cbxLinks->isEnabled());
}

// Without a page each row stands for its own record: records with equal keys
// or no keys at all are edited one by one, and an absent value stays absent.
TEST_F(OptionsDialogTest, WithoutAPageTheStoredRecordsAreEditedOneByOne) {
  Start(
      "<korvane><sites><site url=\"s\" host=\"s\">"
      "<inbox id=\"\" name=\"\" value=\"v0\" type=\"TEXT\"/>"
      "<inbox id=\"a\" name=\"a\" value=\"v1\" type=\"TEXT\" text=\"t\"/>"
      "<inbox id=\"a\" name=\"a\" value=\"v2\" type=\"TEXT\"/>"
      "<inbox id=\"k\" name=\"k\" type=\"TEXT\"/>"
      "</site></sites><options/></korvane>");
  // The url is "s" and there is no page, so the rows come from the stored records.
  Open(kModeSaveUrl, nullptr, "s");
  // Every stored record is ticked. The current column shows a record's text attribute where it has
  // one ("t"). The "k" record has no value attribute and shows empty.
  EXPECT_THAT(Rows(),
              ElementsAre("+||TEXT|v0||", "+a|a|TEXT|v1|t|", "+a|a|TEXT|v2||", "+k|k|TEXT|||"));
  EXPECT_EQ(dialog->memURL->toPlainText(), "s");
  // The answers are used in order: "new0" for row 0 via double click, then "new2" for row 2 via
  // the menu command.
  dialogs.QueueAnswers({"new0", "new2"});
  Select(0);
  dialog->lvInputsDblClick();
  Select(2);
  dialog->mniValueClick();
  // Unticking row 1 removes only the v1 record, not its twin with the same id and name.
  Tick(1, false);
  ASSERT_TRUE(dialog->btnOkClick());
  // The "k" record still has no value attribute; OK does not add one.
  EXPECT_THAT(SavedSite("s"), HasSubstr("<inbox id=\"\" name=\"\" value=\"new0\" type=\"TEXT\"/>"
                                        "<inbox id=\"a\" name=\"a\" value=\"new2\" type=\"TEXT\"/>"
                                        "<inbox id=\"k\" name=\"k\" type=\"TEXT\"/>"));
}

TEST_F(OptionsDialogTest, ChangingAValueTicksTheRowAndCancelledBoxChangesNothing) {
  Start(kEmpty);
  Open(kModeAll, LoginPage());
  // With no row selected, the double click must leave everything unchanged.
  dialog->lvInputsDblClick();  // nothing selected
  dialog->pmuOptionsPopup();
  EXPECT_FALSE(dialog->mniValue->isEnabled());
  Select(2);
  // The row and its tick stay as they were.
  dialog->mniValueClick();  // no answer: the box is cancelled
  EXPECT_EQ(Rows()[2], "|token|hidden|t1|t1|/session");
  // An empty answer is still an answer: it empties the saved value and ticks the row.
  dialogs.QueueAnswers({""});
  dialog->mniValueClick();
  EXPECT_EQ(Rows()[2], "+|token|hidden||t1|/session");
}

TEST_F(OptionsDialogTest, RowWithoutIdAndNameCreatesNoRecord) {
  Start(kEmpty);
  auto page = std::make_shared<fakes::FakeDocument>(kLogin);
  // This input has neither id nor name, so OK writes records only for the named row.
  page->AddInput({.type = "text", .value = "anonymous"});
  page->AddInput({.type = "text", .name = "n", .value = "named"});
  Open(kModeSaveUrl, page);
  ASSERT_TRUE(dialog->btnOkClick());
  EXPECT_EQ(settings::InputRecords(settings::FindSite(kLogin, false, false)).size(), 1u);
}

// Cancel, Esc and the window's close box all go through reject().
TEST_F(OptionsDialogTest, CancelDropsTheSiteRecordAddedWhileFilling) {
  Start(kEmpty);
  Open(kModeSaveUrl, LoginPage());
  // FormShow has already added the site record to the settings in memory.
  EXPECT_TRUE(settings::FindSite(kLogin, false, false));
  dialog->show();
  // Closing the shown window cancels. That drops the added record and leaves the file equal to
  // kEmpty.
  dialog->close();
  EXPECT_FALSE(settings::FindSite(kLogin, false, false));
  EXPECT_EQ(ReadSettings(), kEmpty);
}

TEST_F(OptionsDialogTest, CancelWithAnUnreadableFileRestoresTheDocumentAsItWas) {
  Start("<korvane><sites><site url=\"keep\" host=\"keep\"/></sites><options/></korvane>");
  Open(kModeSaveUrl, LoginPage());
  // Replaces the settings file with a link to a path that cannot be read as settings, so reading
  // the file during Cancel fails.
  fs::remove(env.SettingsFile());
  fs::create_symlink("/proc/self/mem", env.SettingsFile());
  // Cancel must still drop the added site and keep the loaded "keep" site in memory.
  dialog->reject();
  EXPECT_TRUE(settings::FindSite("keep", false, false));
  EXPECT_FALSE(settings::FindSite(kLogin, false, false));
}

// A script test that navigated the page, or a page that can no longer be
// read (a runaway script ended it): nothing is written and the dialog stays
// open, with a message that says which.
TEST_F(OptionsDialogTest, OkRefusesWhenThePageNoLongerShowsTheSite) {
  const struct {
    const char* what;
    std::function<void(fakes::FakeDocument&)> change;
    const char* box;
  } cases[] = {
      {"moved", [](fakes::FakeDocument& page) { page.SetUrl("http://a.example/elsewhere"); },
       "IE Korvane: Cannot save settings - site URL was changed, probably, because of script "
       "test."},
      {"replaced", [](fakes::FakeDocument& page) { page.FailOn(fakes::FakeDocument::Member::Url); },
       "IE Korvane: Cannot save settings - site URL was changed, probably, because of script "
       "test."},
      {"gone", [](fakes::FakeDocument& page) { page.GoAway(); },
       "IE Korvane: The page is no longer available; the changes were not saved."},
  };
  Start(kEmpty);
  // A URL that can no longer be read gets the same message as a changed URL; only a page that went
  // away gets its own message.
  for (const auto& c : cases) {
    // Boxes() is checked for each case, so the earlier cases' messages are cleared first.
    dialogs.ClearShown();
    auto page = LoginPage();
    Open(kModeSaveUrl, page);
    // The change happens after FormShow, as a script test run from the open dialog would cause.
    c.change(*page);
    // btnOkClick returns false when OK refuses to close the dialog, and the file stays kEmpty.
    EXPECT_FALSE(dialog->btnOkClick()) << c.what;
    EXPECT_THAT(Boxes(), ElementsAre(c.box)) << c.what;
    EXPECT_EQ(ReadSettings(), kEmpty) << c.what;
    // Rejecting ends each case, so the next Open starts from unchanged settings.
    dialog->reject();
  }
}

// The settings file was deleted while the dialog was open: Cancel keeps the
// sites in memory and leaves the folder as it was.
TEST_F(OptionsDialogTest, CancelAfterTheFileWasDeletedKeepsTheSitesAndWritesNoFile) {
  Start("<korvane><sites><site url=\"keep\" host=\"keep\"/></sites><options/></korvane>");
  Open(kModeSaveUrl, LoginPage());
  // The file is removed while the dialog is open.
  fs::remove(env.SettingsFile());
  dialog->reject();
  // Cancel does not create the file again.
  EXPECT_FALSE(fs::exists(env.SettingsFile()));
  EXPECT_TRUE(settings::FindSite("keep", false, false));
  EXPECT_FALSE(settings::FindSite(kLogin, false, false));
}

// Another program deleted the record while the dialog was open: OK says so
// and saves it anew only when the user agrees.
TEST_F(OptionsDialogTest, OkAsksBeforeSavingARecordAnotherProgramDeleted) {
  Start(
      "<korvane><sites><site url=\"http://a.example/login\" host=\"http://a.example/login\">"
      "<inbox id=\"u\" name=\"u\" value=\"me\" type=\"TEXT\"/></site></sites><options/></korvane>");
  // There is no page, so the dialog edits the stored u record.
  Open(kModeSaveUrl, nullptr, kLogin);
  // Another program replaces the file with one holding no sites, removing the record the dialog
  // shows.
  shell::AtomicReplace(env.SettingsFile(), kEmpty);
  // The yes/no question is answered No, so OK fails and the file stays untouched.
  dialogs.QueueAnswers({"No"});
  EXPECT_FALSE(dialog->btnOkClick());
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].kind, "yesno");
  EXPECT_THAT(dialogs.Shown()[0].text,
              AllOf(HasSubstr(kLogin), HasSubstr("deleted by another program")));
  EXPECT_EQ(ReadSettings(), kEmpty);
  // A second OK, answered Yes, writes the record again.
  dialogs.QueueAnswers({"Yes"});
  ASSERT_TRUE(dialog->btnOkClick());
  EXPECT_THAT(SavedSite(kLogin), HasSubstr("<inbox id=\"u\" name=\"u\" value=\"me\""));
}

// A record that is still there, and one this dialog created, need no
// question.
TEST_F(OptionsDialogTest, OkAsksNothingForARecordThatIsThereOrNew) {
  Start(
      "<korvane><sites><site url=\"http://a.example/login\" host=\"http://a.example/login\">"
      "<inbox id=\"u\" name=\"u\" value=\"me\" type=\"TEXT\"/></site></sites><options/></korvane>");
  Open(kModeSaveUrl, nullptr, kLogin);
  // The record is present, so this OK asks nothing.
  ASSERT_TRUE(dialog->btnOkClick());
  auto page = std::make_shared<fakes::FakeDocument>("http://b.example/");
  page->AddInput({.type = "text", .name = "q", .value = "typed"});
  // A new page at another URL, whose site record is created by this dialog.
  Open(kModeSaveUrl, page);
  shell::AtomicReplace(env.SettingsFile(), kEmpty);
  // Even with the file emptied by another program, a record this dialog created needs no question.
  ASSERT_TRUE(dialog->btnOkClick());
  EXPECT_THAT(dialogs.Shown(), IsEmpty());
  EXPECT_THAT(SavedSite("http://b.example/"), HasSubstr("name=\"q\" value=\"typed\""));
}

// Another program saved while the dialog was open: OK reloads once, before
// it writes, so neither side's changes are lost.
TEST_F(OptionsDialogTest, OkKeepsAnotherProgramsChangeAndAllOfItsOwn) {
  Start(kEmpty);
  Open(kModeAll, LoginPage());
  // Three kinds of change are made: an option, a common field and a ticked input row.
  dialog->chkAutoLoad->setChecked(false);
  dialog->grdFields->item(0, 1)->setText("alice");
  Tick(0, true);
  // The outside change lands after Open and before OK.
  shell::AtomicReplace(env.SettingsFile(),
                       "<korvane><sites><site url=\"other\" host=\"other\"/></sites>"
                       "<options/></korvane>");
  ASSERT_TRUE(dialog->btnOkClick());
  const std::string saved = ReadSettings();
  EXPECT_THAT(saved, HasSubstr("url=\"other\""));
  EXPECT_THAT(saved, HasSubstr("Autoload=\"0\""));
  EXPECT_THAT(saved, HasSubstr("<commonfields name=\"alice\"/>"));
  // The ticked user row's record is written beside the other program's site.
  EXPECT_THAT(saved, HasSubstr("name=\"user/session\""));
}

TEST_F(OptionsDialogTest, AnEmptySiteRecordThisDialogAddedIsNotSaved) {
  Start(kEmpty);
  // kModeAll proposes no rows, so the site record FormShow added has no inputs, and OK drops it
  // instead of saving an empty site.
  Open(kModeAll, LoginPage());
  ASSERT_TRUE(dialog->btnOkClick());
  EXPECT_THAT(ReadSettings(), Not(HasSubstr("<site ")));
  EXPECT_FALSE(settings::FindSite(kLogin, false, false));
}

TEST_F(OptionsDialogTest, OptionsCommonFieldsAndMarkedRecordsAreStored) {
  // Site x holds one record marked ignored and one unmarked; the options set the password length
  // to 12.
  Start(
      "<korvane><sites><site url=\"x\" host=\"x\"><inbox id=\"a\" ignored=\"1\"/>"
      "<inbox id=\"b\"/></site></sites><options pwdlenght=\"12\"/>"
      "<commonfields name=\"bob\" city=\"Oslo\"/></korvane>");
  Open(kModeAll, LoginPage());
  // Grid row 0 is "User name", filled from the name attribute of commonfields.
  EXPECT_EQ(dialog->edtPwdL->value(), 12);
  EXPECT_EQ(dialog->grdFields->item(0, 1)->text(), "bob");
  EXPECT_EQ(dialog->grdFields->item(0, 0)->text(), "User name");
  // Emptying a field removes its attribute: name is gone from the saved commonfields, while city
  // stays.
  dialog->grdFields->item(0, 1)->setText("");
  // Grid row 2 is stored as the email attribute.
  dialog->grdFields->item(2, 1)->setText("a@b.example");
  dialog->edtPwdL->setValue(20);
  dialog->chkCopyPwd->setChecked(false);
  ASSERT_TRUE(dialog->btnOkClick());
  const std::string saved = ReadSettings();
  EXPECT_THAT(saved, HasSubstr("<commonfields city=\"Oslo\" email=\"a@b.example\"/>"));
  EXPECT_THAT(saved, HasSubstr("pwdlenght=\"20\""));
  EXPECT_THAT(saved, HasSubstr("pwdcopy=\"0\""));
  // OK also writes options the test never touched, such as BarH.
  EXPECT_THAT(saved, HasSubstr("BarH=\"26\""));
  // The record marked ignored is dropped on save, and the unmarked b record stays as it was.
  EXPECT_THAT(saved, Not(HasSubstr("ignored")));
  EXPECT_THAT(saved, HasSubstr("<inbox id=\"b\"/>"));
}

TEST_F(OptionsDialogTest, DefaultFlagLeavesOneDefaultRecordPerHost) {
  Start(
      "<korvane><sites>"
      "<site url=\"http://h/p?1\" host=\"http://h/p\" default=\"-1\"/>"
      "<site url=\"http://h/p?2\" host=\"http://h/p\" default=\"0\" noauto=\"-1\"/>"
      "</sites><options/></korvane>");
  Open(kModeSaveUrl, nullptr, "http://h/p?2");
  // The second record's noauto="-1" shows as chkAutoSite ticked.
  EXPECT_TRUE(dialog->chkAutoSite->isChecked());
  // Making ?2 the default clears the flag on ?1.
  dialog->chkDefault->setChecked(true);
  ASSERT_TRUE(dialog->btnOkClick());
  EXPECT_THAT(SavedSite("http://h/p?1"), HasSubstr("default=\"0\""));
  EXPECT_THAT(SavedSite("http://h/p?2"), HasSubstr("default=\"-1\""));
}

TEST_F(OptionsDialogTest, AFillingErrorLeavesOnlyCancel) {
  // pwdlenght holds text that is not a number.
  Start("<korvane><sites/><options pwdlenght=\"ten\"/></korvane>");
  Open(kModeAll, LoginPage());
  // FormShow reports the error in a message box and disables OK, leaving only Cancel.
  EXPECT_FALSE(dialog->btnOk->isEnabled());
  EXPECT_THAT(Boxes(), ElementsAre(HasSubstr("'ten' is not a valid integer value")));
}

TEST_F(OptionsDialogTest, ScriptKeepsItsStoredFormAcrossOk) {
  const struct {
    const char* stored;
    const char* memo;
    const char* saved;
  } cases[] = {
      {"a=1;\r\nb=2;\r\n", "a=1;\nb=2;\n", "a=1;\r\nb=2;\r\n"},
      {"a=1;", "a=1;", "a=1;\r\n"},
      {"a\r\n\r\n", "a\n\n", "a\r\n\r\n"},
      {"", "", ""},
  };
  // ScriptForMemo turns CRLF into LF for the memo. ScriptForStorage turns LF back into CRLF and
  // ends a non-empty script with one, so "a=1;" is stored as "a=1;\r\n", while an empty script
  // stays empty.
  for (const auto& c : cases) {
    EXPECT_EQ(ScriptForMemo(c.stored), c.memo) << c.stored;
    EXPECT_EQ(ScriptForStorage(c.memo), c.saved) << c.stored;
  }
}

TEST_F(OptionsDialogTest, TestButtonRunsTheScriptAsTheFillDoes) {
  Start(kEmpty);
  auto page = LoginPage();
  Open(kModeSaveUrl, page);
  // Button1Click runs the memo's script against the open page.
  dialog->memOnCompleteScript->setPlainText("document.forms[0].submit();");
  dialog->Button1Click();
  // The second run has no page.
  Open(kModeSaveUrl, nullptr, "s");
  dialog->memOnCompleteScript->setPlainText("x = 1;");
  dialog->Button1Click();
  ASSERT_EQ(scripts.Runs().size(), 2u);
  EXPECT_EQ(scripts.Runs()[0]->procedure, "iekorvane");
  // The memo text is wrapped in a function named iekorvane, preceded by a space, and that
  // procedure is the one run.
  EXPECT_EQ(scripts.Runs()[0]->code, " function iekorvane() { document.forms[0].submit(); }");
  ASSERT_EQ(scripts.Runs()[0]->objects.size(), 1u);
  // The page is passed as the script's only object; without a page, no object is passed.
  EXPECT_EQ(scripts.Runs()[0]->objects[0].document, page);
  EXPECT_THAT(scripts.Runs()[1]->objects, IsEmpty());
}

TEST_F(OptionsDialogTest, CookiesAreListedFromThePage) {
  Start(kEmpty);
  auto page = LoginPage();
  // The cookie string repeats a name and holds a %20 escape.
  page->SetCookie("a=1; b=x%20y; a=2");
  Open(kModeCookieInfo, page);
  std::vector<std::string> rows;
  for (int i = 0; i < dialog->lvCookie->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = dialog->lvCookie->topLevelItem(i);
    rows.push_back((item->text(0) + "=" + item->text(1)).toStdString());
  }
  // The rows keep the string's order and its duplicates, and values are percent-decoded.
  EXPECT_THAT(rows, ElementsAre("a=1", "b=x y", "a=2"));
  // For a site that is not in settings, cookie info mode leaves chkAutoSite unticked.
  EXPECT_FALSE(dialog->chkAutoSite->isChecked());
  // Closing after viewing cookies writes nothing.
  dialog->reject();
  EXPECT_EQ(ReadSettings(), kEmpty);
}

TEST_F(OptionsDialogTest, ImportShowsTheFileAndCancelBringsTheSettingsBack) {
  Start("<korvane><sites/><options pwdlenght=\"12\"/><commonfields name=\"bob\"/></korvane>");
  const std::string imported = env.Root() + "/imported.xml";
  // The import file sets the password length to 30 and the name to carol.
  test::WriteTextFile(imported,
                      "<korvane><sites/><options pwdlenght=\"30\"/>"
                      "<commonfields name=\"carol\"/></korvane>");
  test::WriteTextFile(env.Root() + "/notes.txt", "hello");
  Open(kModeAll, LoginPage());
  // The first load picks notes.txt, which is not settings; the second picks the import file.
  dialogs.QueueAnswers({env.Root() + "/notes.txt", imported});
  dialog->btnLoad->click();
  EXPECT_THAT(Boxes(), Contains(AllOf(HasSubstr("Error: File "), HasSubstr("notes.txt"),
                                      HasSubstr("Nothing was loaded"))));
  // The failed load leaves the dialog showing the loaded 12.
  EXPECT_EQ(dialog->edtPwdL->value(), 12);
  dialog->btnLoad->click();
  EXPECT_EQ(dialog->edtPwdL->value(), 30);
  EXPECT_EQ(dialog->grdFields->item(0, 1)->text(), "carol");
  // Cancel restores the in-memory options to 12, although the dialog was showing the imported 30.
  dialog->reject();
  EXPECT_EQ(settings::Options->GetOption(settings::TKorvaneOptions::kPasswordLength).ToText(),
            "12");
}

TEST_F(OptionsDialogTest, ExportWritesThePrivateFileButNeverTheSettingsFile) {
  Start(kEmpty);
  Open(kModeAll, LoginPage());
  const std::string exported = env.Root() + "/export.xml";
  // The first export goes to export.xml; the second names the settings file itself and is refused.
  dialogs.QueueAnswers({exported, env.SettingsFile()});
  dialog->btnSave->click();
  EXPECT_THAT(test::ReadTextFile(exported), HasSubstr(kLogin));
  struct stat info {};
  ASSERT_EQ(::stat(exported.c_str(), &info), 0);
  // The exported file can be read and written by its owner only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  dialog->btnSave->click();
  EXPECT_THAT(Boxes(), Contains(HasSubstr("is the settings file itself")));
  EXPECT_EQ(ReadSettings(), kEmpty);
  // The first save dialog opens in the home folder.
  EXPECT_EQ(dialogs.Shown()[0].folder, std::getenv("HOME"));
}

// Only the fields the profile has change; the password and card rows are
// never asked for.
TEST_F(OptionsDialogTest, ProfileFillsTheGridWhereItHasValues) {
  Start(
      "<korvane><sites/><options/>"
      "<commonfields name=\"bob\" password=\"pw\" email=\"old@x.example\"/></korvane>");
  // A profile vCard that holds only a home email.
  test::WriteTextFile(html::ProfilePath(),
                      "BEGIN:VCARD\r\nVERSION:3.0\r\nEMAIL;TYPE=home:new@x.example\r\n"
                      "END:VCARD\r\n");
  Open(kModeAll, LoginPage());
  // The yes/no question raised by loading the profile is answered Yes.
  dialogs.QueueAnswers({"Yes"});
  dialog->btnLoadFromProfile->click();
  std::vector<std::string> grid;
  for (int row = 0; row < dialog->grdFields->rowCount(); ++row)
    grid.push_back(dialog->grdFields->item(row, 1)->text().toStdString());
  // Name and password keep their settings values, email takes the profile's value, and the other
  // 14 rows stay empty.
  EXPECT_EQ(grid[0], "bob");
  EXPECT_EQ(grid[1], "pw");
  EXPECT_EQ(grid[2], "new@x.example");
  EXPECT_EQ(std::count(grid.begin(), grid.end(), ""), 14);
  ASSERT_EQ(dialogs.Shown().back().kind, "yesno");
  // The question never mentions the password row.
  EXPECT_THAT(dialogs.Shown().back().text, Not(HasSubstr("password")));
}

// Saved values travel to the file and back unchanged, whatever they hold.
TEST_F(OptionsDialogTest, AwkwardValuesSurviveOkAndAReload) {
  // The values hold quotes, angle brackets and an ampersand; CR, LF and tab; a 5000-character run;
  // non-ASCII text; and the sequences that end CDATA sections and comments.
  const std::string values[] = {"say \"hi\" & <b>bye</b>", "line\nbreak\r\nand\ttab",
                                std::string(5000, 'x'), "Grüße, 日本語, emoji \xF0\x9F\x94\x91",
                                "it's ]]> -->"};
  Start(kEmpty);
  // The page URL itself holds quotes and angle brackets, and it is the site key used for the
  // reload.
  auto page = std::make_shared<fakes::FakeDocument>("http://a.example/?q=\"<x>\"");
  for (std::size_t i = 0; i < std::size(values); ++i)
    page->AddInput({.type = "text", .name = "f" + std::to_string(i), .value = values[i]});
  Open(kModeSaveUrl, page);
  ASSERT_TRUE(dialog->btnOkClick());
  // LoadSettings rereads the file, so the check sees what was written rather than what is in
  // memory.
  settings::LoadSettings();
  Open(kModeSaveUrl, nullptr, "http://a.example/?q=\"<x>\"");
  // Column 3, the saved value, must equal each original value, row by row in the order the inputs
  // were added.
  for (std::size_t i = 0; i < std::size(values); ++i)
    EXPECT_EQ(dialog->lvInputs->topLevelItem(static_cast<int>(i))->text(3).toStdString(),
              values[i]);
}

}  // namespace
}  // namespace korvane::options_dialog
