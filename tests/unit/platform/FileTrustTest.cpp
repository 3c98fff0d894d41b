#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/shell/FileTrust.h"
#include "support/TempEnvironment.h"

namespace korvane::shell {
namespace {

// Like ssh with a key file: the file and the folders above it must not be
// writable by others; a sticky folder (as /tmp) may be, above ours.
TEST(FileTrust, FilesAndFoldersOthersMayWriteAreNotTrusted) {
  test::TempEnvironment env;
  const std::string folder = env.Root() + "/lib";
  const std::string file = folder + "/module.so";
  test::WriteTextFile(file, "code");
  // Group write counts when the group holds other users: as root, the
  // files are given the group of the "daemon" user (id 1).
  const bool asRoot = ::geteuid() == 0;
  const struct {
    mode_t folderMode;
    mode_t fileMode;
    const char* problem;  // what the answer says, "" for trusted
    bool sharedGroup;     // needs root to set up
  } cases[] = {
      {0755, 0644, "", false},
      {0700, 0600, "", false},
      {0755, 0666, "module.so may be changed by other users (mode 0666)", false},
      {0777, 0644, "lib may be changed by other users (mode 0777)", false},
      {01777, 0644, "", false},  // sticky, like /tmp
      {0755, 0664, "module.so may be changed by other users (mode 0664)", true},
      {0775, 0644, "lib may be changed by other users (mode 0775)", true},
  };
  if (asRoot) {
    ASSERT_EQ(::chown(folder.c_str(), 0, 1), 0);
    ASSERT_EQ(::chown(file.c_str(), 0, 1), 0);
  }
  for (const auto& c : cases) {
    if (c.sharedGroup && !asRoot) continue;
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
    const std::string why = WhyUntrusted(file);
    if (*c.problem == '\0')
      EXPECT_EQ(why, "") << std::oct << c.folderMode << " " << c.fileMode;
    else
      EXPECT_NE(why.find(c.problem), std::string::npos) << why;
  }
  ::chmod(folder.c_str(), 0755);

  // A link is judged by where it leads.
  const std::string open = env.Root() + "/open";
  std::filesystem::create_directory(open);
  ::chmod(open.c_str(), 0777);
  test::WriteTextFile(open + "/real.so", "code");
  std::filesystem::create_symlink(open + "/real.so", folder + "/link.so");
  EXPECT_NE(WhyUntrusted(folder + "/link.so").find("open may be changed"), std::string::npos);
  EXPECT_EQ(WhyUntrusted(env.Root() + "/missing.so"), "");
}

}  // namespace
}  // namespace korvane::shell
