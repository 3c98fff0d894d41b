/*
 * Wraps the settings document: parsing and serialising it, the fixed XPath selections and child
 * scans, and the helpers that add or remove elements. Two counters record change: sitesGeneration
 * advances when site records may have moved, and nodesGeneration when nodes may have been freed.
 * Every freeing also advances the sites counter. Handles and the site index compare these counters
 * to tell a stale node from a live one.
 */
#include "settings/SettingsDocument.h"

#include <cstring>

#include "settings/SettingsFile.h"

namespace korvane::settings {
namespace {

// Changed only through NoteSitesChanged and NoteNodesFreed; both start at zero and only count up.
unsigned sitesGeneration = 0;
unsigned nodesGeneration = 0;

// Fixed selections are compiled once, on first use. Values that come from
// pages or users are bound as variables or compared directly, never spliced
// into an expression.
pugi::xml_node SelectSingle(const pugi::xml_document& doc, const pugi::xpath_query& query) {
  // select_node answers the first match in document order; when nothing matches, node() is an
  // empty node.
  return doc.select_node(query).node();
}

std::vector<pugi::xml_node> SelectList(const pugi::xml_document& doc,
                                       const pugi::xpath_query& query) {
  std::vector<pugi::xml_node> nodes;
  for (const pugi::xpath_node& match : doc.select_nodes(query)) nodes.push_back(match.node());
  return nodes;
}

bool AttributeEquals(pugi::xml_node node, const char* name, std::string_view value) {
  pugi::xml_attribute attribute = node.attribute(name);
  // A missing attribute matches no value.
  return attribute && std::string_view(attribute.value()) == value;
}

pugi::xml_node FirstChildWith(pugi::xml_node parent, const char* childName,
                              const char* attributeName, std::string_view value) {
  // A linear scan in document order, so the first child with exactly this value wins, as in
  // InputRecordIndex.
  for (pugi::xml_node child : parent.children(childName)) {
    if (AttributeEquals(child, attributeName, value)) return child;
  }
  return {};
}

}  // namespace

unsigned ParseFlags() {
  // Attribute values keep their line breaks and tabs (the completion script);
  // the default would turn them into blanks.
  return pugi::parse_default & ~pugi::parse_wconv_attribute;
}

unsigned SaveFlags() {
  return pugi::format_raw | pugi::format_no_declaration;
}

pugi::xml_parse_result ParseDocument(pugi::xml_document& doc, const std::string& bytes) {
  // Counted before loading because load_buffer frees the old nodes whether or not the new bytes
  // parse.
  NoteNodesFreed();
  pugi::xml_parse_result result =
      doc.load_buffer(bytes.data(), bytes.size(), ParseFlags(), pugi::encoding_auto);
  // reset clears whatever a failed parse left, so the document is empty rather than partly built.
  if (!result) doc.reset();
  return result;
}

pugi::xml_parse_result ParseDocumentOwning(pugi::xml_document& doc, void* buffer,
                                           std::size_t size) {
  NoteNodesFreed();
  pugi::xml_parse_result result =
      doc.load_buffer_inplace_own(buffer, size, ParseFlags(), pugi::encoding_auto);
  if (!result) doc.reset();
  return result;
}

void SetDefaultStructure(pugi::xml_document& doc) {
  ParseDocument(doc, kDefaultStructure);
}

std::string SerializeDocument(const pugi::xml_document& doc) {
  struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, std::size_t size) override {
      text.append(static_cast<const char*>(data), size);
    }
  } writer;
  // An empty indent with format_raw writes everything on one line, in UTF-8 whatever encoding was
  // loaded.
  doc.save(writer, "", SaveFlags(), pugi::encoding_utf8);
  return std::move(writer.text);
}

pugi::xml_node SitesNode(const pugi::xml_document& doc) {
  // Compiled on the first call and kept; the query holds no document, so it serves every later
  // load.
  static const pugi::xpath_query query("/korvane/sites");
  return SelectSingle(doc, query);
}

pugi::xml_node OptionsNode(const pugi::xml_document& doc) {
  static const pugi::xpath_query query("/korvane/options");
  return SelectSingle(doc, query);
}

pugi::xml_node RootNode(const pugi::xml_document& doc) {
  static const pugi::xpath_query query("/korvane");
  return SelectSingle(doc, query);
}

pugi::xml_node CommonFieldsNode(const pugi::xml_document& doc) {
  static const pugi::xpath_query query("/korvane/commonfields");
  return SelectSingle(doc, query);
}

std::vector<pugi::xml_node> AllSites(const pugi::xml_document& doc) {
  static const pugi::xpath_query query("/korvane/sites/site");
  return SelectList(doc, query);
}

std::vector<pugi::xml_node> DefaultSitesOfHost(const pugi::xml_document& doc,
                                               const std::string& host) {
  // The query keeps a pointer to this set, so both are function statics that live equally long.
  static pugi::xpath_variable_set variables = [] {
    pugi::xpath_variable_set set;
    set.add("host", pugi::xpath_type_string);
    return set;
  }();
  static const pugi::xpath_query query("/korvane/sites/site[@default=\"-1\" and @host=$host]",
                                       &variables);
  // set copies the text into the shared variable before each evaluation, so the caller's string
  // need not outlive the call.
  variables.set("host", host.c_str());
  return SelectList(doc, query);
}

std::vector<pugi::xml_node> MarkedInputRecords(const pugi::xml_document& doc) {
  static const pugi::xpath_query query("/korvane/sites/site/inbox[@ignored=\"1\"]");
  return SelectList(doc, query);
}

std::vector<pugi::xml_node> InputRecords(pugi::xml_node site) {
  std::vector<pugi::xml_node> records;
  for (pugi::xml_node record : site.children("inbox")) records.push_back(record);
  return records;
}

pugi::xml_node InputRecordById(pugi::xml_node site, std::string_view id) {
  return FirstChildWith(site, "inbox", "id", id);
}

pugi::xml_node InputRecordByName(pugi::xml_node site, std::string_view name) {
  return FirstChildWith(site, "inbox", "name", name);
}

pugi::xml_node AutolinkNode(pugi::xml_node site) {
  return site.child("autolink");
}

pugi::xml_node AppendElement(pugi::xml_node parent, const char* name) {
  // Only a new site element bumps the site counter; any other added child moves no site record and
  // frees nothing.
  if (std::strcmp(name, "site") == 0) NoteSitesChanged();
  return parent.append_child(name);
}

pugi::xml_node AppendCopy(pugi::xml_node parent, pugi::xml_node element) {
  if (!element) return {};
  // Copies into a document of their own change no site record of ours.
  if (SettingsDoc && parent.root() == SettingsDoc->root()) NoteSitesChanged();
  return parent.append_copy(element);
}

void RemoveElement(pugi::xml_node element) {
  if (!element) return;
  // Whatever is removed may hold site records (the root does), and handles
  // to anything inside it are gone with it.
  NoteNodesFreed();
  element.parent().remove_child(element);
}

unsigned SitesGeneration() {
  return sitesGeneration;
}

void NoteSitesChanged() {
  ++sitesGeneration;
}

unsigned NodesGeneration() {
  return nodesGeneration;
}

void NoteNodesFreed() {
  // A freed node may have been a site record, so the site counter advances too; otherwise the site
  // index would keep freed nodes.
  ++nodesGeneration;
  ++sitesGeneration;
}

}  // namespace korvane::settings
