#pragma once

#include <string>

class QWidget;

namespace korvane::app {

// Opens the saved data of the site at `url` for editing: the options dialog
// on that site's pages, modal, owned by `owner`, destroyed when it closes.
void OpenSiteEditor(QWidget* owner, const std::string& url);

}  // namespace korvane::app
