// korvane-native-host run as the browser runs it, with this test in the
// extension's place: the host's page calls are answered by the same page
// library in a real page (the Qt page layer's own transport), and its
// dialogs by the scripted ones of the environment.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QWebEnginePage>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EventLoopWaits.h"
#include "FixtureServer.h"
#include "PageDriver.h"
#include "bar/commands/BarCommands.h"
#include "native_host/ExtensionPage.h"
#include "native_host/MessageFraming.h"
#include "native_host/Messages.h"
#include "native_host/NativeHost.h"
#include "platform/html/WebEnginePageTransport.h"
#include "support/ChildProcess.h"
#include "support/SettingsFixture.h"

namespace korvane::native_host {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

QString Type(const QJsonObject& message) {
  return message.value(QLatin1String("type")).toString();
}

// The extension as the host sees it: a page call goes to the page library
// in `page`, and its reply comes back; everything else the host says is
// kept in `said`. `tamper` may step in before a call (numbered from 1)
// reaches the page: it sends messages of its own, and the page answers the
// call or does not.
class ExtensionPlayer {
 public:
  struct Instead {
    std::vector<std::string> send;
    bool pageAnswers = false;
  };
  using Tamper = std::function<std::optional<Instead>(int call)>;

  ExtensionPlayer(QWebEnginePage* page, std::vector<std::string> variables) : transport_(page) {
    ::signal(SIGPIPE, SIG_IGN);
    const test::PipedChild host = test::StartWithPipes(KORVANE_NATIVE_HOST, variables);
    EXPECT_NE(host.pid, -1);
    pid_ = host.pid;
    input_ = host.input;
    output_ = host.output;
    notifier_ = std::make_unique<QSocketNotifier>(output_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated,
                     [this](QSocketDescriptor, QSocketNotifier::Type) { ReadAvailable(); });
  }

  ~ExtensionPlayer() {
    CloseInput();
    Ended();
    ::close(output_);
  }

  void Send(const QJsonObject& message) { Write(MessageText(message)); }
  void Write(const std::string& body) {
    if (input_ >= 0) {
      EXPECT_EQ(WriteMessage(input_, body), "");
    }
  }
  void CloseInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }

  void Command(const char* name, const QUrl& tab) {
    Send({{"type", "command"},
          {"name", name},
          {"tab", QJsonObject{{"id", 7}, {"url", tab.toString(QUrl::FullyEncoded)}}}});
  }
  // Waits for the next {"type":"done"}, or for the host's end.
  std::optional<QJsonObject> Done() {
    test::WaitFor([this] { return DoneCount() > doneSeen_ || ended_; });
    std::size_t seen = 0;
    for (const QJsonObject& message : said)
      if (Type(message) == QLatin1String("done") && seen++ == doneSeen_) {
        ++doneSeen_;
        return message;
      }
    return std::nullopt;
  }
  std::vector<QString> Texts(const char* type, const char* field) const {
    std::vector<QString> texts;
    for (const QJsonObject& message : said)
      if (Type(message) == QLatin1String(type)) texts.push_back(message.value(field).toString());
    return texts;
  }
  // The host's exit code once it ended, or -1 when it did not within 10 s.
  int Ended() {
    test::WaitFor([this] { return ended_; }, 10000);
    if (exitCode_ >= 0 || pid_ < 0) return exitCode_;
    for (int tries = 0; tries < 1000 && exitCode_ < 0; ++tries) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_)
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      else
        test::Settle(10);
    }
    if (exitCode_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    return exitCode_;
  }

  std::vector<QJsonObject> said;
  Tamper tamper;
  bool refuseInstall = false;  // as the browser refuses a page to the extension
  int calls = 0;
  int binds = 0;  // binds the page's library answered: each reads every input

 private:
  std::size_t DoneCount() const { return Texts("done", "type").size(); }

  void ReadAvailable() {
    char buffer[65536];
    const ssize_t got = ::read(output_, buffer, sizeof buffer);
    if (got <= 0) {
      ended_ = true;
      notifier_->setEnabled(false);
      return;
    }
    reader_.Append(std::string_view(buffer, static_cast<std::size_t>(got)));
    for (ReadResult next = reader_.Next(); next.status == ReadStatus::Message;
         next = reader_.Next())
      Answer(ParseMessage(next.body).object);
  }

  void Answer(const QJsonObject& message) {
    const qint64 id = message.value(QLatin1String("id")).toInteger();
    if (Type(message) == QLatin1String("install")) {
      if (refuseInstall) return Reply(id, std::nullopt);
      transport_.StartInstall([this, id](const QVariant&) { Reply(id, QStringLiteral("true")); });
    } else if (Type(message) == QLatin1String("call")) {
      ++calls;
      const QString args = message.value(QLatin1String("args")).toString();
      const bool bind = QJsonDocument::fromJson(args.toUtf8())["op"] == QLatin1String("bind");
      if (tamper)
        if (const std::optional<Instead> instead = tamper(calls)) {
          for (const std::string& body : instead->send) Write(body);
          if (!instead->pageAnswers) return;
        }
      transport_.StartCall(args, [this, id, bind](std::optional<QString> reply) {
        if (bind && reply) ++binds;
        Reply(id, reply);
      });
    } else {
      said.push_back(message);
    }
  }

  void Reply(qint64 id, const std::optional<QString>& reply) {
    Send({{"type", "reply"}, {"id", id}, {"reply", reply ? QJsonValue(*reply) : QJsonValue()}});
  }

  html::WebEnginePageTransport transport_;
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int exitCode_ = -1;
  bool ended_ = false;
  std::size_t doneSeen_ = 0;
  MessageReader reader_{kOutgoingLimit};
  std::unique_ptr<QSocketNotifier> notifier_;
};

