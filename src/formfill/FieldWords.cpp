/*
 * Turns the texts on an input into a verdict: the common-field row it takes, or that every field
 * must keep out of it. SplitWords breaks each text into lower-case words, and a lazily built index
 * maps each first word to the table's phrases, split the same way. BestMatches finds the best
 * field phrase and the best keep-out phrase separately, and BestMatch weighs one against the
 * other. VerdictOf adds the month or year part for the expiration row, and ReadInputWords lets the
 * first text with any match decide.
 */
#include "formfill/FieldWords.h"

#include <array>
#include <initializer_list>
#include <unordered_map>
#include <utility>

namespace korvane::formfill {
namespace {

// The row of the phrases that keep every field out; it differs from -1, the row of an empty Match,
// and from the field rows 0 to 16.
constexpr int kKeepOut = -2;

// Phrases a person writes for each common field, by row, in English, German,
// French, Spanish, Italian, Portuguese, Dutch and Turkish; words are written
// as SplitWords makes them (lower case, apostrophes and hyphens as breaks).
struct Phrases {
  int row;
  // Each phrase is split by SplitWords when the index is built, so a space here only marks a word
  // break.
  std::initializer_list<std::string_view> phrases;
};

// clang-format off
const Phrases kTable[] = {
    {0, {"username", "user", "user name", "user id", "userid", "login", "log in", "login name",
         "login id", "account name", "benutzername", "benutzer", "anmeldename",
         "nom d utilisateur", "identifiant", "nombre de usuario", "usuario", "nome utente",
         "utente", "nome de usuario", "nome de usuário", "usuário", "gebruikersnaam",
         "kullanıcı adı", "kullanici adi", "kullanıcı"}},
    {1, {"password", "passwort", "kennwort", "mot de passe", "contraseña", "contrasena",
         "clave", "senha", "wachtwoord", "şifre", "sifre", "parola", "pwd", "pass"}},
    {2, {"email", "e mail", "mail", "email address", "e mail address", "mail address",
         "courriel", "adresse e mail", "adresse mail", "correo", "correo electrónico",
         "correo electronico", "posta elettronica", "indirizzo email", "e posta", "eposta",
         "e posta adresi", "mail adresi", "mailadres", "e mailadres"}},
    {3, {"first name", "firstname", "fname", "given name", "givenname", "forename",
         "name first", "vorname", "prénom", "prenom", "nombre", "nome", "primeiro nome",
         "voornaam", "adınız", "isim"}},
    {4, {"last name", "lastname", "lname", "surname", "family name", "familyname",
         "name last", "nachname", "familienname", "nom de famille", "nom", "apellido",
         "apellidos", "cognome", "sobrenome", "apelido", "achternaam", "soyad", "soyadı",
         "soyadi", "soyadınız"}},
    {5, {"middle name", "middlename", "middle initial", "mname", "m i", "zweiter vorname",
         "deuxième prénom", "segundo nombre", "secondo nome", "nome do meio",
         "ikinci ad"}},
    {6, {"company", "company name", "organization", "organisation", "organization name",
         "business", "business name", "employer", "place of work", "firm", "firm name",
         "firma", "firmenname", "unternehmen", "société", "societe", "entreprise", "empresa",
         "azienda", "società", "bedrijf", "bedrijfsnaam", "şirket", "sirket",
         "şirket adı", "kurum"}},
    {7, {"address", "street address", "street", "address line 1", "address 1",
         "street line 1", "street 1", "adresse", "straße", "strasse", "anschrift",
         "straße und hausnummer", "dirección", "direccion", "calle", "domicilio",
         "indirizzo", "endereço", "endereco", "morada", "adres", "straat",
         "straatnaam", "adres satırı", "sokak", "cadde"}},
    {8, {"address line 2", "address 2", "street line 2", "street 2", "apartment", "apt",
         "suite", "unit", "flat", "apartment suite", "adresszusatz", "complément d adresse",
         "complement d adresse", "appartement", "complemento", "interno", "toevoeging",
         "huisnummer toevoeging", "daire", "apartman"}},
    {9, {"city", "town", "city or town", "suburb", "locality", "stadt", "ort", "wohnort",
         "ville", "ciudad", "localidad", "población", "città", "citta", "comune", "cidade",
         "localidade", "plaats", "woonplaats", "stad", "şehir", "sehir", "ilçe"}},
    {10, {"state", "province", "region", "county", "state province", "prefecture",
          "bundesland", "kanton", "état", "etat", "région", "provincia", "estado",
          "regione", "provincie", "eyalet"}},
    {11, {"zip", "zip code", "zipcode", "postal code", "postalcode", "postcode", "post code",
          "postal", "plz", "postleitzahl", "code postal", "cp", "código postal",
          "codigo postal", "cap", "cep", "posta kodu", "postakodu"}},
    {12, {"country", "country region", "land", "pays", "país", "pais", "paese", "nazione",
          "ülke", "ulke"}},
    {13, {"phone", "phones", "phone number", "telephone", "tel", "mobile", "mobile number",
          "mobile phone", "cell", "cell phone", "cellphone", "telefon", "telefonnummer",
          "handy", "handynummer", "mobil", "téléphone", "portable", "teléfono", "telefono",
          "móvil", "movil", "celular", "cellulare", "telefone", "telemóvel", "telefoon",
          "telefoonnummer", "mobiel", "gsm", "cep telefonu", "telefon numarası"}},
    {14, {"card type", "credit card type", "kartentyp", "type de carte", "tipo de tarjeta",
          "tipo di carta", "tipo de cartão"}},
    {15, {"card number", "cardnumber", "credit card number", "card no", "card num",
          "cc number", "ccnumber", "cc num", "ccnum", "cc no", "kartennummer",
          "numéro de carte", "numero de carte", "número de tarjeta", "numero de tarjeta",
          "numero carta", "numero della carta", "número do cartão", "numero do cartao",
          "kaartnummer", "kart numarası", "kart numarasi"}},
    {16, {"expiration", "expiration date", "expiry", "expiry date", "exp date", "expdate",
          "exp", "expires", "valid thru", "valid through", "valid until", "mm yy", "mm yyyy",
          "mm aa", "mm jj", "ablaufdatum", "gültig bis", "date d expiration", "expiration",
          "fecha de vencimiento", "vencimiento", "caducidad", "scadenza", "validade",
          "vervaldatum", "son kullanma", "son kullanma tarihi"}},
    // Fields no common field serves: their words keep every field out.
    {kKeepOut, {"security code", "card security code", "cvv", "cvv2", "cvc", "csc", "cid",
                "card verification", "verification number", "card holder", "cardholder",
                "name on card", "card name", "holder", "full name", "fullname", "your name",
                "display name", "nickname", "birthday", "birth", "date of birth", "dob",
                "birthdate", "search", "coupon", "promo", "promo code", "promotion",
                "voucher", "gift card", "one time", "one time code", "otp",
                "verification code", "captcha", "security answer", "answer", "ssn",
                "social security", "job title", "fax", "extension", "ext", "address line 3",
                "address 3", "subject", "message", "comment", "amount", "karteninhaber",
                "vollständiger name", "geburtsdatum", "gutschein", "suche", "titulaire",
                "nom complet", "date de naissance", "recherche", "code promo", "titular",
                "nombre completo", "fecha de nacimiento", "buscar", "cupón", "cupon",
                "intestatario", "nome completo", "data di nascita", "cerca",
                "codice sconto", "data de nascimento", "pesquisar", "cupom",
                "kaarthouder", "volledige naam", "geboortedatum", "zoeken", "kortingscode",
                "kart sahibi", "ad soyad", "ad soyadı", "doğum tarihi", "kupon", "ein", "tax id",
                "vat", "loyalty", "fidelity", "leave this field empty", "leave empty",
                "leave blank", "leave this field blank"}},
};

// Words that ask for the month or the year of the expiration date.
const std::string_view kMonthWords[] = {"month", "mm", "monat", "mois", "mes", "mese", "mês",
                                        "maand", "ay"};
const std::string_view kYearWords[] = {"year", "yy", "yyyy", "jahr", "jj", "année", "annee",
                                       "año", "ano", "anno", "aa", "jaar", "yıl", "yil"};
// clang-format on

bool IsAsciiUpper(unsigned char c) {
  return c >= 'A' && c <= 'Z';
}
bool IsAsciiLower(unsigned char c) {
  return c >= 'a' && c <= 'z';
}
bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

// The two-byte capitals of Latin-1 and of Turkish, made small in place.
void LowerTwoByte(std::string& word, std::size_t at) {
  // Called on a lead byte that has a byte after it. Each change stays within those two bytes,
  // except the dotted capital, which becomes the single byte 'i' and shortens the word by one.
  auto& lead = reinterpret_cast<unsigned char&>(word[at]);
  auto& next = reinterpret_cast<unsigned char&>(word[at + 1]);
  if (lead == 0xC3 && next >= 0x80 && next <= 0x9E && next != 0x97) next += 0x20;
  if ((lead == 0xC4 && next == 0x9E) || (lead == 0xC5 && next == 0x9E)) next += 1;  // Ğ Ş
  if (lead == 0xC4 && next == 0xB0) {                                               // İ
    word[at] = 'i';
    word.erase(at + 1, 1);
  }
}

std::string Lowered(std::string word) {
  for (std::size_t at = 0; at < word.size(); ++at) {
    const auto c = static_cast<unsigned char>(word[at]);
    if (IsAsciiUpper(c)) word[at] = static_cast<char>(c + 32);
    // Only a byte from 0xC0 up starts a two-byte change; UTF-8 continuation bytes lie below it, so
    // the second byte of a pair is never taken as a lead. After the one-byte İ case, the loop goes
    // on with the byte that followed the pair.
    if (c >= 0xC0 && at + 1 < word.size()) LowerTwoByte(word, at);
  }
  return word;
}

// A phrase found in the words, with its row, its length in words and the index one past its last
// word; found tells a real match from the empty default.
struct Match {
  int row = -1;
  std::size_t length = 0, end = 0;
  bool found = false;
};

bool PhraseAt(const std::vector<std::string>& words, std::size_t at,
              const std::vector<std::string>& phrase) {
  // A phrase that would run past the last word cannot match, and an empty phrase never matches.
  if (phrase.empty() || at + phrase.size() > words.size()) return false;
  for (std::size_t i = 0; i < phrase.size(); ++i)
    if (words[at + i] != phrase[i]) return false;
  return true;
}

// Longer beats shorter, later beats earlier.
bool Better(const Match& candidate, const Match& best) {
  if (!best.found) return true;
  if (candidate.length != best.length) return candidate.length > best.length;
  // On equal length and end the earlier best stays, so the row listed first wins a shared phrase.
  // Example: in [zip, code], "zip" (length 1, end 1) loses to "zip code" (length 2, end 2).
  return candidate.end > best.end;
}

// The phrases of the tables by their first word, split once.
using PhraseIndex =
    std::unordered_map<std::string, std::vector<std::pair<int, std::vector<std::string>>>>;

const PhraseIndex& Index() {
  // Built on first use and kept for the rest of the run; phrases sharing a first word are stored
  // in table order under that word.
  static const PhraseIndex index = [] {
    PhraseIndex built;
    for (const Phrases& entry : kTable) {
      for (std::string_view phrase : entry.phrases) {
        std::vector<std::string> words = SplitWords(phrase);
        if (!words.empty()) built[words.front()].emplace_back(entry.row, std::move(words));
      }
    }
    return built;
  }();
  return index;
}

// The best field phrase and the best phrase that keeps out, each on its own.
std::pair<Match, Match> BestMatches(const std::vector<std::string>& words) {
  const PhraseIndex& index = Index();
  Match field, keepOut;
  // Only phrases whose first word equals the word at this position are tried. The field and
  // keep-out bests are kept apart so BestMatch can weigh one against the other.
  for (std::size_t at = 0; at < words.size(); ++at) {
    const auto found = index.find(words[at]);
    if (found == index.end()) continue;
    for (const auto& [row, phrase] : found->second) {
      if (!PhraseAt(words, at, phrase)) continue;
      Match& best = row == kKeepOut ? keepOut : field;
      const Match candidate{row, phrase.size(), at + phrase.size(), true};
      if (Better(candidate, best)) best = candidate;
    }
  }
  return {field, keepOut};
}

// A field named after what keeps out is what the input is for (the card
// holder's street); otherwise keeping out wins unless the field's phrase is
// longer ("zip code" over "code"). Passwords and card numbers yield to any
// such word: a loyalty card's number is not the payment card's.
Match BestMatch(const std::vector<std::string>& words) {
  const auto [field, keepOut] = BestMatches(words);
  if (!keepOut.found) return field;
  if (!field.found) return keepOut;
  if (field.row == 1 || field.row == 15) return keepOut;
  // follows holds when the field phrase starts at or after the end of the keep-out phrase.
  // Example: [card, holder, street] keeps out "card holder" (length 2, end 2), while "street" (row
  // 7, length 1, end 3) starts at 2, so row 7 wins. In [loyalty, card, number], row 15 has already
  // yielded to "loyalty".
  const bool follows = field.end - field.length >= keepOut.end;
  return follows || field.length > keepOut.length ? field : keepOut;
}

template <std::size_t N>
bool HasAny(const std::vector<std::string>& words, const std::string_view (&list)[N]) {
  for (const std::string& word : words)
    for (std::string_view wanted : list)
      if (word == wanted) return true;
  return false;
}

WordVerdict VerdictOf(const Match& match, const std::vector<std::string>& words) {
  WordVerdict verdict;
  if (match.row == kKeepOut) {
    verdict.kind = WordVerdict::Kind::kKeepOut;
    return verdict;
  }
  verdict.kind = WordVerdict::Kind::kField;
  verdict.row = match.row;
  // Only the expiration row gets a date part: 1 when a month word appears without a year word, 2
  // for the reverse. Example: "Exp Month" splits to [exp, month], matches row 16 by "exp" and gets
  // 1, while "MM/YY" has both kinds of word and gets neither.
  if (match.row == 16) {
    if (HasAny(words, kMonthWords) && !HasAny(words, kYearWords)) verdict.datePart = 1;
    if (HasAny(words, kYearWords) && !HasAny(words, kMonthWords)) verdict.datePart = 2;
  }
  return verdict;
}

}  // namespace

// A word ends at a byte that is not an ASCII letter, a digit or a byte from 0x80 up. It also ends
// where digits meet letters, and where a lower-case ASCII letter meets a capital. Bytes from 0x80
// up count as letters, so UTF-8 characters stay inside words but never cause a camel-case break.
// Examples: "firstName" gives [first, name], "address2" gives [address, 2], "ZIPCode" gives
// [zipcode] and "E-Mail" gives [e, mail].
std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  auto flush = [&] {
    // Each word is lower-cased only when it is flushed, so its capitals can still mark camel-case
    // breaks while the word is being read.
    if (!word.empty()) words.push_back(Lowered(std::move(word)));
    word.clear();
  };
  unsigned char previous = 0;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool letter = IsAsciiUpper(c) || IsAsciiLower(c) || c >= 0x80;
    if (!letter && !IsDigit(c)) {
      flush();
    } else if (IsDigit(c) != IsDigit(previous) && !word.empty()) {
      flush();
    } else if (IsAsciiUpper(c) && IsAsciiLower(previous)) {
      flush();
    }
    if (letter || IsDigit(c)) word += ch;
    previous = (letter || IsDigit(c)) ? c : 0;
  }
  flush();
  return words;
}

WordVerdict ReadInputWords(const InputTexts& texts) {
  // "Name" alone asks for the whole name, which no field holds; yet a name
  // or id such as "firstName" under it says which part.
  bool wholeName = false;
  // The texts are read in this order, and the first with any match decides, a keep-out match
  // included.
  for (std::string_view text : {texts.label, texts.name, texts.id, texts.placeholder}) {
    const std::vector<std::string> words = SplitWords(text);
    const Match match = BestMatch(words);
    if (match.found) return VerdictOf(match, words);
    for (const std::string& word : words) wholeName = wholeName || word == "name";
  }
  WordVerdict verdict;
  // Example: the label "Name" matches nothing, and the name "firstName" then returns row 3. With
  // "name" seen and no text matching, the verdict is keep-out; with neither, it keeps its
  // defaults.
  if (wholeName) verdict.kind = WordVerdict::Kind::kKeepOut;
  return verdict;
}

}  // namespace korvane::formfill
