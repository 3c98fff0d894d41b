// The options dialog on real pages: capture with OK, fill back, and the
// Test button's script in the page.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QWebEnginePage>

#include "FixtureServer.h"
#include "PageDriver.h"
#include "formfill/PageFill.h"
#include "options_dialog/TfrmOptions.h"
#include "platform/html/WebEnginePage.h"
#include "platform/script/QtScriptControlFactory.h"
#include "settings/SettingsFile.h"
#include "settings/SiteLookup.h"
#include "support/SettingsFixture.h"

namespace korvane::options_dialog {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class OptionsDialogE2ETest : public test::SettingsFixture {
 protected:
  OptionsDialogE2ETest() {
    script::InstallScriptFactory(&scripts_);
    settings::SettingsStartup();
  }
  ~OptionsDialogE2ETest() override {
    dialog_.reset();
    browser_.reset();
    settings::SettingsShutdown();
    script::InstallScriptFactory(nullptr);
  }

  std::string Open(const char* file) {
    browser_.reset();
    const QUrl url = FixtureServer::Instance().Url(file);
    driver_.Load(url);
    browser_ = std::make_unique<html::WebEngineBrowser>(driver_.Page());
    return url.toString().toStdString();
  }
  TfrmOptions& Dialog(std::uint8_t mode) {
    dialog_ = std::make_unique<TfrmOptions>();
    dialog_->SetDocument(browser_->CurrentDocument());
    dialog_->SetMode(mode);
    dialog_->FormShow();
    return *dialog_;
  }
  // "+" before ticked rows, then id|type|saved value|form.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int i = 0; i < dialog_->lvInputs->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = dialog_->lvInputs->topLevelItem(i);
      rows.push_back(((item->checkState(0) == Qt::Checked ? "+" : "") + item->text(0) + "|" +
                      item->text(2) + "|" + item->text(3) + "|" + item->text(5))
                         .toStdString());
    }
    return rows;
  }
  std::string Type(const char* id, const char* text) {
    return driver_.Text(QStringLiteral("document.getElementById('%1').value = '%2'").arg(id, text))
        .toStdString();
  }

  script::QtScriptControlFactory scripts_;
  PageDriver driver_;
  std::unique_ptr<html::WebEngineBrowser> browser_;
  std::unique_ptr<TfrmOptions> dialog_;
};

TEST_F(OptionsDialogE2ETest, CapturedInputsComeBackWithTheFill) {
  Open("login.html");
  Type("user", "alice");
  Type("pass", "s3cret");
  Dialog(kModeSaveUrl);
  EXPECT_THAT(Rows(), ElementsAre("+user|text|alice|login.asp", "+pass|password|s3cret|login.asp",
                                  "go|submit|  Log in  |login.asp", "help|button| Help\t|login.asp",
                                  "map|image||login.asp", "+q|text||", "status|hidden||"));
  ASSERT_EQ(dialog_->cbxLinks->count(), 4);  // go, help, map
  dialog_->cbxLinks->setCurrentIndex(2);
  ASSERT_TRUE(dialog_->btnOkClick());
  EXPECT_THAT(ReadSettings(),
              HasSubstr("<autolink id=\"help\" name=\"help\" text=\"Help\" type=\"button\""));

  Open("login.html");
  formfill::FillPage(browser_->CurrentDocument(), false);
  browser_->Flush();
  EXPECT_EQ(driver_
                .Text("['user', 'pass', 'status'].map(id => "
                      "document.getElementById(id).value).join('|')")
                .toStdString(),
            "alice|s3cret|help clicked");
}

// Today's input types are listed as text and proposed for saving; other
// types stay as the page reports them.
TEST_F(OptionsDialogE2ETest, ModernInputTypesAreProposedAsText) {
  Open("modern-form.html");
  Dialog(kModeSaveUrl);
  EXPECT_THAT(Rows(), ElementsAre("+mail|text||register.php", "+phone|text||register.php",
                                  "+ext|text||register.php", "+holder|text||register.php",
                                  "+ccn|text||register.php", "+exp|text||register.php",
                                  "+q|text||register.php", "+site|text||register.php",
                                  "+zip|text||register.php", "born|date||register.php"));
}

TEST_F(OptionsDialogE2ETest, TestButtonRunsInThePageAndANavigationRefusesOk) {
  const std::string url = Open("login.html");
  Dialog(kModeSaveUrl);
  dialog_->memOnCompleteScript->setPlainText("document.getElementById('user').value = 'tested';");
  dialog_->Button1Click();
  EXPECT_EQ(driver_.Text("document.getElementById('user').value").toStdString(), "tested");

  const int loads = driver_.Loads();
  dialog_->memOnCompleteScript->setPlainText("location.href = 'register.html';");
  dialog_->Button1Click();
  ASSERT_TRUE(driver_.WaitForLoad(loads));
  EXPECT_FALSE(dialog_->btnOkClick());
  ASSERT_FALSE(dialogs.Shown().empty());
  EXPECT_THAT(dialogs.Shown().back().text, HasSubstr("site URL was changed"));
  dialog_->reject();
  EXPECT_FALSE(settings::FindSite(url, false, false));
}

TEST_F(OptionsDialogE2ETest, CookiesOfThePageAreListed) {
  Open("login.html");
  driver_.Eval("document.cookie = 'lang=en'; document.cookie = 'theme=dark%20blue'; 1");
  Dialog(kModeCookieInfo);
  std::vector<std::string> rows;
  for (int i = 0; i < dialog_->lvCookie->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = dialog_->lvCookie->topLevelItem(i);
    rows.push_back((item->text(0) + "=" + item->text(1)).toStdString());
  }
  EXPECT_THAT(rows, ElementsAre("lang=en", "theme=dark blue"));
  // The profile outlives the test: later tests of this origin see no cookie.
  driver_.Eval("document.cookie = 'lang=; max-age=0'; document.cookie = 'theme=; max-age=0'; 1");
}

}  // namespace
}  // namespace korvane::options_dialog
