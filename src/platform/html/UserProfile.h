#pragma once

#include <memory>
#include <string>

// The host browser's profile of its user. On this platform it is a vCard
// (3.0 or 4.0) kept by the user in ProfilePath().
namespace korvane::html {

// The host browser's profile of its user (name, e-mail, address, phone).
// Attributes carry the browser's names ("vCard.Email", "vCard.Home.City", ...).
class UserProfile {
 public:
  virtual ~UserProfile() = default;
  // Forgets the requested attributes and what was shared.
  virtual void ClearRequest() = 0;
  virtual void AddReadRequest(const std::string& attribute) = 0;  // e.g. "vCard.Email"
  // Asks the user once whether to share the requested attributes (naming them),
  // via ui::CurrentDialogs().AskYesNo. Throws korvane::Error naming the file
  // when the profile cannot be read or is no vCard.
  virtual void DoReadRequest(int usage, const std::string& friendlyName,
                             const std::string& domain) = 0;
  // "" for an attribute not requested/not shared/absent.
  virtual std::string GetAttribute(const std::string& attribute) = 0;
};

// $XDG_CONFIG_HOME/korvane/profile.vcf (~/.config/korvane/profile.vcf by
// default); "" when there is no home folder.
std::string ProfilePath();

// The process's one profile: a request made through it stands until cleared.
std::shared_ptr<UserProfile> BrowserUserProfile();

}  // namespace korvane::html
