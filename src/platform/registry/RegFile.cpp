#include "platform/registry/RegFile.h"

#include <cctype>
#include <cstdio>
#include <string_view>

#include "platform/Utf8.h"

namespace korvane::registry {
namespace {

constexpr const char* kHeader = "Windows Registry Editor Version 5.00";

// The registry's own limits, so no hive that Windows wrote is refused. Every
// key keeps its whole path, so paths beyond them would cost memory in the
// square of their length (and the key tree is built recursively).
constexpr std::size_t kMaxKeyDepth = 512;
constexpr std::size_t kMaxKeyNameChars = 255;

// Characters of UTF-8 text: every byte that does not continue a sequence.
std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(const std::string& text, std::size_t pos, const std::string& prefix) {
  return text.size() >= pos + prefix.size() && SameName(text.substr(pos, prefix.size()), prefix);
}

// True when `path` is `ancestor` or lies below it.
bool IsWithin(const std::string& path, const std::string& ancestor) {
  if (ancestor.empty()) return true;
  if (path.size() == ancestor.size()) return SameName(path, ancestor);
  return path.size() > ancestor.size() && path[ancestor.size()] == '\\' &&
         SameName(path.substr(0, ancestor.size()), ancestor);
}

std::string ParentOf(const std::string& path) {
  std::size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string LastComponent(const std::string& path) {
  return path.substr(path.rfind('\\') + 1);
}

// Line breaks are escaped as well: a raw one would end the line, and the
// value would be cut short on the next read.
std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out + '"';
}

// Reads a quoted text starting at `pos` (the opening quote). Returns the
// position after the closing quote, or npos when there is none. An unknown
// escape keeps its backslash, so hand-written paths like "C:\Temp" survive.
std::size_t Unquote(const std::string& line, std::size_t pos, std::string& out) {
  out.clear();
  for (std::size_t i = pos + 1; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') return i + 1;
    if (c != '\\' || i + 1 == line.size()) {
      out += c;
      continue;
    }
    char next = line[++i];
    switch (next) {
      case '\\':
        out += '\\';
        break;
      case '"':
        out += '"';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      default:
        out += '\\';
        out += next;
    }
  }
  return std::string::npos;
}

std::size_t SkipBlanks(const std::string& line, std::size_t pos) {
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  return pos;
}

bool IsBlankFrom(const std::string& line, std::size_t pos) {
  return SkipBlanks(line, pos) == line.size();
}

bool ParseDword(const std::string& line, std::size_t pos, std::uint32_t& out) {
  std::uint32_t value = 0;
  std::size_t digits = 0;
  for (; pos < line.size() && std::isxdigit(static_cast<unsigned char>(line[pos])); ++pos) {
    char c = LowerAscii(line[pos]);
    value = value * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    ++digits;
  }
  out = value;
  return digits >= 1 && digits <= 8 && IsBlankFrom(line, pos);
}

// Exports made on Windows are UTF-16LE with a byte-order mark; ours are UTF-8.
std::string ToUtf8(const std::string& text) {
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) return text.substr(3);
  if (text.compare(0, 2, "\xFF\xFE") != 0) return text;
  std::string out;
  auto unit = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[i]) |
                                      (static_cast<unsigned char>(text[i + 1]) << 8));
  };
  for (std::size_t i = 2; i + 1 < text.size(); i += 2) {
    std::uint32_t cp = unit(i);
    if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < text.size() && unit(i + 2) >= 0xDC00 &&
        unit(i + 2) < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Every CR before the break goes, not only a CR LF's: kept in raw data,
    // one would be taken for the break's own on the next read.
    while (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The key a section line names, or false when the line is not a section of
// this hive (another hive, a deletion "[-...]", or no closing bracket).
bool ParseSection(const std::string& line, const std::string& hiveName, std::string& path) {
  std::size_t close = line.rfind(']');
  if (close == std::string::npos || close < 1) return false;
  std::string inside = line.substr(1, close - 1);
  std::size_t slash = inside.find('\\');
  std::string root = inside.substr(0, slash);
  if (!SameName(root, hiveName)) return false;
  return NormalizePath(slash == std::string::npos ? "" : inside.substr(slash + 1), path);
}

// Parses the value starting at lines[i]; advances i past continuation lines
// of raw data. False when the line is not a value this layer keeps.
bool ParseValue(const std::vector<std::string>& lines, std::size_t& i, RegValue& value) {
  const std::string& line = lines[i];
  std::size_t pos = 0;
  if (line[0] == '@') {
    value.name.clear();
    pos = 1;
  } else {
    pos = Unquote(line, 0, value.name);
    if (pos == std::string::npos) return false;
  }
  pos = SkipBlanks(line, pos);
  if (pos == line.size() || line[pos] != '=') return false;
  pos = SkipBlanks(line, pos + 1);
  if (pos < line.size() && line[pos] == '"') {
    value.type = RegValue::Type::String;
    return Unquote(line, pos, value.text) != std::string::npos;
  }
  if (StartsWithNoCase(line, pos, "dword:")) {
    value.type = RegValue::Type::Dword;
    return ParseDword(line, pos + 6, value.dword);
  }
  if (!StartsWithNoCase(line, pos, "hex")) return false;
  value.type = RegValue::Type::Raw;
  value.text = line.substr(pos);
  while (!lines[i].empty() && lines[i].back() == '\\' && i + 1 < lines.size()) {
    value.text += '\n' + lines[++i];
  }
  // A continuation mark on the file's last line continues nothing. Kept, it
  // would take in the blank line that follows the value once rewritten (and
  // a CR before it would go as the line break's).
  while (!value.text.empty() && (value.text.back() == '\\' || value.text.back() == '\r'))
    value.text.pop_back();
  return true;
}

std::string FormatValue(const RegValue& value) {
  std::string line = value.name.empty() ? "@" : Quote(value.name);
  line += '=';
  switch (value.type) {
    case RegValue::Type::String:
      return line + Quote(value.text);
    case RegValue::Type::Raw:
      return line + value.text;
    case RegValue::Type::Dword: {
      char digits[9];
      std::snprintf(digits, sizeof digits, "%08x", value.dword);
      return line + "dword:" + digits;
    }
  }
  return line;
}

}  // namespace

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool NormalizePath(const std::string& path, std::string& out) {
  if (path.find_first_of("\r\n") != std::string::npos) return false;
  out.clear();
  std::size_t depth = 0;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) {
      const std::string_view name = std::string_view(path).substr(start, end - start);
      if (++depth > kMaxKeyDepth || CharacterCount(name) > kMaxKeyNameChars) return false;
      if (!out.empty()) out += '\\';
      out += name;
    }
    start = end + 1;
  }
  return true;
}

