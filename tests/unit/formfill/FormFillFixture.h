#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <pugixml.hpp>
#include <string>

#include "fakes/FakeDocument.h"
#include "fakes/FakeScriptFactory.h"
#include "platform/script/ScriptControl.h"
#include "platform/shell/Clipboard.h"
#include "settings/SettingsDocument.h"
#include "settings/SettingsFile.h"

namespace korvane::formfill {

// A settings document held in memory only (no settings path: nothing is saved
// and the age check keeps the document), a fake page at kPageUrl, a fake
// script engine writing to the page's event log, and a recording clipboard.
class FormFillTest : public ::testing::Test {
 protected:
  static constexpr const char* kPageUrl = "http://a.example/login";

  FormFillTest() {
    script::InstallScriptFactory(&scripts);
    shell::InstallClipboard(&clipboard);
    scripts.SetLog(page->SharedLog());
    LoadSettingsText(settings::kDefaultStructure);
  }

  ~FormFillTest() override {
    settings::SettingsShutdown();
    script::InstallScriptFactory(nullptr);
    shell::InstallClipboard(nullptr);
  }

  void LoadSettingsText(const std::string& text) {
    settings::SettingsShutdown();
    settings::SettingsDoc = std::make_unique<pugi::xml_document>();
    ASSERT_TRUE(settings::ParseDocument(*settings::SettingsDoc, text)) << text;
    settings::BindOptions();
  }

  // Appends an element named `name` with the given attributes to `parent`.
  static pugi::xml_node Add(pugi::xml_node parent, const char* name,
                            std::initializer_list<std::pair<const char*, std::string>> attributes) {
    pugi::xml_node element = settings::AppendElement(parent, name);
    for (const auto& [key, value] : attributes) element.append_attribute(key) = value.c_str();
    return element;
  }

  static pugi::xml_node AddSite(
      const std::string& url,
      std::initializer_list<std::pair<const char*, std::string>> more = {}) {
    pugi::xml_node site = Add(settings::SitesNode(*settings::SettingsDoc), "site",
                              {{"url", url}, {"host", url.substr(0, url.find('?'))}});
    for (const auto& [key, value] : more) site.append_attribute(key) = value.c_str();
    return site;
  }

  static pugi::xml_node AddCommonFields(
      std::initializer_list<std::pair<const char*, std::string>> values) {
    return Add(settings::RootNode(*settings::SettingsDoc), "commonfields", values);
  }

  std::shared_ptr<fakes::FakeDocument> page = std::make_shared<fakes::FakeDocument>(kPageUrl);
  fakes::FakeScriptFactory scripts;
  shell::RecordingClipboard clipboard;
};

}  // namespace korvane::formfill
