#pragma once

#include <string>

// Files whose content the program runs or obeys (a module it loads, the
// registry it reads its modules from) are only as safe as the users who may
// change them.
namespace korvane::shell {

// Why `path` is not to be trusted, or "" when it is: the file itself and
// every folder on its real path must belong to root or to this user, and no
// other user may write them (a group of the owner alone may). A folder that
// everyone may write but whose
// sticky bit keeps them from replacing others' entries (/tmp) is fine as an
// ancestor. A path that does not exist is not judged here ("").
std::string WhyUntrusted(const std::string& path);

}  // namespace korvane::shell
