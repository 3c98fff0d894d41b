#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::registry {

// One value of a key. Types this layer does not handle (binary, expandable or
// multi-string: "hex...:" data) are kept as written so that rewriting the file
// does not lose them.
struct RegValue {
  enum class Type { String, Dword, Raw };
  std::string name;  // "" is the key's default value
  Type type = Type::String;
  std::string text;  // String: the text; Raw: the data as written after '='
  std::uint32_t dword = 0;
};

struct RegKey {
  std::string path;  // below the hive root, components joined by '\'; "" is the root
  std::vector<RegValue> values;

  RegValue* FindValue(const std::string& name);
  const RegValue* FindValue(const std::string& name) const;
  // Replaces the data of an existing value (keeping its spelling) or appends one.
  void SetValue(RegValue value);
};

// The contents of one hive file in .reg export format. Keys keep the file's
// order; every key's parents are present, so a key exists exactly when it has
// an entry. Paths given to the lookups must be normalised (see NormalizePath).
class RegFile {
 public:
  RegFile();

  // Lenient: whatever cannot be understood is skipped, the rest is kept.
  static RegFile Parse(const std::string& text, const std::string& hiveName);
  std::string ToText(const std::string& hiveName) const;

  RegKey* Find(const std::string& path);
  const RegKey* Find(const std::string& path) const;
  // Finds the key or creates it with its missing parents. New keys go right
  // after their parent's subtree, so the file stays in tree order.
  RegKey& Create(const std::string& path);
  std::vector<std::string> SubkeyNames(const std::string& path) const;
  // Removes the key and everything below it; for the root, empties the hive.
  void RemoveTree(const std::string& path);

 private:
  std::size_t CreateIndex(const std::string& path);
  std::vector<RegKey> keys_;  // keys_[0] is the hive root
};

// ASCII case-insensitive equality, the registry's rule for names.
bool SameName(const std::string& a, const std::string& b);
// Drops empty components ("A\\B\" is "A\B"). False when a component holds a
// line break, which no section line can carry, and beyond the registry's
// limits: more than 512 levels, or a component of more than 255 characters.
bool NormalizePath(const std::string& path, std::string& out);

}  // namespace korvane::registry