class NativeHostE2ETest : public test::SettingsFixture {
 protected:
  NativeHostE2ETest() {
    RegisterInstallDir(KORVANE_SOURCE_DIR);
    login_ = FixtureServer::Instance().Url(QStringLiteral("login.html"));
    const std::string url = login_.toString(QUrl::FullyEncoded).toStdString();
    saved_ = "<korvane><sites><site url=\"" + url + "\" host=\"" + url +
             "\"><inbox id=\"user\" name=\"user\" value=\"alice\" type=\"TEXT\"/>"
             "<inbox id=\"pass\" name=\"pass\" value=\"s3cret\" type=\"PASSWORD\"/>"
             "</site></sites><options/></korvane>";
    WriteSettings(saved_);
    driver_.Load(login_);
  }

  // The host with the scripted dialogs' answers; its boxes and its log
  // lines go to files of the test.
  std::unique_ptr<ExtensionPlayer> StartHost(const std::string& answers = "") {
    return std::make_unique<ExtensionPlayer>(
        driver_.Page(),
        std::vector<std::string>{"KORVANE_UI_ANSWERS=" + answers, "KORVANE_UI_LOG=" + BoxLog(),
                                 "KORVANE_NATIVE_HOST_LOG=" + HostLog()});
  }
  std::string BoxLog() const { return env.Root() + "/boxes.log"; }
  std::string HostLog() const { return env.Root() + "/host.log"; }
  std::string Read(const std::string& path) const {
    return std::filesystem::exists(path) ? test::ReadTextFile(path) : "";
  }
  std::string Fields() {
    return driver_.Text(QStringLiteral("user.value + '|' + pass.value")).toStdString();
  }

  PageDriver driver_;
  QUrl login_;
  std::string saved_;
};

// Load through the host fills the page from the saved record; a tab that
// shows no site's page is refused, and Help works on any tab.
TEST_F(NativeHostE2ETest, CommandsRunOnTheTabThroughTheExtension) {
  const struct {
    const char* name;
    QUrl tab;
    const char* error;   // the end's error; empty: none
    const char* fields;  // the page's inputs afterwards
  } cases[] = {
      {"LOADURL", QUrl("chrome://newtab/"), kCannotFill, "|"},
      {"LOADURL", QUrl("about:blank"), kCannotFill, "|"},
      {"LOADURL", QUrl("data:text/html,<input id=user>"), kCannotFill, "|"},
      {"loadurl", login_, "", "alice|s3cret"},
  };
  auto host = StartHost();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tab.toString().toStdString());
    const int callsBefore = host->calls;
    const int bindsBefore = host->binds;
    host->Command(c.name, c.tab);
    const std::optional<QJsonObject> done = host->Done();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->value("error").toString().toStdString(), c.error);
    EXPECT_EQ(Fields(), c.fields);
    // A refused tab costs no page call; a fill reads and writes the page
    // in as few round trips as in the Qt page layer: bind, two flushes and
    // the reading of what is shown. The page's inputs are read once.
    if (*c.error != '\0') {
      EXPECT_EQ(host->calls, callsBefore);
    } else {
      EXPECT_LE(host->calls - callsBefore, 4);
      EXPECT_EQ(host->binds - bindsBefore, 1);
    }
  }
  EXPECT_THAT(host->Texts("status", "text"), Contains(QString(bar::kLoadedStatus)));
  EXPECT_THAT(Read(BoxLog()), HasSubstr(kCannotFill));

  host->Command("SHOWHELP", QUrl("chrome://newtab/"));
  ASSERT_TRUE(host->Done());
  EXPECT_THAT(host->Texts("navigate", "url"),
              ElementsAre(QUrl::fromLocalFile(KORVANE_SOURCE_DIR "/HTML/helpeng.html")
                              .toString(QUrl::FullyEncoded)));
  host->CloseInput();
  EXPECT_EQ(host->Ended(), 0);
  EXPECT_EQ(Read(HostLog()), "");
}

