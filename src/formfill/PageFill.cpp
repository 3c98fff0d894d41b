#include "formfill/PageFill.h"

#include <string>

#include "formfill/AutoClick.h"
#include "formfill/CommonFields.h"
#include "formfill/CompletionScript.h"
#include "formfill/PageWalk.h"
#include "platform/Error.h"
#include "settings/InputRecords.h"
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

using settings::InputRecordIndex;

// The four tries of FindInputRecord, with the element's texts.
pugi::xml_node FindRecord(html::InputElement& element, const InputRecordIndex& records) {
  return settings::FindInputRecord(records, element.Id(), element.Name(), FormActionOf(element));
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
  }
  // The saved values travel ahead of the common fields' call, and the page
  // library sees what the page's own script filled in reaction to them.
  if (CommonFieldsWanted(automatic)) {
    const pugi::xml_node commonFields =
        Hold(held, settings::CommonFieldsNode(*settings::SettingsDoc));
    if (commonFields) PutCommonFields(*document, commonFields);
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
