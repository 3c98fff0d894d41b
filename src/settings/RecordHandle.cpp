/*
 * Keeps records usable across reloads by comparing a stored node generation with the current one.
 * A site handle finds its record again by the url it read at construction; a plain node handle
 * refuses instead.
 */
#include "settings/RecordHandle.h"

#include "platform/Error.h"
#include "settings/SettingsDocument.h"
#include "settings/SiteLookup.h"

namespace korvane::settings {

SiteHandle::SiteHandle(pugi::xml_node site)
    : address_(site.attribute("url").value()),
      node_(site),
      generation_(NodesGeneration()),
      held_(static_cast<bool>(site)) {}

pugi::xml_node SiteHandle::Get() const {
  // A handle built from an empty node answers empty and never throws.
  if (!held_) return {};
  if (generation_ != NodesGeneration()) {
    node_ = FindSite(address_, false, false);
    generation_ = NodesGeneration();
  }
  if (!node_) {
    throw Error("The saved data of " + address_ +
                " is no longer in the settings; another window may have deleted it.");
  }
  return node_;
}

NodeHandle::NodeHandle(pugi::xml_node node) : node_(node), generation_(NodesGeneration()) {}

pugi::xml_node NodeHandle::Get() const {
  if (node_ && generation_ != NodesGeneration()) {
    throw Error("The settings were reloaded while this was open; open it again.");
  }
  return node_;
}

}  // namespace korvane::settings
