#pragma once

#include <pugixml.hpp>
#include <string_view>
#include <unordered_map>

// Finding the input record that stands for one input of a page: the lookup
// that the fill and the options dialog's saving share, so the two never drift.
namespace korvane::settings {

// A site's input records by id and by name, the first of each key in
// document order, as ./inbox[@id=...] and ./inbox[@name=...] find them. Built
// once for a page, it makes each input's lookup cost the same however many
// records the site has. It points into the site record: keep it no longer.
class InputRecordIndex {
 public:
  explicit InputRecordIndex(pugi::xml_node site);
  pugi::xml_node ById(std::string_view id) const;
  pugi::xml_node ByName(std::string_view name) const;

 private:
  using Map = std::unordered_map<std::string_view, pugi::xml_node>;
  Map byId_;
  Map byName_;
};

// The record of an input with `id` and `name` in a form whose action is
// `action` ("" for none): by id + action, by name + action, then, when there
// is an action, by the bare id and by the bare name. Texts compare exactly;
// an input whose id and name are both empty has no record.
pugi::xml_node FindInputRecord(const InputRecordIndex& records, std::string_view id,
                               std::string_view name, std::string_view action);

}  // namespace korvane::settings
