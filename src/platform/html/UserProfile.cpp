#include "platform/html/UserProfile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Error.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"

namespace korvane::html {
namespace {

// One content line of the vCard.
struct Property {
  std::string name;                // upper case, group prefix removed
  std::vector<std::string> types;  // lower case; vCard 2.1 bare parameters too
  std::string pref;                // the PREF parameter of vCard 4.0
  std::string value;               // as written: escapes kept for component splitting
};
using Card = std::vector<Property>;

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

// The logical lines: a line break followed by a blank or tab continues the
// line before it.
std::vector<std::string> UnfoldedLines(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    bool continues = !lines.empty() && !line.empty() && (line[0] == ' ' || line[0] == '\t');
    if (continues) {
      lines.back() += line.substr(1);
    } else {
      lines.emplace_back(line);
    }
  }
  return lines;
}

// The name and parameters of a content line, split at semicolons, and in
// `value` what follows the first colon. Quoted parameter values may hold both.
std::vector<std::string> SplitHead(std::string_view line, std::string& value) {
  std::vector<std::string> parts(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') quoted = !quoted;
    if (!quoted && c == ':') {
      value = line.substr(i + 1);
      break;
    }
    if (!quoted && c == ';') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

std::string WithoutQuotes(const std::string& text) {
  std::string kept;
  for (char c : text) {
    if (c != '"') kept += c;
  }
  return kept;
}

// TYPE=home,voice and TYPE="home,voice" alike.
void AddTypes(Property& property, const std::string& list) {
  std::string type;
  for (char c : WithoutQuotes(list) + ',') {
    if (c != ',') {
      type += c;
      continue;
    }
    if (!Trimmed(type).empty()) property.types.push_back(Lower(Trimmed(type)));
    type.clear();
  }
}

void AddParameter(Property& property, const std::string& parameter) {
  const std::size_t equals = parameter.find('=');
  if (equals == std::string::npos) {  // vCard 2.1: TEL;HOME;VOICE:...
    AddTypes(property, parameter);
    return;
  }
  const std::string name = Upper(Trimmed(parameter.substr(0, equals)));
  const std::string value = parameter.substr(equals + 1);
  if (name == "TYPE") AddTypes(property, value);
  if (name == "PREF") property.pref = Trimmed(WithoutQuotes(value));
}

// A content line: [group.]name *(;parameter) : value. Lines without a colon
// are not properties and are passed over.
std::optional<Property> ParseLine(const std::string& line) {
  if (line.find(':') == std::string::npos) return std::nullopt;
  std::string value;
  std::vector<std::string> head = SplitHead(line, value);
  Property property;
  std::string name = Trimmed(head.front());
  if (std::size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(0, dot + 1);
  property.name = Upper(name);
  for (std::size_t i = 1; i < head.size(); ++i) AddParameter(property, head[i]);
  property.value = std::move(value);
  return property;
}

bool IsMarker(const Property& property, const char* name) {
  return property.name == name && Upper(Trimmed(property.value)) == "VCARD";
}

// The first BEGIN:VCARD ... END:VCARD of the file.
Card ParseCard(const std::string& text, const std::string& path) {
  Card card;
  bool inside = false;
  for (const std::string& line : UnfoldedLines(text)) {
    std::optional<Property> property = ParseLine(line);
    if (!property) continue;
    if (!inside) {
      inside = IsMarker(*property, "BEGIN");
    } else if (IsMarker(*property, "END")) {
      return card;
    } else {
      card.push_back(std::move(*property));
    }
  }
  throw Error("Your profile " + path +
              " is not a vCard: it needs a BEGIN:VCARD line and an END:VCARD line.");
}

// Where the profile is looked for and what it should hold, for a user who
// has none yet.
std::string NoProfileText(const std::string& path) {
  if (path.empty()) return "There is no profile to load: no home folder was found to look in.";
  return "There is no profile file at " + path +
         ".\n\nTo load your common fields from a profile, save your details there as a vCard: "
         "a text file that starts with a BEGIN:VCARD line and ends with an END:VCARD line, with "
         "lines such as FN (your name), N, EMAIL, ADR, TEL and ORG between them. Address books "
         "and mail programs export such files.";
}

// nullopt when there is no profile file.
std::optional<Card> ReadProfile(const std::string& path) {
  struct stat info {};
  if (path.empty() || (::stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR))) {
    return std::nullopt;
  }
  return ParseCard(shell::ReadFile(path), path);
}

// Text value escapes: \n \N \, \; \\. Others are kept as written.
std::string Unescaped(std::string_view text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      plain += text[i];
      continue;
    }
    const char next = text[++i];
    if (next == 'n' || next == 'N') {
      plain += '\n';
    } else if (next == ',' || next == ';' || next == '\\') {
      plain += next;
    } else {
      plain += '\\';
      plain += next;
    }
  }
  return plain;
}

// Component `index` of a structured value (split at unescaped semicolons).
std::string Component(std::string_view value, int index) {
  std::size_t begin = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\') {
      ++i;
    } else if (value[i] == ';') {
      if (index-- == 0) return Unescaped(value.substr(begin, i - begin));
      begin = i + 1;
    }
  }
  return index == 0 ? Unescaped(value.substr(begin)) : "";
}

bool HasType(const Property& property, const std::string& type) {
  for (const std::string& own : property.types) {
    if (own == type) return true;
  }
  return false;
}

