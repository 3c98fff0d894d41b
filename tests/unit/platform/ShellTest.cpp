/*
 * Tests the shell helpers against a throwaway folder from TempEnvironment. They cover temp file
 * naming, renaming that never overwrites, atomic replacement with private folders and modes, and
 * the FileAge stamp that tells a file's versions apart. They also cover reading a whole file into
 * a block from caller-given allocation functions, and the XDG-based application data folder. Each
 * test builds its files with the support helpers and checks the result on disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/Error.h"
#include "platform/shell/Shell.h"
#include "support/TempEnvironment.h"

namespace korvane::shell {
namespace {

namespace fs = std::filesystem;

TEST(Shell, TempFileNameIsPrefixHexNumberAndTmp) {
  EXPECT_EQ(TempFileName("/d/", "iek", 1), "/d/iek1.tmp");
  // The counter is written as uppercase hex with no padding: 0x2A gives "2A" and 0xFFFF gives
  // "FFFF".
  EXPECT_EQ(TempFileName("/d/", "iek", 0x2A), "/d/iek2A.tmp");
  EXPECT_EQ(TempFileName("/d/", "iek", 0xFFFF), "/d/iekFFFF.tmp");
}

TEST(Shell, RenameNeverReplacesAnExistingFile) {
  test::TempEnvironment env;
  const std::string a = env.Root() + "/a", b = env.Root() + "/b";
  test::WriteTextFile(a, "A");
  test::WriteTextFile(b, "B");
  // With b present the rename reports TargetExists and b still reads "B". A missing source is
  // Failed and fills the optional error text, while an absent target lets the rename go through.
  EXPECT_EQ(RenameNoReplace(a, b), RenameResult::TargetExists);
  EXPECT_EQ(test::ReadTextFile(b), "B");
  std::string error;
  EXPECT_EQ(RenameNoReplace(env.Root() + "/missing", env.Root() + "/c", &error),
            RenameResult::Failed);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(RenameNoReplace(a, env.Root() + "/c"), RenameResult::Done);
  EXPECT_EQ(test::ReadTextFile(env.Root() + "/c"), "A");
}

TEST(Shell, AtomicReplaceCreatesPrivateFoldersAndFile) {
  test::TempEnvironment env;
  const std::string path = env.Root() + "/x/y/file.xml";
  AtomicReplace(path, "one");
  AtomicReplace(path, "two");
  EXPECT_EQ(test::ReadTextFile(path), "two");
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(env.Root() + "/x/y").permissions(), fs::perms::owner_all);
  // Only file.xml is left in the folder, so the second replace left no temporary file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(env.Root() + "/x/y"), {}), 1);
}

TEST(Shell, AtomicReplaceRefusesReadOnlyTargetsAndKeepsThem) {
  test::TempEnvironment env;
  const std::string file = env.Root() + "/ro.xml", folder = env.Root() + "/rodir";
  test::WriteTextFile(file, "kept");
  ::chmod(file.c_str(), 0400);
  EXPECT_THROW(AtomicReplace(file, "new"), Error);
  EXPECT_EQ(test::ReadTextFile(file), "kept");

  fs::create_directories(folder);
  ::chmod(folder.c_str(), 0500);
  EXPECT_THROW(AtomicReplace(folder + "/f", "new"), Error);
  EXPECT_FALSE(fs::exists(folder + "/f"));

  fs::create_directories(env.Root() + "/dir.xml");
  EXPECT_THROW(AtomicReplace(env.Root() + "/dir.xml", "new"), Error);
}

TEST(Shell, FileAgeTellsVersionsApartAndMissingFromEveryFile) {
  test::TempEnvironment env;
  const std::string path = env.Root() + "/f";
  FileAge missing = GetFileAge(path);
  EXPECT_FALSE(missing.exists);
  EXPECT_EQ(missing, GetFileAge(env.Root()));  // a folder counts as missing
  AtomicReplace(path, "abc");
  FileAge first = GetFileAge(path);
  EXPECT_TRUE(first.exists);
  EXPECT_NE(first, missing);
  EXPECT_EQ(first, GetFileAge(path));
  AtomicReplace(path, "abc");
  // Writing the same bytes again still changes the age, so the stamp does not rest on content
  // alone.
  EXPECT_NE(first, GetFileAge(path));
}

TEST(Shell, ReadFileIntoHandsOverOneBlock) {
  test::TempEnvironment env;
  test::WriteTextFile(env.Root() + "/f", "content");
  // The block comes from the allocator passed in, so the caller frees it with the matching
  // function.
  RawBuffer buffer = ReadFileInto(env.Root() + "/f", std::malloc, std::free);
  EXPECT_EQ(std::string(static_cast<char*>(buffer.data), buffer.size), "content");
  std::free(buffer.data);
  EXPECT_THROW(ReadFileInto(env.Root() + "/missing", std::malloc, std::free), Error);
  EXPECT_THROW(ReadFileInto(env.Root(), std::malloc, std::free), Error);
}

TEST(Shell, AppDataFolderFollowsXdgAndCreatesOnRequest) {
  test::TempEnvironment env;
  const std::string folder = env.Root() + "/new/config";
  ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  EXPECT_EQ(AppDataFolder(false), folder);
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(AppDataFolder(true), folder);
  EXPECT_TRUE(fs::is_directory(folder));
}

}  // namespace
}  // namespace korvane::shell
