#pragma once

#include <pugixml.hpp>

#include "settings/AttrValue.h"

namespace korvane::settings {

// The persisted options, reached by index. Every read goes to the document's
// options element, after the age check.
class TKorvaneOptions {
 public:
  enum Index {
    kAutoload = 0,
    kBarPage = 1,  // computed: the bar page's path
    kSaveSSL = 3,
    kBarHeight = 4,
    kHeaders = 5,
    kAutoloadCommon = 6,
    kAutosave = 7,
    kPasswordLength = 8,
    kPasswordCopy = 9,
    kShowFirst = 11,
    kUpdateExisting = 12,
  };

  // Whether a call first runs the age check. A command that checked once
  // and writes several values skips it, so that no reload in the middle
  // drops what it wrote before.
  enum class AgeCheck { First, Skip };

  AttrValue GetOption(int index, AgeCheck check = AgeCheck::First);
  void SetOption(int index, const AttrValue& value, AgeCheck check = AgeCheck::First);

  pugi::xml_node OptionsNode;
};

// The bar page below the installation folder.
inline constexpr const char* kBarPageSuffix = "HTML/dororeraz.html";

}  // namespace korvane::settings
