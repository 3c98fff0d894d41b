/*
 * Tests the registry layer, which keeps each hive as a text file in the export format under a root
 * folder taken from the environment. The fixture points KORVANE_REGISTRY_ROOT at a fresh temporary
 * path for each test, and restores that variable and the change wait afterwards. Its helpers open
 * or create keys, read strings and subkey lists, and read or write hive files directly. The tests
 * cover value round trips, the written layout, lenient reading of hand-made and UTF-16 files,
 * case-insensitive names, access rules, read-only hives and folders, deletion, shared handles,
 * file modes, the lock file and name limits.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/registry/Registry.h"

namespace korvane::registry {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Each test gets its own registry root; the folder itself is not created yet,
// so the first write must make it.
class RegistryTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a writable string.
  // Only the parent is created, so root_ under it starts out missing.
  void SetUp() override {
    // A value set outside the test is remembered, so TearDown can put it back instead of unsetting
    // it.
    if (const char* old = std::getenv("KORVANE_REGISTRY_ROOT")) oldRoot_ = old;
    std::string pattern = (fs::temp_directory_path() / "korvane-registry-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    temp_ = pattern;
    root_ = temp_ / "registry";
    setenv("KORVANE_REGISTRY_ROOT", root_.c_str(), 1);
  }
  void TearDown() override {
    // A shortened wait on a held lock must not carry over into later tests, so it is reset to ten
    // seconds here.
    SetChangeWait(std::chrono::seconds(10));
    if (oldRoot_) {
      setenv("KORVANE_REGISTRY_ROOT", oldRoot_->c_str(), 1);
    } else {
      unsetenv("KORVANE_REGISTRY_ROOT");
    }
    // Tests that strip write or search rights from the root would make remove_all fail, so owner
    // rights are added back first.
    if (fs::exists(root_)) fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(temp_);
  }

  // A hive's file is named after HiveName with .reg appended, and the lock file adds .lock to that
  // name.
  fs::path HiveFile(Hive hive) const { return root_ / (std::string(HiveName(hive)) + ".reg"); }
  fs::path LockFile(Hive hive) const { return HiveFile(hive).string() + ".lock"; }
  std::string ReadHiveFile(Hive hive) const {
    std::ifstream in(HiveFile(hive), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void WriteHiveFile(Hive hive, const std::string& text) const {
    fs::create_directories(root_);
    // Writes the bytes unchanged in binary mode, so tests can plant a byte order mark, CRLF lines
    // or UTF-16 text.
    std::ofstream(HiveFile(hive), std::ios::binary) << text;
  }
  // These helpers record a bad status as a test failure but still return, handing back an unopened
  // key or an empty result.
  Key Create(const std::string& path, Hive hive = Hive::LocalMachine) const {
    Key key;
    EXPECT_EQ(CreateKey(hive, path, key), Status::Ok) << path;
    return key;
  }
  Key Open(const std::string& path, Access access = Access::Read) const {
    Key key;
    EXPECT_EQ(OpenKey(Hive::LocalMachine, path, access, key), Status::Ok) << path;
    return key;
  }
  std::string String(const Key& key, const std::string& name) const {
    std::string out;
    EXPECT_EQ(key.QueryString(name, out), Status::Ok) << name;
    return out;
  }
  std::vector<std::string> Subkeys(const std::string& path) const {
    std::vector<std::string> names;
    EXPECT_EQ(Open(path).SubkeyNames(names), Status::Ok) << path;
    return names;
  }
  Status OpenStatus(const std::string& path, Access access = Access::Read) const {
    Key key;
    return OpenKey(Hive::LocalMachine, path, access, key);
  }

  std::optional<std::string> oldRoot_;
  fs::path temp_;
  fs::path root_;
};

struct StringCase {
  const char* label;
  std::string name;
  std::string text;
};

void PrintTo(const StringCase& c, std::ostream* out) {
  *out << c.label;
}

class RegistryStringRoundTrip : public RegistryTest,
                                public ::testing::WithParamInterface<StringCase> {};

// Written through one handle, read back through a fresh one from the file;
// nothing else may leak out of the value into the hive.
TEST_P(RegistryStringRoundTrip, ReadsBackWhatWasWritten) {
  const StringCase& c = GetParam();
  // Create writes through one handle and Open reads through another, so the value must survive the
  // trip through the hive file.
  ASSERT_EQ(Create("Software\\Round").SetString(c.name, c.text), Status::Ok);
  EXPECT_EQ(String(Open("Software\\Round"), c.name), c.text);
  // Text that looks like a section header or an escape must stay inside the value: the hive holds
  // only Software, and Round has no subkeys.
  EXPECT_THAT(Subkeys(""), ElementsAre("Software"));
  EXPECT_THAT(Subkeys("Software\\Round"), IsEmpty());
}

// The cases set the default value (empty name) against a value literally named @. They also cover
// quotes, backslashes that look like escapes, and line breaks. The rest are a text that would read
// as a new section if written raw, non-ASCII text, and control characters.
INSTANTIATE_TEST_SUITE_P(
    Registry, RegistryStringRoundTrip,
    ::testing::Values(StringCase{"plain", "Name", "C:\\Program Files\\IE Korvane\\"},
                      StringCase{"empty", "Empty", ""},
                      StringCase{"defaultValue", "", "the default"},
                      StringCase{"atSignName", "@", "not the default"},
                      StringCase{"quotes", "say \"hi\"", "\"quoted\" and \\\"escaped\\\""},
                      StringCase{"lineBreaks", "multi\nline", "one\ntwo\r\nthree\n"},
                      StringCase{"escapeLookalike", "back\\n", "literal \\n and \\r and \\\\"},
                      StringCase{"trailingBackslash", "dir\\", "ends with \\"},
                      StringCase{"sectionInjection", "x",
                                 "a\n[HKEY_LOCAL_MACHINE\\Injected]\n\"evil\"=\"1\"\n@=\"x\""},
                      StringCase{"utf8", "Ключ 名前", "Žluťoučký kůň — 日本語 😀"},
                      StringCase{"controlAndSpaces", "  tab\tname  ", "\t lead and trail \x01 "}),
    [](const auto& param) { return std::string(param.param.label); });

TEST_F(RegistryTest, DwordsRoundTripAndAreWrittenAsEightHexDigits) {
  Key key = Create("Software\\Numbers");
  // These are both ends of the unsigned 32-bit range and the signed maximum; out starts at 1, so a
  // query that writes nothing cannot pass for 0.
  for (std::uint32_t value : {0u, 26u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    ASSERT_EQ(key.SetDword("n", value), Status::Ok);
    std::uint32_t out = 1;
    EXPECT_EQ(Open("Software\\Numbers").QueryDword("n", out), Status::Ok);
    EXPECT_EQ(out, value);
  }
  ASSERT_EQ(key.SetDword("n", 26), Status::Ok);
  // 26 is 0x1a: dword values go to the file as eight lowercase hex digits.
  EXPECT_NE(ReadHiveFile(Hive::LocalMachine).find("\"n\"=dword:0000001a\n"), std::string::npos);
}

TEST_F(RegistryTest, WritesTheExportFormatInTreeOrder) {
  Create("Software\\A\\B").SetString("Path", "C:\\x \"y\"");
  Create("Software\\Z").SetDword("Size", 28);
  Key a = Create("Software\\A");
  a.SetString("", "dflt");
  Create("Software\\A\\C");
  // Keys come out sorted under their parents, with a blank line after each section. The default
  // value is written as @, and backslashes and quotes in strings are escaped. Software gets a
  // section of its own though no test created it directly.
  EXPECT_EQ(ReadHiveFile(Hive::LocalMachine),
            "Windows Registry Editor Version 5.00\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\Software]\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\Software\\A]\n"
            "@=\"dflt\"\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\Software\\A\\B]\n"
            "\"Path\"=\"C:\\\\x \\\"y\\\"\"\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\Software\\A\\C]\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Z]\n"
            "\"Size\"=dword:0000001c\n"
            "\n");
  EXPECT_THAT(Subkeys("Software"), ElementsAre("A", "Z"));
  EXPECT_THAT(Subkeys("Software\\A"), ElementsAre("B", "C"));
}

TEST_F(RegistryTest, ReadsAHandWrittenFileLenientlyAndKeepsWhatItDoesNotHandle) {
  // The file starts with a UTF-8 byte order mark and uses CRLF line ends. It holds a value before
  // any section, a comment, indented and spaced value lines, a continued hex value and malformed
  // lines. It also holds a raw backslash, a section of another hive, and a header missing its
  // closing bracket.
  WriteHiveFile(Hive::LocalMachine,
                "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
                "\r\n"
                "\"orphan\"=\"before any section\"\r\n"
                "; a comment\r\n"
                "[HKEY_LOCAL_MACHINE\\Software\\Olmarine\\IE Korvane]\r\n"
                "\"KorvaneDirectory\"=\"C:\\\\Program Files\\\\IE Korvane\"\r\n"
                "  @=\"default text\"\r\n"
                "\"Size\" = dword:0000001A\r\n"
                "\"Blob\"=hex:01,02,\\\r\n"
                "  03,04\r\n"
                "\"Unclosed\"=\"no end quote\r\n"
                "\"BadNumber\"=dword:xyz\r\n"
                "\"TooLong\"=dword:123456789\r\n"
                "garbage line\r\n"
                "\"Raw\"=\"C:\\Temp\"\r\n"
                "[HKEY_CURRENT_USER\\Elsewhere]\r\n"
                "\"wrong\"=\"hive\"\r\n"
                "[HKEY_LOCAL_MACHINE\\Software\\Broken\r\n"
                "[HKEY_LOCAL_MACHINE\\Software\\Olmarine]\r\n"
                "\"Later\"=dword:1\r\n");
  Key key = Open("Software\\Olmarine\\IE Korvane");
  EXPECT_EQ(String(key, "KorvaneDirectory"), "C:\\Program Files\\IE Korvane");
  EXPECT_EQ(String(key, ""), "default text");
  // A lone backslash that is not a known escape is kept as written.
  EXPECT_EQ(String(key, "Raw"), "C:\\Temp");
  std::uint32_t size = 0;
  EXPECT_EQ(key.QueryDword("Size", size), Status::Ok);
  // dword:0000001A is accepted with uppercase digits and spaces around the equals sign, and reads
  // as 26.
  EXPECT_EQ(size, 26u);
  std::string ignored;
  // An unclosed string, a dword with non-hex digits or more than eight digits, a value before any
  // section, and a value under another hive's section are all dropped.
  for (const char* skipped : {"Unclosed", "BadNumber", "TooLong", "orphan", "wrong"}) {
    EXPECT_EQ(key.QueryString(skipped, ignored), Status::NotFound) << skipped;
  }
  // The hex value is kept but cannot be read as a string.
  EXPECT_EQ(key.QueryString("Blob", ignored), Status::WrongType);
  EXPECT_THAT(Subkeys(""), ElementsAre("Software"));
  EXPECT_THAT(Subkeys("Software"), ElementsAre("Olmarine"));
  // The section of another hive adds no key to this hive.
  EXPECT_EQ(OpenStatus("Elsewhere"), Status::NotFound);

  // Rewriting keeps the value types this layer does not handle, verbatim.
  ASSERT_EQ(Open("Software\\Olmarine", Access::Full).SetString("New", "v"), Status::Ok);
  std::string text = ReadHiveFile(Hive::LocalMachine);
  EXPECT_NE(text.find("\"Blob\"=hex:01,02,\\\n  03,04\n"), std::string::npos) << text;
  // The rewrite keeps the hex value with its continuation and drops unparsable lines; the earlier
  // handle still reads the same data.
  EXPECT_EQ(text.find("garbage"), std::string::npos) << text;
  EXPECT_EQ(String(key, "KorvaneDirectory"), "C:\\Program Files\\IE Korvane");
}

TEST_F(RegistryTest, ReadsAUtf16ExportFromWindows) {
  // The file is written as UTF-16 little endian: each code unit goes out low byte first. The emoji
  // travels as a surrogate pair that must read back as UTF-8.
  std::u16string text =
      u"\uFEFFWindows Registry Editor Version 5.00\r\n\r\n"
      u"[HKEY_LOCAL_MACHINE\\Software\\Wide]\r\n\"Name\"=\"Ω 😀\"\r\n";
  std::string bytes;
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  WriteHiveFile(Hive::LocalMachine, bytes);
  EXPECT_EQ(String(Open("Software\\Wide"), "Name"), "Ω 😀");
}

TEST_F(RegistryTest, KeysAndValueNamesIgnoreCaseAndKeepTheFirstSpelling) {
  Create("Software\\Olmarine").SetString("KorvaneDirectory", "first");
  // A trailing backslash and different case still open the key, and Path reports the spelling
  // stored first.
  Key key = Open("SOFTWARE\\olmarine\\", Access::Full);
  EXPECT_EQ(key.Path(), "Software\\Olmarine");
  EXPECT_EQ(key.SetString("korvanedirectory", "second"), Status::Ok);
  EXPECT_EQ(String(key, "KORVANEDIRECTORY"), "second");
  Create("software\\OLMARINE\\Sub");
  EXPECT_THAT(Subkeys("software"), ElementsAre("Olmarine"));
  std::string text = ReadHiveFile(Hive::LocalMachine);
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Software\\Olmarine\\Sub]"), std::string::npos);
  EXPECT_NE(text.find("\"KorvaneDirectory\"=\"second\""), std::string::npos);
  // Setting a value under different case replaces its data but keeps its first name in the file.
  EXPECT_EQ(text.find("korvanedirectory"), std::string::npos);
}

TEST_F(RegistryTest, OpenNeverCreatesAndMissingThingsAreNotFound) {
  Key key;
  // A failed open leaves the key unopened and, since the root folder does not exist yet, creates
  // neither the folder nor a hive.
  EXPECT_EQ(OpenKey(Hive::LocalMachine, "Software\\Missing", Access::Full, key), Status::NotFound);
  EXPECT_FALSE(key.IsOpen());
  EXPECT_FALSE(fs::exists(root_));

  Create("Software\\Present");
  EXPECT_EQ(OpenStatus("Software\\Present\\Missing"), Status::NotFound);
  // A path that is a prefix of an existing key's name does not match that key.
  EXPECT_EQ(OpenStatus("Software\\Pres"), Status::NotFound);
  std::string text;
  std::uint32_t number = 0;
  Key present = Open("Software\\Present", Access::Full);
  EXPECT_EQ(present.QueryString("nothing", text), Status::NotFound);
  EXPECT_EQ(present.QueryDword("nothing", number), Status::NotFound);
  EXPECT_EQ(present.DeleteValue("nothing"), Status::NotFound);
  // A default-constructed key answers NotFound to reads and writes alike.
  EXPECT_EQ(Key().QueryString("x", text), Status::NotFound);
  EXPECT_EQ(Key().SetString("x", "y"), Status::NotFound);
}

TEST_F(RegistryTest, ReadAccessKeyCannotChangeAnything) {
  Create("Software\\K").SetString("v", "kept");
  Key key = Open("Software\\K", Access::Read);
  // A read handle gets AccessDenied for every change, and the value stays as it was.
  EXPECT_EQ(key.SetString("v", "changed"), Status::AccessDenied);
  EXPECT_EQ(key.SetDword("d", 1), Status::AccessDenied);
  EXPECT_EQ(key.DeleteValue("v"), Status::AccessDenied);
  EXPECT_EQ(String(key, "v"), "kept");
}

TEST_F(RegistryTest, ValuesOfAnotherTypeAreWrongType) {
  Key key = Create("Software\\Types");
  key.SetString("text", "12");
  key.SetDword("number", 12);
  std::string text;
  std::uint32_t number = 0;
  EXPECT_EQ(key.QueryString("number", text), Status::WrongType);
  EXPECT_EQ(key.QueryDword("text", number), Status::WrongType);
  // Setting replaces the type along with the data.
  ASSERT_EQ(key.SetString("number", "now text"), Status::Ok);
  EXPECT_EQ(String(key, "number"), "now text");
}

TEST_F(RegistryTest, ReadOnlyHiveDeniesChangesButStaysReadable) {
  Key early = Create("Software\\Olmarine");
  early.SetString("KorvaneDirectory", "C:\\IE Korvane");
  Create("Software\\Olmarine\\Sub");
  // With the hive file read-only, opening for full access, creating keys, changing values and
  // deleting all answer AccessDenied. A missing key still answers NotFound, and reading goes on.
  fs::permissions(HiveFile(Hive::LocalMachine), fs::perms::owner_read);
  const std::string before = ReadHiveFile(Hive::LocalMachine);

  Key key;
  EXPECT_EQ(OpenKey(Hive::LocalMachine, "Software\\Olmarine", Access::Full, key),
            Status::AccessDenied);
  EXPECT_EQ(OpenStatus("Software\\Missing", Access::Full), Status::NotFound);
  EXPECT_EQ(String(Open("Software\\Olmarine"), "KorvaneDirectory"), "C:\\IE Korvane");
  EXPECT_EQ(CreateKey(Hive::LocalMachine, "Software\\Olmarine", key), Status::AccessDenied);
  EXPECT_EQ(CreateKey(Hive::LocalMachine, "Software\\New", key), Status::AccessDenied);
  EXPECT_EQ(early.SetString("KorvaneDirectory", "x"), Status::AccessDenied);
  EXPECT_EQ(early.SetDword("n", 1), Status::AccessDenied);
  EXPECT_EQ(early.DeleteValue("KorvaneDirectory"), Status::AccessDenied);
  EXPECT_EQ(DeleteKey(Hive::LocalMachine, "Software\\Olmarine\\Sub"), Status::AccessDenied);
  EXPECT_EQ(DeleteTree(Hive::LocalMachine, "Software"), Status::AccessDenied);
  // The file's bytes are unchanged after all the refused changes.
  EXPECT_EQ(ReadHiveFile(Hive::LocalMachine), before);

  // The other hives are files of their own and stay writable.
  Key user = Create("Software\\Olmarine", Hive::CurrentUser);
  EXPECT_EQ(user.SetString("v", "w"), Status::Ok);
}

TEST_F(RegistryTest, ReadOnlyRootFolderDeniesCreatingAHive) {
  fs::create_directories(root_);
  // The root folder has no write right, so the first key in a new hive cannot create its file.
  fs::permissions(root_, fs::perms::owner_read | fs::perms::owner_exec);
  Key key;
  EXPECT_EQ(CreateKey(Hive::ClassesRoot, "CLSID", key), Status::AccessDenied);
  EXPECT_FALSE(fs::exists(HiveFile(Hive::ClassesRoot)));
}

TEST_F(RegistryTest, DeleteKeyRefusesSubkeysAndDeleteTreeTakesThem) {
  Create("Software\\A\\B\\C").SetString("v", "1");
  Create("Software\\A\\D");
  Create("Software\\AB").SetString("v", "sibling");
  Create("Software\\Z");

  // DeleteKey refuses a key that has subkeys; deletion paths ignore case, as opening does.
  EXPECT_EQ(DeleteKey(Hive::LocalMachine, "Software\\A"), Status::AccessDenied);
  EXPECT_THAT(Subkeys("Software\\A"), ElementsAre("B", "D"));
  EXPECT_EQ(DeleteKey(Hive::LocalMachine, "software\\a\\d"), Status::Ok);
  EXPECT_EQ(DeleteKey(Hive::LocalMachine, "Software\\A\\D"), Status::NotFound);
  EXPECT_EQ(DeleteTree(Hive::LocalMachine, "Software\\Missing"), Status::NotFound);
  // Neither call can delete the hive's root, the empty path.
  EXPECT_EQ(DeleteKey(Hive::LocalMachine, ""), Status::AccessDenied);
  EXPECT_EQ(DeleteTree(Hive::LocalMachine, ""), Status::AccessDenied);

  EXPECT_EQ(DeleteTree(Hive::LocalMachine, "Software\\A"), Status::Ok);
  EXPECT_EQ(OpenStatus("Software\\A"), Status::NotFound);
  EXPECT_EQ(OpenStatus("Software\\A\\B\\C"), Status::NotFound);
  // AB shares a prefix with A, yet it survives the tree deletion with its value.
  EXPECT_THAT(Subkeys("Software"), ElementsAre("AB", "Z"));
  EXPECT_EQ(String(Open("Software\\AB"), "v"), "sibling");
}

TEST_F(RegistryTest, TwoHandlesSeeEachOthersChanges) {
  Key first = Create("Software\\Shared");
  Key second = Open("SOFTWARE\\SHARED", Access::Full);
  ASSERT_EQ(first.SetString("v", "from first"), Status::Ok);
  EXPECT_EQ(String(second, "v"), "from first");
  ASSERT_EQ(second.DeleteValue("V"), Status::Ok);
  std::string text;
  EXPECT_EQ(first.QueryString("v", text), Status::NotFound);

  ASSERT_EQ(DeleteTree(Hive::LocalMachine, "Software\\Shared"), Status::Ok);
  // After the key is deleted, a handle still held answers NotFound instead of creating the key
  // again.
  EXPECT_EQ(first.SetString("v", "x"), Status::NotFound);
  EXPECT_EQ(OpenStatus("Software\\Shared"), Status::NotFound);
}

TEST_F(RegistryTest, HiveFilesArePrivateAndOnlyTheLockFileStaysBeside) {
  Create("CLSID", Hive::ClassesRoot).SetString("", "x");
  Create("CLSID", Hive::ClassesRoot).SetString("", "y");
  // Two writes to one hive leave the folder at 0700 and the hive at 0600, with only the lock file
  // beside it, so no temporary files remain.
  EXPECT_EQ(fs::status(root_).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(HiveFile(Hive::ClassesRoot)).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(root_)) {
    files.push_back(entry.path().filename().string());
  }
  EXPECT_THAT(files, UnorderedElementsAre("HKEY_CLASSES_ROOT.reg", "HKEY_CLASSES_ROOT.reg.lock"));
}

// Another process in the middle of a change of the hive: a change that waits
// longer than it may answers IoError and leaves the hive alone; reads and
// the other hives go on.
TEST_F(RegistryTest, ChangeGivesUpWithIoErrorWhileAnotherProcessHoldsTheHive) {
  Key key = Create("Software\\K");
  ASSERT_EQ(key.SetString("v", "kept"), Status::Ok);
  // Opening the lock file again and taking flock on the new descriptor gives an exclusive lock.
  // The layer's own lock conflicts with it, just as it would with another process's lock.
  const int other = ::open(LockFile(Hive::LocalMachine).c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);  // a lock of its own, as another process has
  // The wait is cut to 50 ms so the refused changes fail fast; TearDown restores it.
  SetChangeWait(std::chrono::milliseconds(50));

  Key added;
  EXPECT_EQ(key.SetString("v", "changed"), Status::IoError);
  EXPECT_EQ(CreateKey(Hive::LocalMachine, "Software\\New", added), Status::IoError);
  EXPECT_EQ(DeleteTree(Hive::LocalMachine, "Software"), Status::IoError);
  EXPECT_EQ(String(Open("Software\\K"), "v"), "kept");
  // Reads of this hive and changes to the CurrentUser hive do not wait on this lock.
  EXPECT_EQ(Create("Software", Hive::CurrentUser).SetString("v", "w"), Status::Ok);

  ::close(other);
  // Closing the descriptor releases the lock, and the same change then goes through.
  EXPECT_EQ(key.SetString("v", "changed"), Status::Ok);
  EXPECT_EQ(String(key, "v"), "changed");
}

// Where no lock file can be made the hive is still read, but never changed
// unlocked. (A folder in its place: mode bits would not stop root.)
TEST_F(RegistryTest, LockFileThatCannotBeMadeLeavesReadsWorking) {
  Create("Software\\K").SetString("v", "kept");
  fs::remove(LockFile(Hive::LocalMachine));
  fs::create_directory(LockFile(Hive::LocalMachine));
  const std::string before = ReadHiveFile(Hive::LocalMachine);

  Key key = Open("Software\\K", Access::Full);
  EXPECT_EQ(String(key, "v"), "kept");
  EXPECT_THAT(Subkeys("Software"), ElementsAre("K"));
  // Without a lock file a change answers IoError rather than writing unlocked. Deleting a missing
  // value still answers NotFound.
  EXPECT_EQ(key.SetString("v", "changed"), Status::IoError);
  EXPECT_EQ(key.DeleteValue("missing"), Status::NotFound);
  EXPECT_EQ(ReadHiveFile(Hive::LocalMachine), before);
}

TEST_F(RegistryTest, UnreadableHiveIsAnIoError) {
  // A folder in the hive file's place makes reading fail with IoError rather than NotFound.
  fs::create_directories(HiveFile(Hive::CurrentUser));  // a folder where the file should be
  Key key;
  EXPECT_EQ(OpenKey(Hive::CurrentUser, "Software", Access::Read, key), Status::IoError);
}

// Line breaks no section line can carry; depth and name length beyond the
// registry's limits.
TEST_F(RegistryTest, KeyNamesTheHiveCannotHoldAreRefused) {
  // 513 levels of one-character names go past the depth limit, and a 256-character name goes past
  // the name length limit.
  std::string deep;
  for (int level = 0; level < 513; ++level) deep += "\\k";
  for (const std::string& path :
       {std::string("Software\\bad\nname"), deep, "Software\\" + std::string(256, 'n')}) {
    Key key;
    EXPECT_EQ(CreateKey(Hive::LocalMachine, path, key), Status::InvalidName) << path.size();
    EXPECT_FALSE(key.IsOpen());
  }
}

TEST_F(RegistryTest, RootFolderFollowsTheEnvironment) {
  struct Case {
    const char* root;
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // KORVANE_REGISTRY_ROOT wins when it is set and non-empty. Otherwise korvane/registry goes under
  // XDG_CONFIG_HOME, or under HOME/.config when XDG_CONFIG_HOME is unset or not absolute.
  const Case cases[] = {
      {"/r/reg", "/xdg", "/home/u", "/r/reg"},
      {"", "/xdg", "/home/u", "/xdg/korvane/registry"},
      {nullptr, nullptr, "/home/u", "/home/u/.config/korvane/registry"},
      {nullptr, "relative", "/home/u", "/home/u/.config/korvane/registry"},
  };
  auto set = [](const char* name, const char* value) {
    value != nullptr ? setenv(name, value, 1) : unsetenv(name);
  };
  // XDG_CONFIG_HOME and HOME are saved before the loop and put back after it; TearDown restores
  // the registry root.
  std::optional<std::string> xdg, home;
  if (const char* v = std::getenv("XDG_CONFIG_HOME")) xdg = v;
  if (const char* v = std::getenv("HOME")) home = v;
  for (const Case& c : cases) {
    set("KORVANE_REGISTRY_ROOT", c.root);
    set("XDG_CONFIG_HOME", c.xdg);
    set("HOME", c.home);
    EXPECT_EQ(RootFolder(), c.expected) << c.expected;
  }
  set("XDG_CONFIG_HOME", xdg ? xdg->c_str() : nullptr);
  set("HOME", home ? home->c_str() : nullptr);
}

}  // namespace
}  // namespace korvane::registry
