#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

// The settings document: its elements, the selections the system makes in it,
// and the only places where elements are added or removed (so that the site
// index of SiteLookup always knows when site records change).
namespace korvane::settings {

// "<korvane><sites/><options/></korvane>"
inline constexpr const char* kDefaultStructure = "<korvane><sites/><options/></korvane>";

// Parsing and writing options: attribute line breaks survive exactly, blank
// text between elements is dropped, no declaration and no indentation.
unsigned ParseFlags();
unsigned SaveFlags();

// Replaces the whole content of `doc` with `bytes`. Answers pugixml's result:
// when the bytes are not well-formed the document is empty.
pugi::xml_parse_result ParseDocument(pugi::xml_document& doc, const std::string& bytes);
// The same for a block from pugi's allocation function, which the document
// takes over (no copy of a large file).
pugi::xml_parse_result ParseDocumentOwning(pugi::xml_document& doc, void* buffer, std::size_t size);
// Replaces the whole content with the default structure.
void SetDefaultStructure(pugi::xml_document& doc);
// The serialised document, as the file holds it.
std::string SerializeDocument(const pugi::xml_document& doc);

// Fixed selections. Each returns an empty node when nothing matches.
pugi::xml_node SitesNode(const pugi::xml_document& doc);              // /korvane/sites
pugi::xml_node OptionsNode(const pugi::xml_document& doc);            // /korvane/options
pugi::xml_node RootNode(const pugi::xml_document& doc);               // /korvane
pugi::xml_node CommonFieldsNode(const pugi::xml_document& doc);       // /korvane/commonfields
std::vector<pugi::xml_node> AllSites(const pugi::xml_document& doc);  // /korvane/sites/site
// /korvane/sites/site[@default="-1" and @host=$host], in document order.
std::vector<pugi::xml_node> DefaultSitesOfHost(const pugi::xml_document& doc,
                                               const std::string& host);
// /korvane/sites/site/inbox[@ignored="1"]
std::vector<pugi::xml_node> MarkedInputRecords(const pugi::xml_document& doc);
std::vector<pugi::xml_node> InputRecords(pugi::xml_node site);  // ./inbox
// ./inbox[@id=$id] and ./inbox[@name=$name]: the first match, compared exactly.
pugi::xml_node InputRecordById(pugi::xml_node site, std::string_view id);
pugi::xml_node InputRecordByName(pugi::xml_node site, std::string_view name);
pugi::xml_node AutolinkNode(pugi::xml_node site);  // ./autolink

// Adds an element named `name` as the last child of `parent`.
pugi::xml_node AppendElement(pugi::xml_node parent, const char* name);
// A copy of `element` (with everything inside it) as the last child of
// `parent`, or an empty node when `element` is empty. Work that spans page
// calls or dialogs reads such copies, kept in a document of its own.
pugi::xml_node AppendCopy(pugi::xml_node parent, pugi::xml_node element);
// Removes the element and everything inside it.
void RemoveElement(pugi::xml_node element);

// Counts changes that may move site records (load, site added or removed, a
// site attribute set); the site index rebuilds when it changes.
unsigned SitesGeneration();
void NoteSitesChanged();
// Counts changes that may free nodes (a load, a removal): a handle taken
// before such a change no longer points into the document.
unsigned NodesGeneration();
void NoteNodesFreed();

}  // namespace korvane::settings
