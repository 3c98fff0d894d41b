/*
 * Drives the saved-sites list window, TfrmMain, over a temporary settings file from
 * SettingsFixture. Each test writes site records, starts the settings store and opens a window
 * whose editor and browser callbacks only record the addresses they get. It then fires menu
 * actions, mouse or key events and checks the sorted rows, the dialogs that AnsweringDialogs
 * recorded, and the file text byte for byte. Several tests rewrite the file in the middle of an
 * action, so the window must act on the file as it is then, not as it was read. Loops that reopen
 * the window shut the settings store down at the end of each pass.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeView>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/HotTrackDelegate.h"
#include "app/SiteListModel.h"
#include "app/TfrmMain.h"
#include "settings/SettingsDocument.h"
#include "settings/SettingsFile.h"
#include "settings/SiteLookup.h"
#include "support/SettingsFixture.h"

namespace korvane::app {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The settings file around the given site records.
std::string SettingsText(const std::string& sites) {
  // Tests compare whole file text with this, so its exact shape, the empty options element
  // included, must match what the store writes back.
  return "<korvane><sites>" + sites + "</sites><options/></korvane>";
}

// The address fills both url and host. Any extra must start with a space: Site("a", " n=\"1\"")
// gives <site url="a" host="a" n="1"/>.
std::string Site(const std::string& url, const std::string& extra = "") {
  return "<site url=\"" + url + "\" host=\"" + url + "\"" + extra + "/>";
}

// Answers the confirmation as told, after `meanwhile` has run: what another
// program does while the user reads the question.
class AnsweringDialogs : public ui::ScriptedDialogs {
 public:
  // meanwhile runs before the answer is queued, so a file change made there lands between asking
  // and the window's next step. The answer is queued again on every call, so each question gets
  // the current answer.
  bool AskYesNo(const std::string& caption, const std::string& text, ui::Icon icon) override {
    if (meanwhile) meanwhile();
    QueueAnswers({answer});
    return ScriptedDialogs::AskYesNo(caption, text, icon);
  }
  std::string answer = "Yes";
  std::function<void()> meanwhile;
};

class ListWindowTest : public test::SettingsFixture {
 protected:
  // The locale is a process-wide default, so the one found at start is kept and put back on
  // destruction. Until then, English (United States) fixes the captions and the sort order.
  ListWindowTest() : savedLocale_(QLocale()) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ui::InstallDialogs(&answering);
  }
  ~ListWindowTest() override { QLocale::setDefault(savedLocale_); }

  // Starts the settings store on a file of these site records and opens the window.
  TfrmMain& Open(const std::string& sites) {
    // The file must exist before SettingsStartup, and the window reads the store as it is built.
    WriteSettings(SettingsText(sites));
    settings::SettingsStartup();
    // The editor callback also checks that the window passes itself as owner, then runs
    // whileEditing so a test can look at the store while the editor is open. The browser callback
    // returns browserStarts, and false stands for a browser that did not start.
    window = std::make_unique<TfrmMain>(
        [this](QWidget* owner, const std::string& url) {
          EXPECT_EQ(owner, window.get());
          edited.push_back(url);
          if (whileEditing) whileEditing();
        },
        [this](const QUrl& url) {
          opened.push_back(url.toString().toStdString());
          return browserStarts;
        });
    return *window;
  }

  // Both assume the named child exists; findChild's result is dereferenced without a check.
  QTreeView& List() const { return *window->findChild<QTreeView*>("lvMain"); }
  QAction& Action(const char* name) const { return *window->findChild<QAction*>(name); }

  // Rows come in model order, which is the sorted display order, not file order.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int i = 0; i < window->Model().rowCount(); ++i)
      rows.push_back(window->Model().RowAt(i).text.toStdString());
    return rows;
  }

  // With duplicate texts the first matching row is chosen. ASSERT_NE leaves only this helper, not
  // the calling test.
  void Select(const std::string& text) const {
    const std::vector<std::string> rows = Rows();
    const auto found = std::find(rows.begin(), rows.end(), text);
    ASSERT_NE(found, rows.end()) << text;
    List().setCurrentIndex(window->Model().index(static_cast<int>(found - rows.begin())));
  }

  // Boxes are flattened to "caption: text", the form of kNothingToDelete and kConfirmation.
  std::vector<std::string> Texts() const {
    std::vector<std::string> boxes;
    for (const ui::ShownBox& box : answering.Shown())
      boxes.push_back(box.caption + ": " + box.text);
    return boxes;
  }

  AnsweringDialogs answering;
  std::unique_ptr<TfrmMain> window;
  std::vector<std::string> edited;
  std::vector<std::string> opened;
  bool browserStarts = true;
  std::function<void()> whileEditing;

 private:
  QLocale savedLocale_;
};

// Expected box texts, in the "caption: text" form Texts() builds.
constexpr const char* kNothingToDelete = "IE Korvane: No information stored. Nothing to delete";
constexpr const char* kConfirmation =
    "Delete confirmation: Do you wish to delete saved information about this site?";

TEST_F(ListWindowTest, WindowHasItsCaptionPlaceAndOneUrlColumn) {
  Open("");
  EXPECT_EQ(window->windowTitle(), "IE Korvane: Edit saved URLs");
  EXPECT_EQ(window->pos(), QPoint(298, 162));
  EXPECT_EQ(window->size(), QSize(512, 385));
  EXPECT_EQ(window->Model().headerData(0, Qt::Horizontal).toString(), "URL");
  EXPECT_EQ(List().columnWidth(0), 500);
  EXPECT_NE(window->findChild<QWidget*>("Panel1"), nullptr);
  EXPECT_EQ(List().editTriggers(), QAbstractItemView::NoEditTriggers);
}

// documentOrder is the order records are written to the file; listed is the row order expected for
// locale.
struct SortCase {
  const char* name;
  QLocale locale;
  std::vector<std::string> documentOrder;
  std::vector<std::string> listed;
};

// Alphabetical, not byte order: case and accents sort beside their letter.
// The C and POSIX locales, which compare bytes, sort as English does.
TEST_F(ListWindowTest, RowsAreSortedByTheLocalesCollation) {
  // In byte order "A" and "Z" would come before every lower-case letter and "é" would come last.
  // Collation instead keeps "a" beside "A" and "é" beside "e", and puts "Z" after both.
  const std::vector<std::string> mixed = {"b", "Z", "é", "A", "e", "a"};
  const std::vector<std::string> english = {"a", "A", "b", "e", "é", "Z"};
  // Swedish sorts "ö" after "z", while English puts it next to "o"; the same three records tell
  // the two apart.
  const SortCase cases[] = {
      {"plain", QLocale(QLocale::English), {"c", "a", "b"}, {"a", "b", "c"}},
      {"English", QLocale(QLocale::English, QLocale::UnitedStates), mixed, english},
      {"C", QLocale::c(), mixed, english},
      {"POSIX", QLocale(QStringLiteral("POSIX")), mixed, english},
      {"Swedish", QLocale(QLocale::Swedish, QLocale::Sweden), {"z", "ö", "o"}, {"o", "z", "ö"}},
      {"English o", QLocale(QLocale::English), {"z", "ö", "o"}, {"o", "ö", "z"}},
  };
  // Each pass sets the default locale before Open, so the new window sorts with it; the old window
  // is replaced through the unique_ptr.
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.name);
    QLocale::setDefault(c.locale);
    std::string sites;
    for (const std::string& url : c.documentOrder) sites += Site(url);
    Open(sites);
    EXPECT_THAT(Rows(), ElementsAreArray(c.listed));
    settings::SettingsShutdown();
  }
}

// A record without url is listed as "blank" and is no address: neither
// Edit nor Delete reaches the record whose url really is "blank".
TEST_F(ListWindowTest, ARecordWithoutUrlIsListedAsBlankAndIsNeitherEditedNorDeleted) {
  // Both the record without url and the one whose url is "blank" show as "blank".
  Open("<site host=\"x\"/>" + Site("blank") + Site("a"));
  EXPECT_THAT(Rows(), ElementsAre("a", "blank", "blank"));
  // The test does not fix the order of the two "blank" rows, so hasUrl picks the row without an
  // address.
  const int withoutUrl = window->Model().RowAt(1).hasUrl ? 2 : 1;
  EXPECT_FALSE(window->Model().RowAt(withoutUrl).hasUrl);
  List().setCurrentIndex(window->Model().index(withoutUrl));
  // The file text is kept to show that neither slot writes anything.
  const std::string before = ReadSettings();

  // The slots are called directly, so menu enabling cannot hide what they do with such a row.
  window->lvMainDblClick();
  window->mnuDeleteClick();

  EXPECT_THAT(edited, IsEmpty());
  EXPECT_THAT(Texts(),
              ElementsAre("IE Korvane: This entry has no address, so there is nothing to edit.",
                          kNothingToDelete));
  EXPECT_EQ(ReadSettings(), before);
  EXPECT_EQ(Rows().size(), 3u);
}

TEST_F(ListWindowTest, MenuOffersEditDeleteAndOpenOnlyWithASelectedItem) {
  Open(Site("a") + Site("b"));
  QMenu& menu = *window->findChild<QMenu*>("pmuMain");
  std::vector<std::string> items;
  for (QAction* action : menu.actions())
    items.push_back(action->isSeparator() ? "-" : action->text().toStdString());
  EXPECT_THAT(items, ElementsAre("Edit", "Delete", "Open", "-", "Cancel"));
  EXPECT_EQ(menu.defaultAction(), &Action("mnuEdit"));
  EXPECT_TRUE(Action("mnuEdit").font().bold());

  // false, true, false checks that enabling follows the selection both ways. aboutToShow is
  // emitted by hand because the menu is never shown, and the enabled state is expected to be set
  // on that signal. Cancel stays enabled throughout.
  for (bool selected : {false, true, false}) {
    SCOPED_TRACE(selected);
    if (selected) Select("b");
    if (!selected) List().clearSelection();
    emit menu.aboutToShow();
    for (const char* name : {"mnuEdit", "mnuDelete", "mnuOpen"})
      EXPECT_EQ(Action(name).isEnabled(), selected) << name;
    EXPECT_TRUE(Action("Cancel1").isEnabled());
  }
}

// A double click as the mouse makes it, on the list's viewport.
void DoubleClick(QWidget* viewport, QPoint at) {
  // Press, release, double click, release is the order Qt delivers a real double click in; on
  // release no button is held.
  const QPoint global = viewport->mapToGlobal(at);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                            QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, at, global, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  }
}

// Edit opens the site editor on the row's address, with values the file
// holds now: the age check comes first.
TEST_F(ListWindowTest, EditOpensTheSiteEditorAfterTheAgeCheck) {
  Open(Site("a") + Site("https://b.example/"));
  // Shown, the list has geometry, so visualRect gives a point that hits the row.
  window->show();
  // The file changes after the window read it; whileEditing checks that script="new" is in the
  // store by the time the editor opens.
  WriteSettings(SettingsText(Site("a") + Site("https://b.example/", " script=\"new\"")));
  whileEditing = [] {
    EXPECT_EQ(settings::GetAttr(settings::FindSite("https://b.example/", false, false), "script",
                                settings::AttrValue())
                  .ToText(),
              "new");
  };

  // Row 1 is the https address because "a" sorts before it.
  DoubleClick(List().viewport(), List().visualRect(window->Model().index(1)).center());
  EXPECT_THAT(edited, ElementsAre("https://b.example/"));

  // Empty space, nothing selected: nothing happens.
  List().clearSelection();
  // A point near the bottom of the viewport lies below both rows.
  DoubleClick(List().viewport(), QPoint(5, List().viewport()->height() - 5));
  Action("mnuEdit").trigger();
  EXPECT_THAT(edited, ElementsAre("https://b.example/"));
  EXPECT_THAT(Texts(), IsEmpty());
}

TEST_F(ListWindowTest, DeleteAnsweredNoChangesNothing) {
  Open(Site("c") + Site("a") + Site("b"));
  const std::string before = ReadSettings();
  Select("b");
  answering.answer = "No";
  Action("mnuDelete").trigger();
  EXPECT_THAT(Texts(), ElementsAre(kConfirmation));
  EXPECT_EQ(ReadSettings(), before);
  EXPECT_THAT(Rows(), ElementsAre("a", "b", "c"));
  EXPECT_TRUE(settings::FindSite("b", false, false));
}

TEST_F(ListWindowTest, DeleteAnsweredYesRemovesTheRecordFromFileAndList) {
  // The record of "a" holds an input record, which must stay as it is.
  Open(Site("c") + "<site url=\"a\" host=\"a\"><inbox id=\"u\" value=\"me\"/></site>" + Site("b"));
  const std::string before = ReadSettings();
  Select("b");
  Action("mnuDelete").trigger();
  EXPECT_THAT(Texts(), ElementsAre(kConfirmation));
  std::string expected = before;
  expected.erase(expected.find(Site("b")), Site("b").size());
  EXPECT_EQ(ReadSettings(), expected);
  EXPECT_THAT(Rows(), ElementsAre("a", "c"));
}

// Two records of one address: the first in the file goes, with one row.
TEST_F(ListWindowTest, DeleteOfAnAddressSavedTwiceRemovesTheFirstRecord) {
  // Select picks the first "a" row; the record with n="1" must go and the one with n="2" must
  // stay.
  Open(Site("a", " n=\"1\"") + Site("b") + Site("a", " n=\"2\""));
  EXPECT_THAT(Rows(), ElementsAre("a", "a", "b"));
  Select("a");
  Action("mnuDelete").trigger();
  EXPECT_EQ(ReadSettings(), SettingsText(Site("b") + Site("a", " n=\"2\"")));
  EXPECT_THAT(Rows(), ElementsAre("a", "b"));
}

// Another program removes the record, before the question or while it is
// read: nothing is deleted, and the user is told so.
TEST_F(ListWindowTest, DeleteOfARecordAnotherProgramRemovedFindsNothing) {
  // Before the question, the record is already gone and no confirmation is shown. During it, the
  // confirmation comes first. Either way the file must end exactly as the other program wrote it,
  // and the list is not refreshed from it.
  for (bool duringQuestion : {false, true}) {
    SCOPED_TRACE(duringQuestion);
    Open(Site("a") + Site("b"));
    const auto removeB = [this] { WriteSettings(SettingsText(Site("a", " other=\"1\""))); };
    if (!duringQuestion) removeB();
    // Cleared in the first pass so the answering dialog does not carry the rewrite over.
    answering.meanwhile = duringQuestion ? std::function<void()>(removeB) : nullptr;
    answering.ClearShown();
    Select("b");
    Action("mnuDelete").trigger();
    std::vector<std::string> expected = {kNothingToDelete};
    if (duringQuestion) expected.insert(expected.begin(), kConfirmation);
    EXPECT_THAT(Texts(), ElementsAreArray(expected));
    EXPECT_EQ(ReadSettings(), SettingsText(Site("a", " other=\"1\"")));
    EXPECT_THAT(Rows(), ElementsAre("a", "b"));
    settings::SettingsShutdown();
  }
}

// A change another program saves while the question is open survives the delete.
TEST_F(ListWindowTest, DeleteKeepsWhatAnotherProgramSavedMeanwhile) {
  Open(Site("a") + Site("b"));
  // The record "d" appears in the file while the question is open; it must survive, while b's
  // record still goes.
  answering.meanwhile = [this] { WriteSettings(SettingsText(Site("a") + Site("b") + Site("d"))); };
  Select("b");
  Action("mnuDelete").trigger();
  EXPECT_EQ(ReadSettings(), SettingsText(Site("a") + Site("d")));
  // The list keeps only "a": rows are removed, never added, by a delete.
  EXPECT_THAT(Rows(), ElementsAre("a"));
}

// The file cannot be written: memory goes back to what the file holds, the
// row stays, and the error is shown.
TEST_F(ListWindowTest, DeleteWhoseSaveFailsKeepsRecordAndRow) {
  Open(Site("a") + Site("b"));
  const std::string before = ReadSettings();
  const std::filesystem::path folder = std::filesystem::path(env.SettingsFile()).parent_path();
  // With write permission taken off the folder, the save after "Yes" fails.
  std::filesystem::permissions(
      folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  Select("b");
  Action("mnuDelete").trigger();
  // Rights come back before any ASSERT can end the test, so the folder does not stay locked.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);

  // Two boxes: the confirmation, then the error.
  ASSERT_EQ(answering.Shown().size(), 2u);
  EXPECT_EQ(answering.Shown()[1].caption, "Error");
  EXPECT_EQ(answering.Shown()[1].icon, ui::Icon::Warning);
  EXPECT_EQ(ReadSettings(), before);
  EXPECT_TRUE(settings::FindSite("b", false, false));
  EXPECT_THAT(Rows(), ElementsAre("a", "b"));
}

// Addresses come from a file anyone may have edited: only web addresses
// reach the browser.
TEST_F(ListWindowTest, OpenHandsOnlyWebAddressesToTheBrowser) {
  // Paths, other schemes, text without a scheme, addresses with no host, and text that reads like
  // a command-line option must each be refused with one box that quotes the address.
  const char* refused[] = {"/etc/passwd",
                           "javascript:alert(1)",
                           "file:///etc/passwd",
                           "ftp://example.com/",
                           "mailto:me@example.com",
                           "example.com",
                           "http://",
                           "https:///path",
                           "-e /bin/sh"};
  const char* accepted[] = {"https://example.com/login?next=%2F", "HTTP://Example.com/"};
  // A record without url gives the "blank" row checked below.
  std::string sites = "<site host=\"no url\"/>";
  for (const char* url : refused) sites += Site(url);
  for (const char* url : accepted) sites += Site(url);
  Open(sites);

  for (const char* url : refused) {
    SCOPED_TRACE(url);
    answering.ClearShown();
    Select(url);
    Action("mnuOpen").trigger();
    ASSERT_EQ(answering.Shown().size(), 1u);
    EXPECT_THAT(answering.Shown()[0].text, HasSubstr(std::string("\"") + url + "\""));
  }
  answering.ClearShown();
  // The row without an address is refused too, and no refused address reaches the browser
  // callback.
  Select("blank");
  Action("mnuOpen").trigger();
  EXPECT_EQ(answering.Shown().size(), 1u);
  EXPECT_THAT(opened, IsEmpty());

  answering.ClearShown();
  for (const char* url : accepted) {
    Select(url);
    Action("mnuOpen").trigger();
  }
  EXPECT_THAT(opened, ElementsAre("https://example.com/login?next=%2F", "http://example.com/"));
  EXPECT_THAT(Texts(), IsEmpty());
}

TEST_F(ListWindowTest, OpenThatStartsNoBrowserSaysSo) {
  Open(Site("https://example.com/"));
  // The browser callback still gets the address, and then the window reports that no browser
  // started.
  browserStarts = false;
  Select("https://example.com/");
  Action("mnuOpen").trigger();
  EXPECT_THAT(opened, ElementsAre("https://example.com/"));
  ASSERT_EQ(answering.Shown().size(), 1u);
  EXPECT_THAT(answering.Shown()[0].text,
              AllOf(HasSubstr("\"https://example.com/\""), HasSubstr("no web browser")));
}

// Sends a key to the list as the keyboard would, and lets queued commands run.
void PressKey(QWidget& list, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // Press and release are delivered at once through sendEvent; no event loop turns.
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(&list, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(&list, &release);
}

TEST_F(ListWindowTest, TheListWorksFromTheKeyboard) {
  Open(Site("a") + Site("b"));
  window->show();
  Select("b");
  // Return and keypad Enter both open the editor on the selected row.
  PressKey(List(), Qt::Key_Return);
  PressKey(List(), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_THAT(edited, ElementsAre("b", "b"));

  QMenu& menu = *window->findChild<QMenu*>("pmuMain");
  // The menu key and Shift+F10 must each open the menu with Delete enabled, since "b" is selected.
  const struct {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
  } menuKeys[] = {{"menu key", Qt::Key_Menu, Qt::NoModifier},
                  {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier}};
  for (const auto& c : menuKeys) {
    PressKey(List(), c.key, c.modifiers);
    EXPECT_TRUE(menu.isVisible()) << c.name;
    EXPECT_TRUE(Action("mnuDelete").isEnabled()) << c.name;
    // Opened under the selected row.
    EXPECT_GE(
        menu.pos().y(),
        List().viewport()->mapToGlobal(List().visualRect(window->Model().index(1)).topLeft()).y())
        << c.name;
    // Hidden, so the next key press starts from a closed menu.
    menu.hide();
  }
  PressKey(List(), Qt::Key_F10);  // without Shift: no menu
  EXPECT_FALSE(menu.isVisible());

  // The Delete key asks first and, with the default "Yes", removes "b".
  PressKey(List(), Qt::Key_Delete);
  EXPECT_THAT(Texts(), ElementsAre(kConfirmation));
  EXPECT_THAT(Rows(), ElementsAre("a"));
}

// An empty list says how addresses get there, and only then.
TEST_F(ListWindowTest, AnEmptyListSaysHowAddressesGetThere) {
  // The hint stays hidden while rows exist and shows once the last row is deleted. A window opened
  // on an empty file shows it from the start.
  Open(Site("a"));
  window->show();
  QWidget& hint = *window->findChild<QWidget*>("lblEmpty");
  EXPECT_FALSE(hint.isVisible());
  Select("a");
  Action("mnuDelete").trigger();
  ASSERT_THAT(Rows(), IsEmpty());
  EXPECT_TRUE(hint.isVisible());
  EXPECT_THAT(qobject_cast<QLabel*>(&hint)->text().toStdString(), HasSubstr("Save"));
  settings::SettingsShutdown();
  Open("");
  window->show();
  EXPECT_TRUE(window->findChild<QWidget*>("lblEmpty")->isVisible());
}

// The item under the resting mouse becomes the selected one, and the item
// under the mouse is drawn underlined until the mouse leaves.
TEST_F(ListWindowTest, HotTrackingUnderlinesAndThenSelectsTheItemUnderTheMouse) {
  // The entered signal, emitted by hand, stands for the mouse arriving over row "b".
  Open(Site("a") + Site("b"));
  // The delegate must be a HotTrackDelegate, or the hover checks below cannot run.
  auto* delegate = qobject_cast<HotTrackDelegate*>(List().itemDelegate());
  ASSERT_NE(delegate, nullptr);
  const QModelIndex b = window->Model().index(1);
  // Underlining is read from the style option the delegate builds for each row.
  const auto underlined = [&](const QModelIndex& index) {
    QStyleOptionViewItem option;
    delegate->initStyleOption(&option, index);
    return option.font.underline();
  };

  emit List().entered(b);
  EXPECT_TRUE(underlined(b));
  EXPECT_FALSE(underlined(window->Model().index(0)));
  // Selection does not follow at once, only after the hover time.
  EXPECT_FALSE(List().selectionModel()->isSelected(b));
  // Events are processed until "b" is selected, waiting at most the hover time plus two seconds,
  // since the selection comes from a timer.
  QDeadlineTimer deadline(HotTrackDelegate::HoverTime() + 2000);
  while (!List().selectionModel()->isSelected(b) && !deadline.hasExpired())
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(List().selectionModel()->isSelected(b));

  // A Leave event on the viewport must clear the underline.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(List().viewport(), &leave);
  EXPECT_FALSE(underlined(b));
}

}  // namespace
}  // namespace korvane::app
