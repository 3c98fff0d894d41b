#pragma once

#include <pugixml.hpp>
#include <string>

#include "settings/AttrValue.h"

namespace korvane::settings {

// The site record of `address` in SettingsDoc: the first record whose url is
// exactly the address; else, with `tryDefault` and an address holding "?", the
// first record whose host is the address before its first "?" and whose
// default is "-1"; else, with `create`, a new record (url and host set)
// appended to /korvane/sites. An empty node when none.
pugi::xml_node FindSite(const std::string& address, bool create, bool tryDefault);

// The address before its first "?" (the whole address when it has none).
std::string AddressWithoutQuery(const std::string& address);

// The attribute's text when present (even empty), else `fallback` unchanged.
AttrValue GetAttr(pugi::xml_node node, const char* name, const AttrValue& fallback);
// Creates or replaces the attribute; nothing for an empty node.
void SetAttr(pugi::xml_node node, const char* name, const AttrValue& value);
// Removes the attribute when present; nothing for an empty node.
void RemoveAttr(pugi::xml_node node, const char* name);

}  // namespace korvane::settings