// No keeps the record, Yes removes it: the user's answers come from the
// scripted dialogs, in the host's own process.
TEST_F(NativeHostE2ETest, DeleteAsksAndRemovesOnlyOnYes) {
  auto host = StartHost("No,Yes");
  for (int run = 0; run < 3; ++run) {
    host->Command("DELETEURL", login_);
    ASSERT_TRUE(host->Done());
    if (run == 0) {
      EXPECT_EQ(ReadSettings(), saved_);
    }
  }
  EXPECT_THAT(ReadSettings(), Not(HasSubstr("alice")));
  const std::string boxes = Read(BoxLog());
  EXPECT_THAT(boxes, HasSubstr(bar::kDeleteQuestion));
  EXPECT_THAT(boxes, HasSubstr(bar::kNothingToDelete));
  EXPECT_THAT(host->Texts("status", "text"), Contains(QString(bar::kDeletedStatus)));
}

// Save opens the options dialog in the host, which the scripted dialogs
// answer there: Cancel leaves the file alone, OK stores what the page shows,
// and Load then puts it back.
TEST_F(NativeHostE2ETest, SaveStoresWhatThePageShowsOnlyWhenTheDialogIsOKd) {
  const std::string empty = "<korvane><sites/><options/></korvane>";
  WriteSettings(empty);
  driver_.Eval(QStringLiteral("user.value = 'bob'; pass.value = 'n3w'"));
  auto host = StartHost("Cancel,OK");
  host->Command("SAVEURL", login_);
  ASSERT_TRUE(host->Done());
  EXPECT_EQ(ReadSettings(), empty);
  host->Command("SAVEURL", login_);
  ASSERT_TRUE(host->Done());
  EXPECT_THAT(ReadSettings(), AllOf(HasSubstr("value=\"bob\""), HasSubstr("value=\"n3w\"")));
  EXPECT_THAT(Read(BoxLog()), AllOf(HasSubstr("window\tIE Korvane options\t\tCancel\n"),
                                    HasSubstr("window\tIE Korvane options\t\tOK\n")));
  EXPECT_THAT(host->Texts("status", "text"), Contains(QString(bar::kSavedStatus)));

  driver_.Eval(QStringLiteral("user.value = ''; pass.value = ''"));
  host->Command("LOADURL", login_);
  ASSERT_TRUE(host->Done());
  EXPECT_EQ(Fields(), "bob|n3w");
}

// The host and another program of the settings store save at once (the
// worker saves as the editor does: age check, change, save, under the
// settings lock): every site of both ends up in the file.
TEST_F(NativeHostE2ETest, TheHostAndAnotherProgramSavingAtOnceLoseNothing) {
  constexpr int kSaves = 15;
  constexpr int kWorkerSites = 100;
  std::string answers;
  for (int save = 0; save < kSaves; ++save) answers += "OK,";
  auto host = StartHost(answers);
  test::ChildProcess worker({KORVANE_SETTINGS_WORKER, "add-sites", "https://editor.example/",
                             std::to_string(kWorkerSites)},
                            env.Root() + "/worker.log");
  std::vector<std::string> saved;
  for (int save = 0; save < kSaves; ++save) {
    QUrl tab = login_;
    tab.setQuery(QStringLiteral("n=%1").arg(save));
    driver_.Load(tab);
    driver_.Eval(QStringLiteral("user.value = 'bob'"));
    host->Command("SAVEURL", tab);
    ASSERT_TRUE(host->Done());
    saved.push_back(tab.toString(QUrl::FullyEncoded).toStdString());
  }
  ASSERT_EQ(worker.Wait(), 0) << worker.Output();
  const std::string file = ReadSettings();
  std::vector<std::string> lost;
  for (const std::string& url : saved)
    if (file.find("url=\"" + url + "\"") == std::string::npos) lost.push_back(url);
  for (int site = 0; site < kWorkerSites; ++site) {
    const std::string url = "https://editor.example/" + std::to_string(site);
    if (file.find("url=\"" + url + "\"") == std::string::npos) lost.push_back(url);
  }
  EXPECT_THAT(lost, IsEmpty()) << Read(BoxLog());
  EXPECT_EQ(Read(HostLog()), "");
}

