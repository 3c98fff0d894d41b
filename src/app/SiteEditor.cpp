/*
 * Forwards editing of a saved site to the options dialog.
 */
#include "app/SiteEditor.h"

#include "options_dialog/TfrmOptions.h"

namespace korvane::app {

void OpenSiteEditor(QWidget* owner, const std::string& url) {
  options_dialog::EditSavedSite(owner, url);
}

}  // namespace korvane::app
