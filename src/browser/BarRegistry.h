#pragma once

#include <string>
#include <vector>

// The explorer bars that the registry offers a browser window, found the way
// the browser finds them: a toolbar button under either Extensions root (the
// user's entry winning over the machine's for the same button) whose handler
// is the explorer-bar one, naming a band class that is in the category of
// horizontal explorer bars, whose module is named under InProcServer32.
namespace korvane::browser {

struct RegisteredBar {
  std::string buttonId;    // the button's key, "{...}"
  std::string buttonText;  // its caption
  std::string bandClsid;   // "{...}", as the registry writes it
  std::string modulePath;  // the band's module, as registered
};

inline constexpr const char* kExtensionsKey = "Software\\Microsoft\\Internet Explorer\\Extensions";
inline constexpr const char* kExplorerBarHandler = "{E0DD6CAB-2D10-11D2-8F1A-0000F87ABD16}";
inline constexpr const char* kHorizontalBarCategory = "{00021494-0000-0000-C000-000000000046}";

// Every usable bar, in the order of the buttons' keys. A hive file that
// users other than its owner and root may change is not read at all: it
// could name any module to run. Why each was refused goes to `refused`.
std::vector<RegisteredBar> FindRegisteredBars(std::vector<std::string>* refused = nullptr);

}  // namespace korvane::browser