// Lower is preferred; 0 for none. vCard 3.0's TYPE=pref ranks first.
int PreferenceRank(const Property& property) {
  if (!property.pref.empty()) {
    const int rank = std::atoi(property.pref.c_str());
    return rank >= 1 && rank <= 100 ? rank : 100;
  }
  return HasType(property, "pref") ? 1 : 0;
}

// Which of several properties of one name an attribute reads.
enum class Pick { First, Preferred, Home };

struct Source {
  const char* attribute;
  const char* words;  // how the question names it
  const char* property;
  Pick pick;
  int component;  // -1: the whole value
};

constexpr Source kSources[] = {
    {"vCard.DisplayName", "display name", "FN", Pick::First, -1},
    {"vCard.Email", "e-mail address", "EMAIL", Pick::Preferred, -1},
    {"vCard.FirstName", "first name", "N", Pick::First, 1},
    {"vCard.LastName", "last name", "N", Pick::First, 0},
    {"vCard.MiddleName", "middle name", "N", Pick::First, 2},
    {"vCard.Company", "company", "ORG", Pick::First, 0},
    {"vCard.Home.StreetAddress", "street address", "ADR", Pick::Home, 2},
    {"vCard.Home.City", "city", "ADR", Pick::Home, 3},
    {"vCard.Home.State", "state", "ADR", Pick::Home, 4},
    {"vCard.Home.Zipcode", "postal code", "ADR", Pick::Home, 5},
    {"vCard.Home.Country", "country", "ADR", Pick::Home, 6},
    {"vCard.Home.Phone", "phone number", "TEL", Pick::Home, -1},
};

const Source* FindSource(const std::string& attribute) {
  const std::string wanted = Lower(attribute);
  for (const Source& source : kSources) {
    if (Lower(source.attribute) == wanted) return &source;
  }
  return nullptr;
}

const Property* PickProperty(const Card& card, const Source& source) {
  const Property* picked = nullptr;
  int pickedRank = 0;
  for (const Property& property : card) {
    if (property.name != source.property || Trimmed(property.value).empty()) continue;
    if (source.pick == Pick::First) return &property;
    if (source.pick == Pick::Home) {
      if (HasType(property, "home")) return &property;
      continue;
    }
    const int rank = PreferenceRank(property);
    if (!picked || (rank != 0 && (pickedRank == 0 || rank < pickedRank))) {
      picked = &property;
      pickedRank = rank;
    }
  }
  return picked;
}

std::string Read(const Card& card, const Source& source) {
  const Property* property = PickProperty(card, source);
  if (!property) return "";
  if (source.component >= 0) return Trimmed(Component(property->value, source.component));
  std::string text = Trimmed(Unescaped(property->value));
  // vCard 4.0 may write a phone number as a tel: address.
  if (property->name == "TEL" && Lower(text.substr(0, 4)) == "tel:") text.erase(0, 4);
  return text;
}

std::string Question(const std::string& friendlyName, const std::vector<const Source*>& offered) {
  std::string list;
  for (const Source* source : offered) {
    list += (list.empty() ? "" : ", ") + std::string(source->words);
  }
  return friendlyName + " asks to read these details of your profile:\n" + list + "\n\nShare them?";
}

class VCardUserProfile : public UserProfile {
 public:
  void ClearRequest() override {
    requested_.clear();
    shared_.clear();
  }

  void AddReadRequest(const std::string& attribute) override {
    const Source* source = FindSource(attribute);
    if (!source) return;  // not in the profile: answered empty
    for (const Source* known : requested_) {
      if (known == source) return;
    }
    requested_.push_back(source);
  }

  // The usage code and domain told the browser's own consent window why and
  // for whom; the question here names the requester and what it gets.
  void DoReadRequest(int /*usage*/, const std::string& friendlyName,
                     const std::string& /*domain*/) override {
    shared_.clear();
    if (requested_.empty()) return;
    const std::optional<Card> card = ReadProfile(ProfilePath());
    if (!card) {
      ui::CurrentDialogs().Message(ui::kAppTitle, NoProfileText(ProfilePath()),
                                   ui::Icon::Information);
      return;
    }
    std::map<const Source*, std::string> values;
    std::vector<const Source*> offered;
    for (const Source* source : requested_) {
      std::string value = Read(*card, *source);
      if (value.empty()) continue;
      offered.push_back(source);
      values[source] = std::move(value);
    }
    if (offered.empty()) return;
    if (ui::CurrentDialogs().AskYesNo(ui::kAppTitle, Question(friendlyName, offered),
                                      ui::Icon::Question)) {
      shared_ = std::move(values);
    }
  }

  std::string GetAttribute(const std::string& attribute) override {
    auto found = shared_.find(FindSource(attribute));
    return found == shared_.end() ? "" : found->second;
  }

 private:
  std::vector<const Source*> requested_;
  std::map<const Source*, std::string> shared_;
};

}  // namespace

std::string ProfilePath() {
  const std::string config = shell::AppDataFolder(false);
  return config.empty() ? "" : config + "/korvane/profile.vcf";
}

std::shared_ptr<UserProfile> BrowserUserProfile() {
  static const std::shared_ptr<UserProfile> profile = std::make_shared<VCardUserProfile>();
  return profile;
}

}  // namespace korvane::html