// A reply that breaks the protocol ends the host at once with one log line
// (which never holds what was sent); one the page made up ends the command
// with an error, and the host goes on. Either way the page is left as it was
// and the settings file is untouched.
TEST_F(NativeHostE2ETest, AMalformedReplyEndsTheCommandCleanly) {
  const struct {
    const char* what;
    std::string instead;  // sent in place of the page's first reply
    int exitCode;         // -1: the host goes on
    const char* logged;
  } cases[] = {
      {"not JSON", "{\"type\":\"reply\",\"id\":1,\"reply\":\"hunter2\"", 1, "is not JSON"},
      {"a reply of the wrong kind", R"({"type":"reply","id":1,"reply":["hunter2"]})", 1,
       "\"reply\""},
      {"a field too many", R"({"type":"reply","id":1,"reply":"x","hunter2":1})", 1,
       "fields that are not expected"},
      {"a page's reply that is no answer", R"({"type":"reply","id":1,"reply":"hunter2"})", -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(HostLog());
    auto host = StartHost();
    host->tamper = [&](int call) -> std::optional<ExtensionPlayer::Instead> {
      if (call == 1) return ExtensionPlayer::Instead{{c.instead}};
      return std::nullopt;
    };
    host->Command("LOADURL", login_);
    const std::optional<QJsonObject> done = host->Done();
    if (c.exitCode < 0) {
      ASSERT_TRUE(done);
      EXPECT_FALSE(done->value("error").toString().isEmpty());
      host->Send({{"type", "hello"}});
      test::WaitFor([&] { return !host->Texts("hello", "version").empty(); });
      EXPECT_EQ(host->Texts("hello", "version").size(), 1u);
      host->CloseInput();
      EXPECT_EQ(host->Ended(), 0);
    } else {
      EXPECT_FALSE(done);
      EXPECT_EQ(host->Ended(), c.exitCode);
      EXPECT_THAT(Read(HostLog()), HasSubstr(c.logged));
    }
    EXPECT_THAT(Read(HostLog()), Not(HasSubstr("hunter2")));
    EXPECT_EQ(Fields(), "|");
    EXPECT_EQ(ReadSettings(), saved_);
  }
}

// What the extension tells of the tab while a command runs decides over
// what the page says: a document that has no library yet gets it first; a
// document the browser keeps the extension off, or a tab that moved or
// closed, ends the command with the reason, and the host serves the next
// one. A site's script cannot run in the tab.
TEST_F(NativeHostE2ETest, TheTabAsTheExtensionTellsOfIt) {
  const std::string other =
      FixtureServer::Instance().Url(QStringLiteral("register.html")).toString().toStdString();
  const struct {
    const char* what;
    std::vector<std::string> beforeFirstCall;
    bool pageAnswers;
    bool refuseInstall;
    const char* script;  // the site's completion script
    const char* error;
    const char* fields;
  } cases[] = {
      {"no library yet",
       {R"({"type":"reply","id":1,"reply":null})"},
       false,
       false,
       "",
       "",
       "alice|s3cret"},
      {"no library, and the browser keeps the extension off the page",
       {R"({"type":"reply","id":1,"reply":null})"},
       false,
       true,
       "",
       kNoAccess,
       "|"},
      {"the tab moved",
       {R"({"type":"tab","url":")" + other + "\"}"},
       true,
       false,
       "",
       "The page is still changing; try again once it has loaded.",
       "|"},
      {"the tab closed",
       {R"({"type":"gone"})"},
       true,
       false,
       "",
       "The page is no longer available.",
       "|"},
      {"a site's script",
       {},
       true,
       false,
       "document.title = 'scripted'",
       kNoScriptsInTab,
       "alice|s3cret"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string settings = saved_;
    if (*c.script != '\0')
      settings.replace(settings.find("\"><inbox"), 2,
                       std::string("\" oncomplete=\"") + c.script + "\">");
    WriteSettings(settings);
    driver_.Load(login_);
    auto host = StartHost();
    host->refuseInstall = c.refuseInstall;
    host->tamper = [&](int call) -> std::optional<ExtensionPlayer::Instead> {
      if (call == 1) return ExtensionPlayer::Instead{c.beforeFirstCall, c.pageAnswers};
      return std::nullopt;
    };
    host->Command("LOADURL", login_);
    const std::optional<QJsonObject> done = host->Done();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->value("error").toString().toStdString(), c.error);
    EXPECT_EQ(Fields(), c.fields);
    EXPECT_EQ(driver_.Text(QStringLiteral("document.title")), QStringLiteral("Sign in"));
    host->Send({{"type", "hello"}});
    test::WaitFor([&] { return !host->Texts("hello", "version").empty(); });
    host->CloseInput();
    EXPECT_EQ(host->Ended(), 0);
    EXPECT_EQ(Read(HostLog()), "");
  }
}

