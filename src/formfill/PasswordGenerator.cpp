/*
 * Makes a random password and writes it into a page's empty password inputs. GeneratePassword
 * reads the length option, builds the text with MakePassword, then walks the page with
 * PutGeneratedPassword, which reads GeneratedPassword and counts its writes in
 * passwordInputsFilled. Both globals are shared state, so the count is right only when
 * PutGeneratedPassword runs within GeneratePassword, which resets it just before the walk.
 */
#include "formfill/PasswordGenerator.h"

#include "formfill/CommonFields.h"
#include "formfill/PageWalk.h"
#include "platform/Error.h"
#include "platform/shell/Clipboard.h"
#include "settings/KorvaneOptions.h"
#include "settings/SettingsFile.h"

namespace korvane::formfill {

std::string GeneratedPassword;

namespace {

// The inputs PutGeneratedPassword wrote during the running generation.
int passwordInputsFilled = 0;

std::int64_t PasswordLengthOption() {
  const std::int64_t length =
      settings::Options->GetOption(settings::TKorvaneOptions::kPasswordLength).ToNumber();
  // A length of zero or less passes here and makes an empty password.
  if (length > kMaxPasswordLength)
    throw Error("The password length " + std::to_string(length) + " is too large.");
  return length;
}

char NextPasswordCharacter(random::RandomSource& source) {
  // All four draws every time, so each kind has the same one-third chance.
  const char digit = static_cast<char>('0' + random::UniformBelow(source, 9));
  const char capital = static_cast<char>('A' + random::UniformBelow(source, 25));
  const char small = static_cast<char>('a' + random::UniformBelow(source, 25));
  switch (random::UniformBelow(source, 3)) {
    case 0:
      return digit;
    case 1:
      return capital;
    default:
      return small;
  }
}

}  // namespace

std::string MakePassword(std::int64_t length, random::RandomSource& source) {
  std::string password;
  for (std::int64_t i = 0; i < length; ++i) password += NextPasswordCharacter(source);
  return password;
}

GeneratedPasswordResult GeneratePassword(html::WebBrowser& browser) {
  // Emptied first so that, when the length option throws, no password of an earlier generation is
  // left behind.
  GeneratedPassword.clear();
  GeneratedPassword = MakePassword(PasswordLengthOption(), random::CurrentRandomSource());
  GeneratedPasswordResult result;
  // An empty password would blank the user's clipboard and fire the page's
  // input events for nothing.
  if (GeneratedPassword.empty()) return result;
  const std::shared_ptr<html::Document> document = browser.CurrentDocument();
  if (!document) throw Error("The browser shows no page.");
  passwordInputsFilled = 0;
  ForEachPageInput(*document, pugi::xml_node(), PutGeneratedPassword);
  // Flushed before the result is built, so a failed write comes out as an error before any count
  // is reported.
  document->Flush();
  result.inputs = passwordInputsFilled;
  if (settings::Options->GetOption(settings::TKorvaneOptions::kPasswordCopy).ToTruth()) {
    shell::CurrentClipboard().SetSecret(GeneratedPassword, kPasswordClipboardTime);
    result.onClipboard = true;
  }
  return result;
}

void PutGeneratedPassword(const std::shared_ptr<html::InputElement>& element, pugi::xml_node) {
  SkipOnError([&] {
    if (!element) throw Error("No element.");
    // The type is compared upper-cased, so "password" and "Password" both match; an input that
    // already holds text is never overwritten.
    if (AsciiUpper(element->Type()) == "PASSWORD" && element->Value().empty() &&
        TakesPassword(*element)) {
      element->SetValue(GeneratedPassword);
      ++passwordInputsFilled;
    }
  });
}

}  // namespace korvane::formfill