RegValue* RegKey::FindValue(const std::string& name) {
  for (RegValue& value : values) {
    if (SameName(value.name, name)) return &value;
  }
  return nullptr;
}

const RegValue* RegKey::FindValue(const std::string& name) const {
  return const_cast<RegKey*>(this)->FindValue(name);
}

void RegKey::SetValue(RegValue value) {
  if (RegValue* existing = FindValue(value.name)) {
    value.name = existing->name;
    *existing = std::move(value);
  } else {
    values.push_back(std::move(value));
  }
}

RegFile::RegFile() : keys_(1) {}

RegFile RegFile::Parse(const std::string& text, const std::string& hiveName) {
  RegFile file;
  std::vector<std::string> lines = SplitLines(ToUtf8(text));
  // Index of the key the current section names; none before the first
  // section and inside sections that are skipped.
  std::size_t current = std::string::npos;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i].substr(SkipBlanks(lines[i], 0));
    lines[i] = line;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      std::string path;
      current = ParseSection(line, hiveName, path) ? file.CreateIndex(path) : std::string::npos;
      continue;
    }
    RegValue value;
    if ((line[0] == '"' || line[0] == '@') && ParseValue(lines, i, value) &&
        current != std::string::npos) {
      file.keys_[current].SetValue(std::move(value));
    }
  }
  return file;
}

std::string RegFile::ToText(const std::string& hiveName) const {
  std::string text = std::string(kHeader) + "\n\n";
  for (const RegKey& key : keys_) {
    if (key.path.empty() && key.values.empty()) continue;
    text += '[' + hiveName + (key.path.empty() ? "" : "\\" + key.path) + "]\n";
    for (const RegValue& value : key.values) text += FormatValue(value) + '\n';
    text += '\n';
  }
  return text;
}

RegKey* RegFile::Find(const std::string& path) {
  for (RegKey& key : keys_) {
    if (SameName(key.path, path)) return &key;
  }
  return nullptr;
}

const RegKey* RegFile::Find(const std::string& path) const {
  return const_cast<RegFile*>(this)->Find(path);
}

RegKey& RegFile::Create(const std::string& path) {
  return keys_[CreateIndex(path)];
}

std::size_t RegFile::CreateIndex(const std::string& path) {
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (SameName(keys_[i].path, path)) return i;
  }
  std::size_t parent = CreateIndex(ParentOf(path));
  std::size_t end = parent + 1;
  while (end < keys_.size() && IsWithin(keys_[end].path, keys_[parent].path)) ++end;
  std::string parentPath = keys_[parent].path;
  RegKey key;
  key.path = (parentPath.empty() ? "" : parentPath + "\\") + LastComponent(path);
  keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(end), std::move(key));
  return end;
}

std::vector<std::string> RegFile::SubkeyNames(const std::string& path) const {
  std::vector<std::string> names;
  for (const RegKey& key : keys_) {
    if (!key.path.empty() && SameName(ParentOf(key.path), path)) {
      names.push_back(LastComponent(key.path));
    }
  }
  return names;
}

void RegFile::RemoveTree(const std::string& path) {
  if (path.empty()) {
    keys_.assign(1, RegKey());
    return;
  }
  std::erase_if(keys_, [&](const RegKey& key) { return IsWithin(key.path, path); });
}

}  // namespace korvane::registry
