/*
 * Indexes a site's inbox records by id and by name, then resolves one page input against that
 * index, trying keys with the form action appended before the bare ones. The keys are views into
 * the document's attribute text, so the index is valid only while those nodes live.
 */
#include "settings/InputRecords.h"

#include <string>

namespace korvane::settings {
namespace {

void Keep(std::unordered_map<std::string_view, pugi::xml_node>& map, pugi::xml_node record,
          const char* key) {
  const pugi::xml_attribute attribute = record.attribute(key);
  // emplace leaves an existing key alone, so the first record in document order keeps each id or
  // name.
  if (attribute) map.emplace(attribute.value(), record);
}

pugi::xml_node Find(const std::unordered_map<std::string_view, pugi::xml_node>& map,
                    std::string_view key) {
  const auto found = map.find(key);
  return found == map.end() ? pugi::xml_node() : found->second;
}

}  // namespace

InputRecordIndex::InputRecordIndex(pugi::xml_node site) {
  for (pugi::xml_node record : site.children("inbox")) {
    Keep(byId_, record, "id");
    Keep(byName_, record, "name");
  }
}

pugi::xml_node InputRecordIndex::ById(std::string_view id) const {
  return Find(byId_, id);
}

pugi::xml_node InputRecordIndex::ByName(std::string_view name) const {
  return Find(byName_, name);
}

pugi::xml_node FindInputRecord(const InputRecordIndex& records, std::string_view id,
                               std::string_view name, std::string_view action) {
  pugi::xml_node record;
  // With id "user" and action "/login", the key looked up is "user/login".
  if (!id.empty()) record = records.ById(std::string(id).append(action));
  if (!record && !name.empty()) record = records.ByName(std::string(name).append(action));
  // With no action, the first two lookups already used the bare id and name, so they are not
  // repeated.
  if (!action.empty()) {
    if (!record && !id.empty()) record = records.ById(id);
    if (!record && !name.empty()) record = records.ByName(name);
  }
  return record;
}

}  // namespace korvane::settings
