#include "formfill/PageFill.h"

#include <string>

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
  return record ? holder.append_copy(record) : pugi::xml_node();
}

}  // namespace

void FillPage(const std::shared_ptr<html::Document>& document, bool automatic) {
  settings::ReloadIfChanged();
  pugi::xml_document held;
  const pugi::xml_node site = Hold(held, settings::FindSite(document->Url(), false, true));
  if (site) {
    if (automatic && settings::GetAttr(site, "noauto", AttrValue::Truth(false)).ToTruth()) return;
    ForEachPageInput(*document, site, PutSavedValue);
  }
  if (CommonFieldsWanted(automatic)) {
    const pugi::xml_node commonFields =
        Hold(held, settings::CommonFieldsNode(*settings::SettingsDoc));
    if (commonFields) ForEachPageInput(*document, commonFields, PutCommonField);
  }
  if (!site) return;
  RunCompletionScript(document,
                      settings::GetAttr(site, "oncomplete", AttrValue::Text("")).ToText());
  const pugi::xml_node autolink = settings::AutolinkNode(site);
  if (autolink) AutoClick(*document, autolink);
}

pugi::xml_node FindInputRecord(html::InputElement& element, pugi::xml_node site) {
  const std::string action = FormActionOf(element);
  const std::string id = element.Id();
  const std::string name = element.Name();
  if (!site) return {};
  pugi::xml_node record;
  if (!id.empty()) record = settings::InputRecordById(site, id + action);
  if (!record && !name.empty()) record = settings::InputRecordByName(site, name + action);
  if (!action.empty()) {
    if (!record && !id.empty()) record = settings::InputRecordById(site, id);
    if (!record && !name.empty()) record = settings::InputRecordByName(site, name);
  }
  return record;
}

void PutSavedValue(const std::shared_ptr<html::InputElement>& element, pugi::xml_node site) {
  SkipOnError([&] {
    if (!element) throw Error("No element.");
    const pugi::xml_node record = FindInputRecord(*element, site);
    if (!record) return;
    const std::string current = element->Value();
    element->SetValue(settings::GetAttr(record, "value", AttrValue::Text(current)).ToText());
  });
}

}  // namespace korvane::formfill
