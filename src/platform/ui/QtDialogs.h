#pragma once

#include "platform/ui/Dialogs.h"

namespace korvane::ui {

// The dialogs as real Qt windows, owned by no window. Texts show as plain
// text: messages carry page addresses and saved values, which must never be
// read as markup.
class QtDialogs : public Dialogs {
 public:
  bool OpensWindows() const override { return true; }
  void Message(const std::string& caption, const std::string& text, Icon icon) override;
  bool AskYesNo(const std::string& caption, const std::string& text, Icon icon) override;
  std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                      const std::string& initial, bool hidden = false) override;
  std::optional<std::string> OpenFileName(const std::string& caption, const std::string& filter,
                                          const std::string& startFolder) override;
  std::optional<std::string> SaveFileName(const std::string& caption, const std::string& filter,
                                          const std::string& startFolder) override;
};

}  // namespace korvane::ui
