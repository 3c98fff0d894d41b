/*
 * Tests the word reading that maps an input's texts to a row of the common fields. SplitWords
 * breaks names and labels into lower-case words at case changes, letter-digit changes and
 * punctuation, keeping accented and Turkish letters. ReadInputWords turns the words of a label,
 * name, id and placeholder into a verdict. The verdict names one row, keeps the input out of every
 * field, or says nothing, and for the expiry row it also tells month from year. The Read helper
 * folds a verdict into one int so the tables can list rows and both negative outcomes side by
 * side.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formfill/FieldWords.h"

namespace korvane::formfill {
namespace {

// Breaks happen at a capital after a small letter ("firstName"), at punctuation and brackets, and
// between letters and digits ("address2"). An all-capital run stays one word ("SSN"), and a lone
// "*" yields no word. Lower-casing handles non-ASCII letters: "Şİfre" becomes "şifre".
TEST(FieldWords, SplitsNamesAndLabelsIntoLowerCaseWords) {
  const struct {
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {"firstName", {"first", "name"}},
      {"billing_address-line.2", {"billing", "address", "line", "2"}},
      {"RegisterForm[vorname]", {"register", "form", "vorname"}},
      {"phones[0].number", {"phones", "0", "number"}},
      {"address2", {"address", "2"}},
      {"E-mail address *", {"e", "mail", "address"}},
      {"Nom d'utilisateur", {"nom", "d", "utilisateur"}},
      {"PRÉNOM", {"prénom"}},
      {"Şİfre", {"şifre"}},
      {"SSN", {"ssn"}},
      {"", {}},
  };
  // The empty text gives an empty list, not one empty word.
  for (const auto& c : cases) EXPECT_EQ(SplitWords(c.text), c.words) << c.text;
}

// Both are negative, so they can never equal a row index, which starts at 0.
constexpr int kNothing = -1, kKeepOut = -2;

int Read(const InputTexts& texts) {
  const WordVerdict verdict = ReadInputWords(texts);
  // A keep-out verdict is checked first. A field verdict yields its row, and any other kind
  // becomes kNothing.
  if (verdict.kind == WordVerdict::Kind::kKeepOut) return kKeepOut;
  return verdict.kind == WordVerdict::Kind::kField ? verdict.row : kNothing;
}

// The rows as these cases use them: 0 user name, 1 password, 2 e-mail, 3 first name, 4 last name,
// 5 middle name, 6 company, 7 street, 8 second address line, 9 city, 10 state, 11 postal code, 12
// country, 13 phone, 15 card number, 16 expiry date.
TEST(FieldWords, LabelsAndNamesInEightLanguagesNameTheirField) {
  const struct {
    const char* label;
    int row;
  } cases[] = {
      {"First name", 3},
      {"Vorname", 3},
      {"Prénom", 3},
      {"Nombre", 3},
      {"Nome", 3},
      {"Voornaam", 3},
      {"Last name", 4},
      {"Nachname", 4},
      {"Nom de famille", 4},
      {"Apellidos", 4},
      {"Cognome", 4},
      {"Sobrenome", 4},
      {"Achternaam", 4},
      {"Soyadı", 4},
      {"Middle name", 5},
      {"Company name", 6},
      {"Firma", 6},
      {"Société", 6},
      {"Empresa", 6},
      {"Azienda", 6},
      {"Bedrijf", 6},
      {"Şirket", 6},
      {"Street address", 7},
      {"Straße", 7},
      {"Adresse", 7},
      {"Dirección", 7},
      {"Indirizzo", 7},
      {"Endereço", 7},
      {"Adres", 7},
      {"Address line 2", 8},
      {"Apt, suite, unit", 8},
      {"City", 9},
      {"Stadt", 9},
      {"Ville", 9},
      {"Ciudad", 9},
      {"Città", 9},
      {"Cidade", 9},
      {"Woonplaats", 9},
      {"Şehir", 9},
      {"State / Province", 10},
      {"Bundesland", 10},
      {"Provincia", 10},
      {"ZIP code", 11},
      {"Postleitzahl", 11},
      {"Code postal", 11},
      {"Código postal", 11},
      {"CAP", 11},
      {"Postcode", 11},
      {"Posta kodu", 11},
      {"Country", 12},
      {"Pays", 12},
      {"Ülke", 12},
      {"Phone number", 13},
      {"Telefonnummer", 13},
      {"Téléphone", 13},
      {"Teléfono", 13},
      {"Cep telefonu", 13},
      {"E-mail", 2},
      {"Courriel", 2},
      {"Correo electrónico", 2},
      {"E-posta", 2},
      {"Password", 1},
      {"Passwort", 1},
      {"Mot de passe", 1},
      {"Contraseña", 1},
      {"Senha", 1},
      {"Wachtwoord", 1},
      {"Şifre", 1},
      {"Username", 0},
      {"Benutzername", 0},
      {"Nom d'utilisateur", 0},
      {"Nombre de usuario", 0},
      {"Gebruikersnaam", 0},
      {"Kullanıcı adı", 0},
      {"Card number", 15},
      {"Kartennummer", 15},
      {"Número de tarjeta", 15},
      {"Expiration date", 16},
      {"MM/YY", 16},
      {"Gültig bis", 16},
      // Specific beats generic: the longer phrase, else the later one.
      {"Email address", 2},
      {"Username or email", 2},
      {"Shipping address line 2", 8},
      {"Address line 1", 7},
      {"Mobile number or email", 13},
      // Fields no common field serves keep every field out.
      {"Name on card", kKeepOut},
      {"Cardholder name", kKeepOut},
      {"Full name", kKeepOut},
      {"Security code (CVV)", kKeepOut},
      {"Date of birth", kKeepOut},
      {"Search", kKeepOut},
      {"Coupon code", kKeepOut},
      {"One-time code", kKeepOut},
      {"Captcha", kKeepOut},
      {"Security answer", kKeepOut},
      {"Karteninhaber", kKeepOut},
      {"Ad Soyad", kKeepOut},
      // Confirmations are the field they confirm.
      {"Confirm email", 2},
      {"Re-enter password", 1},
      {"E-Mail wiederholen", 2},
      // "Name" alone asks for the whole name.
      {"Name", kKeepOut},
      {"Comments", kNothing},
      {"Phone extension", kKeepOut},
      {"Zip code", 11},
      {"Card holder street", 7},
      {"Loyalty card number", kKeepOut},
      {"Please leave this field empty", kKeepOut},
      {"", kNothing},
  };
  // Only the label is set, so each case tests the label words alone.
  for (const auto& c : cases) EXPECT_EQ(Read({.label = c.label}), c.row) << c.label;
}

// A label that names a field wins: "Email" over the name "username". The label "Name" alone keeps
// out, yet with the name "firstName" it gives row 3, while with "payment[name]" it still keeps
// out. When the name says nothing ("x1"), the id decides. The placeholder "Search" keeps out under
// a silent name, but the label "Street" outweighs the placeholder that mentions search.
TEST(FieldWords, TheLabelDecidesBeforeTheNameTheIdAndThePlaceholder) {
  const struct {
    InputTexts texts;
    int row;
  } cases[] = {
      {{.label = "Email", .name = "username"}, 2},
      {{.label = "Name", .name = "firstName"}, 3},
      {{.name = "billingAddress.postalCode"}, 11},
      {{.name = "emailPhoneForm.phones[0].number"}, 13},
      {{.name = "addressInformationForm.businessName"}, 6},
      {{.name = "tsecAnswer1"}, kKeepOut},
      {{.name = "x1", .id = "ShippingAddress_NameLast"}, 4},
      {{.name = "q", .placeholder = "Search"}, kKeepOut},
      {{.label = "Street", .placeholder = "Start typing to search"}, 7},
      {{.name = "textinput-1588684293267"}, kNothing},
      {{.label = "Name", .name = "payment[name]"}, kKeepOut},
      {{.name = "cardHolderCity"}, 9},
      {{.name = "emailPhoneForm.phones[0].extension"}, kKeepOut},
      {{.name = "emailSubject"}, kKeepOut},
  };
  // The message joins the label, name and id, so a failing case can be told apart from the others.
  for (const auto& c : cases)
    EXPECT_EQ(Read(c.texts), c.row) << c.texts.label << "|" << c.texts.name << "|" << c.texts.id;
}

// datePart is 1 for month and 2 for year. It is 0 when neither is named ("Expiry") or both are
// ("MM/YY"), and every case still says row 16.
TEST(FieldWords, TheExpirationDateWordsTellMonthOrYear) {
  const struct {
    const char* label;
    int part;
  } cases[] = {
      {"Expiration month", 1},  {"Exp. year", 2},     {"MM/YY", 0},
      {"Ablaufdatum Monat", 1}, {"Expiry (YYYY)", 2}, {"Expiry", 0},
  };
  for (const auto& c : cases) {
    const WordVerdict verdict = ReadInputWords({.label = c.label});
    EXPECT_TRUE(verdict.Says(16)) << c.label;
    EXPECT_EQ(verdict.datePart, c.part) << c.label;
  }
}

}  // namespace
}  // namespace korvane::formfill
