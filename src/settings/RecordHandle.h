#pragma once

#include <pugixml.hpp>
#include <string>

// Holding a record of the settings document across page calls, dialogs and
// age checks, any of which may reload the document and free its nodes.
namespace korvane::settings {

// A site record held by its address. While the document has freed no node
// since, Get() answers the record itself; after a reload or a removal it
// finds the record again by its address, and throws korvane::Error when
// there is none any more. Never a freed node.
class SiteHandle {
 public:
  SiteHandle() = default;
  explicit SiteHandle(pugi::xml_node site);

  pugi::xml_node Get() const;
  const std::string& Address() const { return address_; }
  bool Empty() const { return !held_; }

 private:
  std::string address_;
  mutable pugi::xml_node node_;
  mutable unsigned generation_ = 0;
  bool held_ = false;
};

// Any node, held only while the document has freed no node since it was
// taken: Get() then throws korvane::Error instead of answering a node that
// may be gone.
class NodeHandle {
 public:
  NodeHandle() = default;
  explicit NodeHandle(pugi::xml_node node);

  pugi::xml_node Get() const;

 private:
  pugi::xml_node node_;
  unsigned generation_ = 0;
};

}  // namespace korvane::settings
