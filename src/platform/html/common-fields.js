// The common fields' rules: which of the user's 17 common fields an empty
// input takes, from what the input declares (its vCard name or autocomplete
// purpose), from its name and id against each field's masks, and from the
// words a person reads on it (label, placeholder, name and id split into
// words) in English, German, French, Spanish, Italian, Portuguese, Dutch and
// Turkish. The page library (page-library.js, built together with this file)
// asks it while it fills a document; it touches no page object itself, so
// node's test runner loads it as it is.
function korvaneCommonFields() {
'use strict';
// Rows in the order of the settings file and the options dialog.
const PASSWORD = 1, CARD_NUMBER = 15, EXPIRATION = 16;
// What the vCard name or a declared purpose names, lower case: the purposes
// without a vCard name have names of our own.
const purposes = {
  address2: 'korvane.address2', cardType: 'korvane.cardtype', cardNumber: 'korvane.cardnumber',
  expiration: 'korvane.expirationdate', month: 'korvane.expirationmonth',
  year: 'korvane.expirationyear', password: 'korvane.password', other: 'korvane.other',
};
// Per row: the vCard name or purpose that declares it, and its masks: a
// lower-case word that may begin and may end with "*". The first mask is the
// row's key in the settings file.
const table = [
  ['vcard.displayname', ['name', '*name', 'user', 'login*', 'uid', 'id', 'u', 'contact']],
  ['', ['password', 'pwd', 'pw']],
  ['vcard.email', ['email', '*email*']],
  ['vcard.firstname', ['firstname', 'fnam*', '*frstname', 'first*', '*firstname']],
  ['vcard.lastname', ['lastname', '*lstname', 'lnam', '*lastname', 'last*']],
  ['vcard.middlename', ['middlename', '*mname', 'mnam', '*middle*']],
  ['vcard.company', ['company', '*company*']],
  ['vcard.home.streetaddress', ['address', 'addr*', 'street*', '*address1*']],
  [purposes.address2, ['address2', 'addr2', 'street2*', '*address2']],
  ['vcard.home.city', ['city', 'town', '*city*']],
  ['vcard.home.state', ['state', '*state*']],
  ['vcard.home.zipcode', ['zip', '*postal*', '*zip*']],
  ['vcard.home.country', ['country', '*country*']],
  ['vcard.home.phone', ['phone', '*phon*', 'tel*']],
  [purposes.cardType, ['cardtype', 'credittype']],
  [purposes.cardNumber, ['cardnumber']],
  [purposes.expiration, ['expdate']],
];

// The autocomplete field names of the HTML standard, as the vCard name or
// purpose each stands for; the standard's other names declare a field that
// none of ours is.
const declared = new Map([
  ['given-name', 'vCard.FirstName'], ['family-name', 'vCard.LastName'],
  ['additional-name', 'vCard.MiddleName'], ['email', 'vCard.Email'],
  ['organization', 'vCard.Company'], ['street-address', 'vCard.Home.StreetAddress'],
  ['address-line1', 'vCard.Home.StreetAddress'], ['address-level2', 'vCard.Home.City'],
  ['address-level1', 'vCard.Home.State'], ['postal-code', 'vCard.Home.Zipcode'],
  ['country', 'vCard.Home.Country'], ['country-name', 'vCard.Home.Country'],
  ['tel', 'vCard.Home.Phone'], ['tel-national', 'vCard.Home.Phone'],
  ['username', 'vCard.DisplayName'], ['address-line2', 'korvane.Address2'],
  ['cc-type', 'korvane.CardType'], ['cc-number', 'korvane.CardNumber'],
  ['cc-exp', 'korvane.ExpirationDate'], ['current-password', 'korvane.Password'],
  ['new-password', 'korvane.Password'], ['cc-given-name', 'vCard.FirstName'],
  ['cc-family-name', 'vCard.LastName'], ['cc-exp-month', 'korvane.ExpirationMonth'],
  ['cc-exp-year', 'korvane.ExpirationYear'],
]);
for (const other of ['name', 'honorific-prefix', 'honorific-suffix', 'nickname', 'one-time-code',
                     'organization-title', 'address-line3', 'address-level3', 'address-level4',
                     'cc-name', 'cc-additional-name', 'cc-csc', 'transaction-currency',
                     'transaction-amount', 'language', 'bday', 'bday-day', 'bday-month',
                     'bday-year', 'sex', 'url', 'photo', 'tel-country-code', 'tel-area-code',
                     'tel-local', 'tel-local-prefix', 'tel-local-suffix', 'tel-extension',
                     'impp']) {
  declared.set(other, 'korvane.Other');
}
// Tokens before the field name: a section, the kind of address or contact.
const qualifiers = new Set(['shipping', 'billing', 'home', 'work', 'mobile', 'fax', 'pager']);

// The vCard name that an autocomplete attribute declares; '' for nothing
// ('', 'on', 'off', or a token the standard does not define: pages write
// junk there).
function declaredPurpose(autocomplete) {
  const tokens = asciiLower(String(autocomplete)).split(/[ \t\n\r\f]+/);
  for (const token of tokens) {
    if (token === '' || token.startsWith('section-') || qualifiers.has(token)) continue;
    return declared.get(token) || '';
  }
  return '';
}

// Phrases a person writes for each field, by row, and the phrases of fields
// none of ours serves (KEEP_OUT), written as splitWords makes them.
const KEEP_OUT = -2;
const phrases = [
  [0, ['username', 'user', 'user name', 'user id', 'userid', 'login', 'log in', 'login name',
       'login id', 'account name', 'benutzername', 'benutzer', 'anmeldename',
       'nom d utilisateur', 'identifiant', 'nombre de usuario', 'usuario', 'nome utente',
       'utente', 'nome de usuario', 'nome de usuário', 'usuário', 'gebruikersnaam',
       'kullanıcı adı', 'kullanici adi', 'kullanıcı']],
  [1, ['password', 'passwort', 'kennwort', 'mot de passe', 'contraseña', 'contrasena', 'clave',
       'senha', 'wachtwoord', 'şifre', 'sifre', 'parola', 'pwd', 'pass']],
  [2, ['email', 'e mail', 'mail', 'email address', 'e mail address', 'mail address', 'courriel',
       'adresse e mail', 'adresse mail', 'correo', 'correo electrónico', 'correo electronico',
       'posta elettronica', 'indirizzo email', 'e posta', 'eposta', 'e posta adresi',
       'mail adresi', 'mailadres', 'e mailadres']],
  [3, ['first name', 'firstname', 'fname', 'given name', 'givenname', 'forename', 'name first',
       'vorname', 'prénom', 'prenom', 'nombre', 'nome', 'primeiro nome', 'voornaam', 'adınız',
       'isim']],
  [4, ['last name', 'lastname', 'lname', 'surname', 'family name', 'familyname', 'name last',
       'nachname', 'familienname', 'nom de famille', 'nom', 'apellido', 'apellidos', 'cognome',
       'sobrenome', 'apelido', 'achternaam', 'soyad', 'soyadı', 'soyadi', 'soyadınız']],
  [5, ['middle name', 'middlename', 'middle initial', 'mname', 'm i', 'zweiter vorname',
       'deuxième prénom', 'segundo nombre', 'secondo nome', 'nome do meio', 'ikinci ad']],
  [6, ['company', 'company name', 'organization', 'organisation', 'organization name',
       'business', 'business name', 'employer', 'place of work', 'firm', 'firm name', 'firma',
       'firmenname', 'unternehmen', 'société', 'societe', 'entreprise', 'empresa', 'azienda',
       'società', 'bedrijf', 'bedrijfsnaam', 'şirket', 'sirket', 'şirket adı', 'kurum']],
  [7, ['address', 'street address', 'street', 'address line 1', 'address 1', 'street line 1',
       'street 1', 'adresse', 'straße', 'strasse', 'anschrift', 'straße und hausnummer',
       'dirección', 'direccion', 'calle', 'domicilio', 'indirizzo', 'endereço', 'endereco',
       'morada', 'adres', 'straat', 'straatnaam', 'adres satırı', 'sokak', 'cadde']],
  [8, ['address line 2', 'address 2', 'street line 2', 'street 2', 'apartment', 'apt', 'suite',
       'unit', 'flat', 'apartment suite', 'adresszusatz', 'complément d adresse',
       'complement d adresse', 'appartement', 'complemento', 'interno', 'toevoeging',
       'huisnummer toevoeging', 'daire', 'apartman']],
  [9, ['city', 'town', 'city or town', 'suburb', 'locality', 'stadt', 'ort', 'wohnort', 'ville',
       'ciudad', 'localidad', 'población', 'città', 'citta', 'comune', 'cidade', 'localidade',
       'plaats', 'woonplaats', 'stad', 'şehir', 'sehir', 'ilçe']],
  [10, ['state', 'province', 'region', 'county', 'state province', 'prefecture', 'bundesland',
        'kanton', 'état', 'etat', 'région', 'provincia', 'estado', 'regione', 'provincie',
        'eyalet']],
  [11, ['zip', 'zip code', 'zipcode', 'postal code', 'postalcode', 'postcode', 'post code',
        'postal', 'plz', 'postleitzahl', 'code postal', 'cp', 'código postal', 'codigo postal',
        'cap', 'cep', 'posta kodu', 'postakodu']],
  [12, ['country', 'country region', 'land', 'pays', 'país', 'pais', 'paese', 'nazione', 'ülke',
        'ulke']],
  [13, ['phone', 'phones', 'phone number', 'telephone', 'tel', 'mobile', 'mobile number',
        'mobile phone', 'cell', 'cell phone', 'cellphone', 'telefon', 'telefonnummer', 'handy',
        'handynummer', 'mobil', 'téléphone', 'portable', 'teléfono', 'telefono', 'móvil',
        'movil', 'celular', 'cellulare', 'telefone', 'telemóvel', 'telefoon',
        'telefoonnummer', 'mobiel', 'gsm', 'cep telefonu', 'telefon numarası']],
  [14, ['card type', 'credit card type', 'kartentyp', 'type de carte', 'tipo de tarjeta',
        'tipo di carta', 'tipo de cartão']],
  [15, ['card number', 'cardnumber', 'credit card number', 'card no', 'card num', 'cc number',
        'ccnumber', 'cc num', 'ccnum', 'cc no', 'kartennummer', 'numéro de carte',
        'numero de carte', 'número de tarjeta', 'numero de tarjeta', 'numero carta',
        'numero della carta', 'número do cartão', 'numero do cartao', 'kaartnummer',
        'kart numarası', 'kart numarasi']],
  [16, ['expiration', 'expiration date', 'expiry', 'expiry date', 'exp date', 'expdate', 'exp',
        'expires', 'valid thru', 'valid through', 'valid until', 'mm yy', 'mm yyyy', 'mm aa',
        'mm jj', 'ablaufdatum', 'gültig bis', 'date d expiration', 'fecha de vencimiento',
        'vencimiento', 'caducidad', 'scadenza', 'validade', 'vervaldatum', 'son kullanma',
        'son kullanma tarihi']],
  [KEEP_OUT, ['security code', 'card security code', 'cvv', 'cvv2', 'cvc', 'csc', 'cid',
              'card verification', 'verification number', 'card holder', 'cardholder',
              'name on card', 'card name', 'holder', 'full name', 'fullname', 'your name',
              'display name', 'nickname', 'birthday', 'birth', 'date of birth', 'dob',
              'birthdate', 'search', 'coupon', 'promo', 'promo code', 'promotion', 'voucher',
              'gift card', 'one time', 'one time code', 'otp', 'verification code', 'captcha',
              'security answer', 'answer', 'ssn', 'social security', 'job title', 'fax',
              'extension', 'ext', 'address line 3', 'address 3', 'subject', 'message',
              'comment', 'amount', 'karteninhaber', 'vollständiger name', 'geburtsdatum',
              'gutschein', 'suche', 'titulaire', 'nom complet', 'date de naissance',
              'recherche', 'code promo', 'titular', 'nombre completo', 'fecha de nacimiento',
              'buscar', 'cupón', 'cupon', 'intestatario', 'nome completo', 'data di nascita',
              'cerca', 'codice sconto', 'data de nascimento', 'pesquisar', 'cupom',
              'kaarthouder', 'volledige naam', 'geboortedatum', 'zoeken', 'kortingscode',
              'kart sahibi', 'ad soyad', 'ad soyadı', 'doğum tarihi', 'kupon', 'ein', 'tax id',
              'vat', 'loyalty', 'fidelity', 'leave this field empty', 'leave empty',
              'leave blank', 'leave this field blank']],
];
// Words that ask for the month or the year of the expiration date.
const monthWords = new Set(['month', 'mm', 'monat', 'mois', 'mes', 'mese', 'mês', 'maand', 'ay']);
const yearWords = new Set(['year', 'yy', 'yyyy', 'jahr', 'jj', 'année', 'annee', 'año', 'ano',
                           'anno', 'aa', 'jaar', 'yıl', 'yil']);

// Lower-case words of `text`: split at blanks and punctuation, between a
// lower-case and an upper-case letter (camelCase), and around digits, which
// make words of their own. Letters of any script belong to words.
const otherLetter = /[\p{L}\p{M}]/u;
const otherUpper = /\p{Lu}/u;
const dottedI = /i\u0307/g;  // the small form of the Turkish capital İ, read as i
const LETTER = 1, UPPER = 2, DIGIT = 3;
// What a character is to splitWords: 0 a break, else LETTER (a letter
// without case or a small one), UPPER (a capital) or DIGIT. A capital
// beyond ASCII is one too: "PRÉNOM" is one word.
function kindOf(text, at) {
  const c = text.charCodeAt(at);
  if (c >= 97 && c <= 122) return LETTER;
  if (c >= 65 && c <= 90) return UPPER;
  if (c >= 48 && c <= 57) return DIGIT;
  if (c < 128 || !otherLetter.test(text[at])) return 0;
  return otherUpper.test(text[at]) ? UPPER : LETTER;
}
// Text beyond ASCII is read composed (a decomposed "é" is the table's "é"),
// without soft hyphens, which only say where a line may break.
const beyondAscii = /[^\x00-\x7f]/;
const softHyphens = /\u00ad/g;
function splitWords(text) {
  text = String(text);
  if (beyondAscii.test(text)) text = text.normalize('NFC').replace(softHyphens, '');
  const words = [];
  let start = -1, previous = 0;
  for (let at = 0; at <= text.length; ++at) {
    let kind = at < text.length ? kindOf(text, at) : 0;
    // ß is written small among capitals too ("STRAßE"): there it is one.
    if (kind === LETTER && previous === UPPER && text.charCodeAt(at) === 0xdf) kind = UPPER;
    const breaks = kind === 0 || (previous !== 0 && ((kind === DIGIT) !== (previous === DIGIT) ||
                                                      (kind === UPPER && previous === LETTER)));
    if (breaks && start >= 0) {
      const word = text.slice(start, at).toLowerCase();
      words.push(word.includes('\u0307') ? word.replace(dottedI, 'i') : word);
      start = -1;
    }
    if (kind !== 0 && start < 0) start = at;
    previous = kind;
  }
  return words;
}

// The phrases by their first word, split once, when the first input asks.
let index = null;
function phraseIndex() {
  if (index) return index;
  index = new Map();
  for (const [row, list] of phrases) {
    for (const phrase of list) {
      const words = splitWords(phrase);
      const known = index.get(words[0]);
      if (known) known.push([row, words]); else index.set(words[0], [[row, words]]);
    }
  }
  return index;
}
function phraseAt(words, at, phrase) {
  if (at + phrase.length > words.length) return false;
  for (let i = 0; i < phrase.length; ++i) if (words[at + i] !== phrase[i]) return false;
  return true;
}
// Longer beats shorter, later beats earlier.
function better(candidate, best) {
  if (!best) return true;
  if (candidate.length !== best.length) return candidate.length > best.length;
  return candidate.end > best.end;
}
// The best phrase of a field and the best one that keeps out: a field named
// after what keeps out is what the input is for (the card holder's street);
// otherwise keeping out wins unless the field's phrase is longer ("zip code"
// over "code"). Passwords and card numbers yield to any such word: a loyalty
// card's number is not the payment card's.
function bestMatch(words) {
  const found = phraseIndex();
  let field = null, keepOut = null;
  for (let at = 0; at < words.length; ++at) {
    const list = found.get(words[at]);
    if (!list) continue;
    for (const [row, phrase] of list) {
      if (!phraseAt(words, at, phrase)) continue;
      const candidate = {row: row, length: phrase.length, end: at + phrase.length};
      if (row === KEEP_OUT) { if (better(candidate, keepOut)) keepOut = candidate; }
      else if (better(candidate, field)) field = candidate;
    }
  }
  if (!keepOut || !field) return keepOut || field;
  if (field.row === PASSWORD || field.row === CARD_NUMBER) return keepOut;
  const follows = field.end - field.length >= keepOut.end;
  return follows || field.length > keepOut.length ? field : keepOut;
}

// What an input's words say: {keepOut: true} for a field none of ours
// serves, {row, part} for one of ours (part 1 or 2: the expiration date's
// month or year), null for nothing. The texts are read in the order given
// (label, name, id, placeholder: an array, or a function answering the text
// at a place, undefined past the last, so that a text nobody needs is never
// read from the page); the first that holds words of the tables decides.
// "Name" with no field's phrase in any text keeps out too: it asks for the
// whole name.
const keptOut = Object.freeze({keepOut: true});
function readWords(texts) {
  const textAt = Array.isArray(texts) ? (i) => texts[i] : texts;
  let wholeName = false;
  for (let i = 0, text; (text = textAt(i)) !== undefined; ++i) {
    const words = splitWords(text);
    const match = bestMatch(words);
    if (match) {
      if (match.row === KEEP_OUT) return keptOut;
      let part = 0;
      if (match.row === EXPIRATION) {
        const month = words.some((w) => monthWords.has(w));
        const year = words.some((w) => yearWords.has(w));
        if (month !== year) part = month ? 1 : 2;
      }
      return {row: match.row, part: part};
    }
    wholeName = wholeName || words.includes('name');
  }
  return wholeName ? keptOut : null;
}
// Whether words leave room for the field `row`: they say nothing, or they
// name that very field.
function allows(words, row) {
  return words === null || (!words.keepOut && words.row === row);
}

function asciiLower(text) {
  return /[A-Z]/.test(text) ? text.replace(/[A-Z]+/g, (s) => s.toLowerCase()) : text;
}
// A mask read once: its core (the mask without "*") and its open ends.
function compiled(mask) {
  const openStart = mask.startsWith('*');
  const openEnd = mask.length > 1 && mask.endsWith('*');
  return {core: mask.slice(openStart ? 1 : 0, openEnd ? -1 : undefined), openStart: openStart,
          openEnd: openEnd, exact: !openStart && !openEnd};
}
const masksByRow = table.map((row) => row[1].map(compiled));
// Whether a name or id (ASCII lower case) fits the mask: it equals the
// mask's core, or begins with the core when the mask ends with "*", or ends
// with it when the mask begins with "*".
function fits(identifier, mask) {
  return identifier === mask.core || (mask.openEnd && identifier.startsWith(mask.core)) ||
         (mask.openStart && identifier.endsWith(mask.core));
}
function fitsMask(identifier, mask) {
  return fits(asciiLower(String(identifier)), compiled(mask));
}
// 0: no mask of the row fits; 1: a wildcard one; 2: an exact one, which
// counts more.
function maskFit(row, name, id) {
  let fit = 0;
  for (const mask of masksByRow[row]) {
    if (!fits(name, mask) && !fits(id, mask)) continue;
    if (mask.exact) return 2;
    fit = 1;
  }
  return fit;
}

// The choice for a text input as far as its attributes go: {row, part}
// decided, {row, byWords: true} where its words decide (row: the wildcard
// mask's, else -1), or null. Rows are tried from the last to the first; a
// declared purpose or an exact mask decides. A purpose no field serves
// keeps every field out; a password purpose on a text input declares
// nothing.
function chooseByAttributes(name, id, purpose) {
  purpose = asciiLower(purpose);
  if (purpose === purposes.other) return null;
  if (purpose === purposes.password) purpose = '';
  if (purpose === purposes.month) return {row: EXPIRATION, part: 1};
  if (purpose === purposes.year) return {row: EXPIRATION, part: 2};
  name = asciiLower(name);
  id = asciiLower(id);
  for (let row = table.length - 1; row >= 0; --row) {
    if (purpose !== '' && table[row][0] === purpose) return {row: row, part: 0};
    const fit = maskFit(row, name, id);
    if (fit === 2) return {row: row, part: 0};
    if (fit === 1) return {row: row, byWords: true};
  }
  return {row: -1, byWords: true};
}
// Whether the choice needs the input's words: to choose, or to be sure that
// a password or a card number goes where nothing says otherwise.
function needsWords(choice) {
  return choice.byWords || choice.row === PASSWORD || choice.row === CARD_NUMBER;
}
// The choice made with the words (readWords) where needed: a wildcard mask
// names a family of inputs, and the input's own words may name one specific
// field, which goes in instead. Passwords and card numbers go only where
// nothing says the input is for something else, a card number only where
// its digits have room.
function choose(choice, words, maxLength) {
  if (choice.byWords) {
    if (words && words.keepOut) return null;
    choice = words ? {row: words.row, part: words.part} : {row: choice.row, part: 0};
  }
  if (choice.row < 0) return null;
  if (choice.row === PASSWORD && !allows(words, PASSWORD)) return null;
  const roomy = maxLength < 0 || maxLength >= 12;
  if (choice.row === CARD_NUMBER && (!allows(words, CARD_NUMBER) || !roomy)) return null;
  return choice;
}
// Whether a password input may take a password, common or generated: it
// declares no purpose, or a password one. A card security code or a
// one-time code box is a password input too, and says so.
function takesPassword(purpose) {
  return purpose === '' || asciiLower(purpose) === purposes.password;
}

const digitsOnly = /^[0-9]+$/;
// How many digits of the year the input wants: as its room or placeholder
// suggests, else as the date is stored.
function yearDigits(maxLength, size, placeholder, stored) {
  for (const room of [maxLength, size]) {
    if (room === 2 || room === 3) return 2;
    if (room >= 4) return 4;
  }
  for (const word of splitWords(placeholder)) {
    if (word === 'yyyy' || word === 'aaaa' || word === 'jjjj') return 4;
    if (word === 'yy' || word === 'aa' || word === 'jj') return 2;
  }
  return stored;
}
// The month (part 1) as two digits or the year (part 2) of an expiration
// date stored as month and year ("07/29", "7-2029", ...); null for a date
// stored otherwise.
function expirationPart(stored, part, maxLength, size, placeholder) {
  const parts = /^([^/\-. ]*)[/\-. ]+(.*)$/.exec(stored);
  if (!parts) return null;
  const month = parts[1], year = parts[2];
  if (!digitsOnly.test(month) || month.length > 2 || month === '0' || month === '00') return null;
  if (!digitsOnly.test(year) || (year.length !== 2 && year.length !== 4)) return null;
  if (part === 1) return month.length === 1 ? '0' + month : month;
  if (yearDigits(maxLength, size, placeholder, year.length) === 2) return year.slice(-2);
  return year.length === 4 ? year : '20' + year;
}

return Object.freeze({
  PASSWORD: PASSWORD, CARD_NUMBER: CARD_NUMBER, EXPIRATION: EXPIRATION,
  purposes: purposes, declaredPurpose: declaredPurpose, splitWords: splitWords,
  readWords: readWords, allows: allows, fitsMask: fitsMask,
  chooseByAttributes: chooseByAttributes, needsWords: needsWords, choose: choose,
  takesPassword: takesPassword, expirationPart: expirationPart,
});
}
