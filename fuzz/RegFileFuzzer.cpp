// Feeds arbitrary bytes to the registry's .reg parser. Whatever the bytes,
// parsing ends, every key listed as a subkey can be found, and the text that
// a parse writes parses back to the same text: a hive rewritten by a change
// keeps exactly what the first read made of the file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/registry/RegFile.h"

using korvane::registry::RegFile;

namespace {

constexpr const char* kHive = "HKEY_LOCAL_MACHINE";

void Check(bool condition) {
  if (!condition) std::abort();
}

// Walks the whole tree from `path` through the subkey lists.
void CheckTree(const RegFile& file, const std::string& path) {
  Check(file.Find(path) != nullptr);
  for (const std::string& name : file.SubkeyNames(path)) {
    Check(!name.empty() && name.find('\\') == std::string::npos);
    CheckTree(file, path.empty() ? name : path + "\\" + name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const RegFile file = RegFile::Parse(bytes, kHive);
  CheckTree(file, "");
  const std::string text = file.ToText(kHive);
  Check(RegFile::Parse(text, kHive).ToText(kHive) == text);
  return 0;
}