// The fill the extension asks for when a tab has loaded is the bar's own
// automatic fill: with the "Autoload" option on it fills the saved page,
// not a site that says no nor a tab that shows no site's page; whatever
// goes wrong, it shows no box, no status line and ends without an error.
// Its end says whether the option is on; with it off the page is never
// asked anything.
TEST_F(NativeHostE2ETest, AutoloadFillsSilentlyAndSaysWhetherTheOptionIsOn) {
  const auto with = [this](const std::string& from, const std::string& to) {
    std::string settings = saved_;
    return settings.replace(settings.find(from), from.size(), to);
  };
  const struct {
    const char* what;
    std::string settings;
    QUrl tab;
    std::vector<std::string> beforeFirstCall;
    bool on;
    const char* fields;
    bool asksThePage;
  } cases[] = {
      {"the option on", saved_, login_, {}, true, "alice|s3cret", true},
      {"the option off",
       with("<options/>", "<options Autoload=\"0\"/>"),
       login_,
       {},
       false,
       "|",
       false},
      {"a site that says no",
       with("\"><inbox", "\" noauto=\"1\"><inbox"),
       login_,
       {},
       true,
       "|",
       true},
      {"no site's page", saved_, QUrl("about:blank"), {}, true, "|", false},
      {"a site's script",
       with("\"><inbox", "\" oncomplete=\"document.title = 'x'\"><inbox"),
       login_,
       {},
       true,
       "alice|s3cret",
       true},
      {"the tab closed", saved_, login_, {R"({"type":"gone"})"}, true, "|", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSettings(c.settings);
    driver_.Load(login_);
    auto host = StartHost();
    host->tamper = [&](int call) -> std::optional<ExtensionPlayer::Instead> {
      if (call == 1 && !c.beforeFirstCall.empty())
        return ExtensionPlayer::Instead{c.beforeFirstCall, true};
      return std::nullopt;
    };
    host->Command(bar::kAutomaticFillName, c.tab);
    const std::optional<QJsonObject> done = host->Done();
    ASSERT_TRUE(done);
    EXPECT_EQ(*done, (QJsonObject{{"type", "done"}, {"autoload", c.on}}));
    EXPECT_EQ(Fields(), c.fields);
    EXPECT_EQ(host->calls > 0, c.asksThePage);
    EXPECT_THAT(host->Texts("status", "text"), IsEmpty());
    host->CloseInput();
    EXPECT_EQ(host->Ended(), 0);
    EXPECT_EQ(Read(BoxLog()), "");
    EXPECT_EQ(Read(HostLog()), "");
  }
}

// The extension starts a host ahead while its popup is open: a change of
// the settings file while that host waited counts for its command, as for
// a host started with it. Here the "Autoload" option was turned on.
TEST_F(NativeHostE2ETest, AHostThatWaitedForItsCommandReadsTheSettingsAgain) {
  std::string off = saved_;
  off.replace(off.find("<options/>"), 10, "<options Autoload=\"0\"/>");
  WriteSettings(off);
  auto host = StartHost();
  host->Send({{"type", "hello"}});
  test::WaitFor([&] { return !host->Texts("hello", "version").empty(); });
  WriteSettings(saved_);
  host->Command(bar::kAutomaticFillName, login_);
  const std::optional<QJsonObject> done = host->Done();
  ASSERT_TRUE(done);
  EXPECT_EQ(*done, (QJsonObject{{"type", "done"}, {"autoload", true}}));
  EXPECT_EQ(Fields(), "alice|s3cret");
}

// The browser closes the port (the tab's window went, the extension was
// stopped) while the host waits for the page: the host ends with 0, shows
// no box, and the settings file is as it was.
TEST_F(NativeHostE2ETest, TheEndOfInputDuringACommandEndsTheHostCleanly) {
  auto host = StartHost();
  host->tamper = [&](int) -> std::optional<ExtensionPlayer::Instead> {
    host->CloseInput();
    return ExtensionPlayer::Instead{};
  };
  host->Command("LOADURL", login_);
  EXPECT_EQ(host->Ended(), 0);
  EXPECT_FALSE(host->Done());
  EXPECT_EQ(Read(BoxLog()), "");
  EXPECT_EQ(Read(HostLog()), "");
  EXPECT_EQ(ReadSettings(), saved_);
}

}  // namespace
}  // namespace korvane::native_host
