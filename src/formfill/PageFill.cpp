#include "formfill/PageFill.h"

#include <string>
#include <string_view>
#include <unordered_map>

#include "formfill/AutoClick.h"
#include "formfill/CommonFields.h"
#include "formfill/CompletionScript.h"
#include "formfill/PageWalk.h"
#include "platform/Error.h"
#include "settings/KorvaneOptions.h"
#include "settings/SettingsDocument.h"
#include "settings/SettingsFile.h"
#include "settings/SiteLookup.h"

namespace korvane::formfill {
namespace {

using settings::AttrValue;

bool CommonFieldsWanted(bool automatic) {
  if (!automatic) return true;
  return settings::Options->GetOption(settings::TKorvaneOptions::kAutoloadCommon).ToTruth();
}

// A copy of the record in `holder`, or an empty node. Page calls may spin the
// event loop while the web engine answers, and a command handled meanwhile may
// reload the settings document; the fill reads its own copies so that no node
// it holds can go stale under it.
pugi::xml_node Hold(pugi::xml_document& holder, pugi::xml_node record) {
  return settings::AppendCopy(holder, record);
}

// The site's input records by id and by name, the first of each key in
// document order, as ./inbox[@id=...] and ./inbox[@name=...] find them.
// Built once per fill, a page of n inputs costs n lookups instead of n scans
// over the site's records.
class InputRecordIndex {
 public:
  explicit InputRecordIndex(pugi::xml_node site) {
    for (pugi::xml_node record : site.children("inbox")) {
      Keep(byId_, record, "id");
      Keep(byName_, record, "name");
    }
  }
  pugi::xml_node ById(std::string_view id) const { return Find(byId_, id); }
  pugi::xml_node ByName(std::string_view name) const { return Find(byName_, name); }

 private:
  using Map = std::unordered_map<std::string_view, pugi::xml_node>;
  static void Keep(Map& map, pugi::xml_node record, const char* key) {
    const pugi::xml_attribute attribute = record.attribute(key);
    if (attribute) map.emplace(attribute.value(), record);
  }
  static pugi::xml_node Find(const Map& map, std::string_view key) {
    const auto found = map.find(key);
    return found == map.end() ? pugi::xml_node() : found->second;
  }

  Map byId_;
  Map byName_;
};

// The four tries of FindInputRecord.
pugi::xml_node FindRecord(html::InputElement& element, const InputRecordIndex& records) {
  const std::string action = FormActionOf(element);
  const std::string id = element.Id();
  const std::string name = element.Name();
  pugi::xml_node record;
  if (!id.empty()) record = records.ById(id + action);
  if (!record && !name.empty()) record = records.ByName(name + action);
  if (!action.empty()) {
    if (!record && !id.empty()) record = records.ById(id);
    if (!record && !name.empty()) record = records.ByName(name);
  }
  return record;
}

// Writes the record's value into the element; nothing without a record.
void PutValueOfRecord(const std::shared_ptr<html::InputElement>& element,
                      const InputRecordIndex& records) {
  SkipOnError([&] {
    if (!element) throw Error("No element.");
    const pugi::xml_node record = FindRecord(*element, records);
    if (!record) return;
    const std::string current = element->Value();
    element->SetValue(settings::GetAttr(record, "value", AttrValue::Text(current)).ToText());
  });
}

// PutSavedValue over the whole page, with the site's records indexed once.
void PutSavedValues(html::Document& document, pugi::xml_node site) {
  const InputRecordIndex records(site);
  ForEachPageInput(document, site,
                   [&records](const std::shared_ptr<html::InputElement>& element, pugi::xml_node) {
                     PutValueOfRecord(element, records);
                   });
}

}  // namespace

void FillPage(const std::shared_ptr<html::Document>& document, bool automatic) {
  settings::ReloadIfChanged();
  pugi::xml_document held;
  const pugi::xml_node site = Hold(held, settings::FindSite(document->Url(), false, true));
  if (site) {
    if (automatic && settings::GetAttr(site, "noauto", AttrValue::Truth(false)).ToTruth()) return;
    PutSavedValues(*document, site);
    // The answer carries what the page's own script filled in reaction, so
    // the common fields see those inputs as not empty.
    document->Flush();
  }
  if (CommonFieldsWanted(automatic)) {
    const pugi::xml_node commonFields =
        Hold(held, settings::CommonFieldsNode(*settings::SettingsDoc));
    if (commonFields) ForEachPageInput(*document, commonFields, PutCommonField);
  }
  if (site) {
    RunCompletionScript(document,
                        settings::GetAttr(site, "oncomplete", AttrValue::Text("")).ToText());
    const pugi::xml_node autolink = settings::AutolinkNode(site);
    if (autolink) AutoClick(*document, autolink);
  }
  document->Flush();
}

pugi::xml_node FindInputRecord(html::InputElement& element, pugi::xml_node site) {
  return FindRecord(element, InputRecordIndex(site));
}

void PutSavedValue(const std::shared_ptr<html::InputElement>& element, pugi::xml_node site) {
  PutValueOfRecord(element, InputRecordIndex(site));
}

}  // namespace korvane::formfill
