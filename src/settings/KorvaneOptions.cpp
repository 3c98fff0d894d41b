#include "settings/KorvaneOptions.h"

#include "settings/SettingsFile.h"
#include "settings/SiteLookup.h"

namespace korvane::settings {
namespace {

struct StoredOption {
  int index;
  const char* key;
  AttrValue fallback;
};

// The options kept as attributes of /korvane/options, with the value each
// reads as while its attribute is absent.
const StoredOption* FindStoredOption(int index) {
  static const StoredOption options[] = {
      {TKorvaneOptions::kAutoload, "Autoload", AttrValue::Truth(true)},
      {TKorvaneOptions::kSaveSSL, "SaveSSL", AttrValue::Truth(true)},
      {TKorvaneOptions::kBarHeight, "BarH", AttrValue::Number(26)},
      {TKorvaneOptions::kHeaders, "headers", AttrValue::Truth(false)},
      {TKorvaneOptions::kAutoloadCommon, "autoloadcommon", AttrValue::Truth(false)},
      {TKorvaneOptions::kAutosave, "autosave", AttrValue::Truth(false)},
      {TKorvaneOptions::kPasswordLength, "pwdlenght", AttrValue::Number(10)},
      {TKorvaneOptions::kPasswordCopy, "pwdcopy", AttrValue::Truth(true)},
      {TKorvaneOptions::kShowFirst, "showfirst", AttrValue::Truth(true)},
      {TKorvaneOptions::kUpdateExisting, "updateexist", AttrValue::Truth(false)},
  };
  for (const StoredOption& option : options) {
    if (option.index == index) return &option;
  }
  return nullptr;
}

}  // namespace

AttrValue TKorvaneOptions::GetOption(int index, AgeCheck check) {
  if (check == AgeCheck::First) ReloadIfChanged();
  // Without an installation folder there is no bar page: never a path at the
  // root of the file system.
  if (index == kBarPage)
    return AttrValue::Text(InstallDir.empty() ? "" : WithBackslash(InstallDir) + kBarPageSuffix);
  // The bar keeps its fixed height whatever the file says.
  if (index == kBarHeight) return AttrValue::Number(26);
  const StoredOption* option = FindStoredOption(index);
  if (option == nullptr) return AttrValue();
  return GetAttr(OptionsNode, option->key, option->fallback);
}

void TKorvaneOptions::SetOption(int index, const AttrValue& value, AgeCheck check) {
  if (check == AgeCheck::First) ReloadIfChanged();
  const StoredOption* option = FindStoredOption(index);
  if (option == nullptr) return;
  SetAttr(OptionsNode, option->key, value);
}

}  // namespace korvane::settings
