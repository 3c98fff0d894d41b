#include "app/SiteEditor.h"

namespace korvane::app {

// The options dialog is not part of the program yet: until it is, Edit
// opens nothing. This is the one place that opens it.
void OpenSiteEditor(QWidget* owner, const std::string& url) {
  (void)owner;
  (void)url;
}

}  // namespace korvane::app
