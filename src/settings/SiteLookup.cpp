#include "settings/SiteLookup.h"

#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "settings/SettingsDocument.h"
#include "settings/SettingsFile.h"

namespace korvane::settings {
namespace {

// Lets the maps be searched with a string_view, without building a string.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};
using NodesByText = std::unordered_map<std::string, pugi::xml_node, TextHash, std::equal_to<>>;

// Hash index of the site records, so a lookup costs the same with ten
// thousand sites as with ten. It holds the first record in document order per
// url, and per host the first record whose default is "-1" (exactly what the
// two selections /korvane/sites/site[@url=...] and [@host=... and
// @default="-1"] return). Every change that may move a site record bumps
// SitesGeneration(), and the index is rebuilt on the next lookup.
class SiteIndex {
 public:
  pugi::xml_node ByUrl(const pugi::xml_document& doc, std::string_view url) {
    Refresh(doc);
    auto found = byUrl_.find(url);
    return found == byUrl_.end() ? pugi::xml_node() : found->second;
  }

  pugi::xml_node DefaultOfHost(const pugi::xml_document& doc, std::string_view host) {
    Refresh(doc);
    auto found = defaultByHost_.find(host);
    return found == defaultByHost_.end() ? pugi::xml_node() : found->second;
  }

  // A record appended by FindSite: added without a rebuild. It is last in
  // document order, so it only becomes the entry for a url nobody had.
  void NoteAppended(pugi::xml_node site, const std::string& url) {
    if (!valid_) return;
    byUrl_.try_emplace(url, site);
    generation_ = SitesGeneration();
  }

 private:
  void Refresh(const pugi::xml_document& doc) {
    if (valid_ && generation_ == SitesGeneration() && document_ == &doc) return;
    byUrl_.clear();
    defaultByHost_.clear();
    for (pugi::xml_node site : AllSites(doc)) {
      if (pugi::xml_attribute url = site.attribute("url")) byUrl_.try_emplace(url.value(), site);
      pugi::xml_attribute host = site.attribute("host");
      if (host && std::strcmp(site.attribute("default").value(), "-1") == 0) {
        defaultByHost_.try_emplace(host.value(), site);
      }
    }
    valid_ = true;
    document_ = &doc;
    generation_ = SitesGeneration();
  }

  NodesByText byUrl_;
  NodesByText defaultByHost_;
  const pugi::xml_document* document_ = nullptr;
  unsigned generation_ = 0;
  bool valid_ = false;
};

SiteIndex siteIndex;

bool IsSiteAttribute(pugi::xml_node node, const char* name) {
  if (std::strcmp(node.name(), "site") != 0) return false;
  return std::strcmp(name, "url") == 0 || std::strcmp(name, "host") == 0 ||
         std::strcmp(name, "default") == 0;
}

}  // namespace

std::string AddressWithoutQuery(const std::string& address) {
  return address.substr(0, address.find('?'));
}

pugi::xml_node FindSite(const std::string& address, bool create, bool tryDefault) {
  const pugi::xml_document& doc = *SettingsDoc;
  pugi::xml_node site = siteIndex.ByUrl(doc, address);
  if (!site && tryDefault && address.find('?') != std::string::npos) {
    site = siteIndex.DefaultOfHost(doc, AddressWithoutQuery(address));
  }
  if (!site && create) {
    site = SitesNode(doc).append_child("site");
    site.append_attribute("url").set_value(address.c_str());
    site.append_attribute("host").set_value(AddressWithoutQuery(address).c_str());
    siteIndex.NoteAppended(site, address);
  }
  return site;
}

AttrValue GetAttr(pugi::xml_node node, const char* name, const AttrValue& fallback) {
  if (!node) return fallback;
  pugi::xml_attribute attribute = node.attribute(name);
  if (!attribute) return fallback;
  return AttrValue::Text(attribute.value());
}

void SetAttr(pugi::xml_node node, const char* name, const AttrValue& value) {
  if (node.type() != pugi::node_element) return;
  if (IsSiteAttribute(node, name)) NoteSitesChanged();
  pugi::xml_attribute attribute = node.attribute(name);
  if (!attribute) attribute = node.append_attribute(name);
  attribute.set_value(value.ToText().c_str());
}

void RemoveAttr(pugi::xml_node node, const char* name) {
  if (node.type() != pugi::node_element) return;
  if (IsSiteAttribute(node, name)) NoteSitesChanged();
  node.remove_attribute(name);
}

}  // namespace korvane::settings
