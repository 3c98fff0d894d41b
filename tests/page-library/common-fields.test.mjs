// The common fields' rules (src/platform/html/common-fields.js) as node
// loads the file: it is a plain script that the page library is built on,
// so it is run in a context of its own, the way a content script or the Qt
// isolated world runs it. Each test is one behaviour and a table of cases.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import vm from 'node:vm';

const file = new URL('../../src/platform/html/common-fields.js', import.meta.url);
const cf = vm.runInNewContext(`${readFileSync(file, 'utf8')}\nkorvaneCommonFields()`, {},
                              {filename: 'common-fields.js'});

// Values made in the script's own context have that context's prototypes:
// copied into this one, they compare by their contents.
const plain = (value) => (value == null ? value : JSON.parse(JSON.stringify(value)));

const ROW = {
  user: 0, password: 1, email: 2, first: 3, last: 4, middle: 5, company: 6, address: 7,
  address2: 8, city: 9, state: 10, zip: 11, country: 12, phone: 13, cardType: 14,
  cardNumber: 15, expiration: 16,
};
const NOTHING = -1, KEEP_OUT = -2;

// What readWords says, as one number: a row, KEEP_OUT or NOTHING.
function verdict(texts) {
  const words = cf.readWords(texts);
  if (words === null) return NOTHING;
  return words.keepOut ? KEEP_OUT : words.row;
}

// The choice an input's attributes and texts make, as the page library makes
// it: the words are read only where the choice needs them.
function decide({type = 'text', name = '', id = '', purpose = '', label = '', placeholder = '',
                 maxLength = -1}) {
  let choice;
  if (type === 'password')
    choice = cf.takesPassword(purpose) ? {row: cf.PASSWORD, part: 0} : null;
  else
    choice = cf.chooseByAttributes(name, id, purpose);
  if (!choice) return null;
  const words = cf.needsWords(choice) ? cf.readWords([label, name, id, placeholder]) : null;
  return plain(cf.choose(choice, words, maxLength));
}

test('the file defines nothing but its function, which answers frozen rules', () => {
  const context = {};
  vm.runInNewContext(readFileSync(file, 'utf8'), context);
  assert.deepEqual(Object.keys(context), ['korvaneCommonFields']);
  assert.ok(Object.isFrozen(cf));
  assert.equal(cf.PASSWORD, ROW.password);
  assert.equal(cf.CARD_NUMBER, ROW.cardNumber);
  assert.equal(cf.EXPIRATION, ROW.expiration);
});

test('names, ids and labels split into lower-case words', () => {
  const cases = [
    ['firstName', ['first', 'name']],
    ['billing_address-line.2', ['billing', 'address', 'line', '2']],
    ['RegisterForm[vorname]', ['register', 'form', 'vorname']],
    ['phones[0].number', ['phones', '0', 'number']],
    ['address2', ['address', '2']],
    ['E-mail address *', ['e', 'mail', 'address']],
    ["Nom d'utilisateur", ['nom', 'd', 'utilisateur']],
    ['PRÉNOM', ['prénom']],
    ['Şİfre', ['şifre']],
    ['SSN', ['ssn']],
    ['', []],
    // Punctuation beyond ASCII breaks words too: a typographic apostrophe,
    // a non-breaking space, a dash.
    ['Nom d’utilisateur', ['nom', 'd', 'utilisateur']],
    ['Code\u00a0postal', ['code', 'postal']],
    ['Straße\u2013Nr.', ['straße', 'nr']],
    ['ŞİFRE', ['şifre']],
    // Capitals beyond ASCII join the word before them, and one after a small
    // letter begins a word as an ASCII one does.
    ['cittàCap', ['città', 'cap']],
    ['nachnameÄnderung', ['nachname', 'änderung']],
    ['ÉTAT', ['état']],
    ['STRAßE', ['straße']],
    ['straßeNr', ['straße', 'nr']],
    // A soft hyphen only marks where a line may break; decomposed accents
    // read as the composed letters of the tables.
    ['Post\u00adleit\u00adzahl', ['postleitzahl']],
    ['Pre\u0301nom', ['prénom']],
  ];
  for (const [text, words] of cases) assert.deepEqual(plain(cf.splitWords(text)), words, text);
});

test('labels in eight languages name their field, and some keep every field out', () => {
  const cases = [
    ['First name', ROW.first], ['Vorname', ROW.first], ['Prénom', ROW.first],
    ['Nombre', ROW.first], ['Nome', ROW.first], ['Voornaam', ROW.first],
    ['Last name', ROW.last], ['Nachname', ROW.last], ['Nom de famille', ROW.last],
    ['Apellidos', ROW.last], ['Cognome', ROW.last], ['Sobrenome', ROW.last],
    ['Achternaam', ROW.last], ['Soyadı', ROW.last],
    ['Middle name', ROW.middle],
    ['Company name', ROW.company], ['Firma', ROW.company], ['Société', ROW.company],
    ['Empresa', ROW.company], ['Azienda', ROW.company], ['Bedrijf', ROW.company],
    ['Şirket', ROW.company],
    ['Street address', ROW.address], ['Straße', ROW.address], ['Adresse', ROW.address],
    ['STRAßE', ROW.address], ['Dirección', ROW.address], ['Indirizzo', ROW.address],
    ['Endereço', ROW.address],
    ['Adres', ROW.address],
    ['Address line 2', ROW.address2], ['Apt, suite, unit', ROW.address2],
    ['City', ROW.city], ['Stadt', ROW.city], ['Ville', ROW.city], ['Ciudad', ROW.city],
    ['Città', ROW.city], ['Cidade', ROW.city], ['Woonplaats', ROW.city], ['Şehir', ROW.city],
    ['State / Province', ROW.state], ['Bundesland', ROW.state], ['Provincia', ROW.state],
    ['ZIP code', ROW.zip], ['Postleitzahl', ROW.zip], ['Code postal', ROW.zip],
    ['Código postal', ROW.zip], ['CAP', ROW.zip], ['Postcode', ROW.zip],
    ['Posta kodu', ROW.zip],
    ['Country', ROW.country], ['Pays', ROW.country], ['Ülke', ROW.country],
    ['Phone number', ROW.phone], ['Telefonnummer', ROW.phone], ['Téléphone', ROW.phone],
    ['Teléfono', ROW.phone], ['Cep telefonu', ROW.phone],
    ['E-mail', ROW.email], ['Courriel', ROW.email], ['Correo electrónico', ROW.email],
    ['E-posta', ROW.email],
    ['Password', ROW.password], ['Passwort', ROW.password], ['Mot de passe', ROW.password],
    ['Contraseña', ROW.password], ['Senha', ROW.password], ['Wachtwoord', ROW.password],
    ['Şifre', ROW.password], ['ŞİFRE', ROW.password],
    ['Username', ROW.user], ['Benutzername', ROW.user], ["Nom d'utilisateur", ROW.user],
    ['Nom d’utilisateur', ROW.user], ['Nombre de usuario', ROW.user],
    ['Gebruikersnaam', ROW.user], ['Kullanıcı adı', ROW.user],
    ['Card number', ROW.cardNumber], ['Kartennummer', ROW.cardNumber],
    ['Número de tarjeta', ROW.cardNumber],
    ['Expiration date', ROW.expiration], ['MM/YY', ROW.expiration],
    ['Gültig bis', ROW.expiration],
    // Specific beats generic: the longer phrase, else the later one.
    ['Email address', ROW.email], ['Username or email', ROW.email],
    ['Shipping address line 2', ROW.address2], ['Address line 1', ROW.address],
    ['Mobile number or email', ROW.phone],
    // Fields no common field serves keep every field out.
    ['Name on card', KEEP_OUT], ['Cardholder name', KEEP_OUT], ['Full name', KEEP_OUT],
    ['Security code (CVV)', KEEP_OUT], ['Date of birth', KEEP_OUT], ['Search', KEEP_OUT],
    ['Coupon code', KEEP_OUT], ['One-time code', KEEP_OUT], ['Captcha', KEEP_OUT],
    ['Security answer', KEEP_OUT], ['Karteninhaber', KEEP_OUT], ['Ad Soyad', KEEP_OUT],
    ['Phone extension', KEEP_OUT], ['Please leave this field empty', KEEP_OUT],
    // ... unless the field is named after them, or its phrase is longer.
    ['Zip code', ROW.zip], ['Card holder street', ROW.address],
    // Passwords and card numbers yield to any such word.
    ['Loyalty card number', KEEP_OUT], ['Security answer password', KEEP_OUT],
    // Confirmations are the field they confirm.
    ['Confirm email', ROW.email], ['Re-enter password', ROW.password],
    ['E-Mail wiederholen', ROW.email],
    // "Name" alone asks for the whole name.
    ['Name', KEEP_OUT],
    ['Comments', NOTHING], ['', NOTHING], ['PIN', NOTHING],
  ];
  for (const [label, row] of cases) assert.equal(verdict([label]), row, label);
});

test('the label decides before the name, the id and the placeholder', () => {
  const cases = [
    [{label: 'Email', name: 'username'}, ROW.email],
    [{label: 'Name', name: 'firstName'}, ROW.first],
    [{name: 'billingAddress.postalCode'}, ROW.zip],
    [{name: 'emailPhoneForm.phones[0].number'}, ROW.phone],
    [{name: 'addressInformationForm.businessName'}, ROW.company],
    [{name: 'tsecAnswer1'}, KEEP_OUT],
    [{name: 'x1', id: 'ShippingAddress_NameLast'}, ROW.last],
    [{name: 'q', placeholder: 'Search'}, KEEP_OUT],
    [{label: 'Street', placeholder: 'Start typing to search'}, ROW.address],
    [{name: 'textinput-1588684293267'}, NOTHING],
    [{label: 'Name', name: 'payment[name]'}, KEEP_OUT],
    [{name: 'cardHolderCity'}, ROW.city],
    [{name: 'emailPhoneForm.phones[0].extension'}, KEEP_OUT],
    [{name: 'emailSubject'}, KEEP_OUT],
    [{id: 'f9', placeholder: 'Telefon'}, ROW.phone],
  ];
  for (const [t, row] of cases) {
    const texts = [t.label ?? '', t.name ?? '', t.id ?? '', t.placeholder ?? ''];
    assert.equal(verdict(texts), row, JSON.stringify(t));
  }
});

test('texts are asked for one at a time, and none after the one that decides', () => {
  const cases = [
    [['Email', 'username', 'x', 'Search'], [0]],
    [['', 'firstName', 'x', 'Search'], [0, 1]],
    [['Name', 'x', 'lastName', ''], [0, 1, 2]],
    [['', 'x', 'y', ''], [0, 1, 2, 3, 4]],
  ];
  for (const [texts, expected] of cases) {
    const asked = [];
    const words = cf.readWords((i) => { asked.push(i); return texts[i]; });
    assert.deepEqual(plain(words), plain(cf.readWords(texts)), texts.join('|'));
    assert.deepEqual(asked, expected, texts.join('|'));
  }
});

test('the expiration date\'s words tell the month or the year', () => {
  const cases = [
    ['Expiration month', 1], ['Exp. year', 2], ['MM/YY', 0], ['Ablaufdatum Monat', 1],
    ['Expiry (YYYY)', 2], ['Expiry', 0], ['Son kullanma ay', 1], ['Vencimiento año', 2],
  ];
  for (const [label, part] of cases)
    assert.deepEqual(plain(cf.readWords([label])), {row: ROW.expiration, part}, label);
});

test('autocomplete tokens read as the vCard name or purpose they stand for', () => {
  const cases = [
    ['', ''], ['on', ''], ['OFF', ''], ['  ', ''],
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
    ['section-signup New-Password', 'korvane.Password'],
    // Prefixes are skipped, case does not count, the field name decides.
    ['section-blue shipping Postal-Code', 'vCard.Home.Zipcode'],
    ['billing\tcc-number', 'korvane.CardNumber'],
    ['work email', 'vCard.Email'],
    ['section-x home tel webauthn', 'vCard.Home.Phone'],
    ['\n shipping\f\r given-name ', 'vCard.FirstName'],
    // Declared, but none of the common fields.
    ['cc-name', 'korvane.Other'], ['cc-csc', 'korvane.Other'], ['name', 'korvane.Other'],
    ['tel-extension', 'korvane.Other'], ['one-time-code', 'korvane.Other'],
    ['bday', 'korvane.Other'], ['section-a billing cc-name', 'korvane.Other'],
    // The card holder's name parts, and the parts of the expiry date.
    ['cc-given-name', 'vCard.FirstName'], ['cc-family-name', 'vCard.LastName'],
    ['cc-exp-month', 'korvane.ExpirationMonth'], ['billing cc-exp-year', 'korvane.ExpirationYear'],
    // Tokens the standard does not define declare nothing: the masks decide.
    ['qbfvm', ''], ['firstName-input', ''], ['placeholderstring', ''], ['fake', ''],
    ['autocomplete-disabled', ''], ['none', ''], ['shipping given_name', ''],
    ['section-', ''], ['shipping', ''],
    // A page may write anything there.
    ['__proto__', ''], ['constructor', ''], ['toString', ''], ['hasOwnProperty', ''],
    // Tokens are ASCII: a Kelvin sign is no k.
    ['nic\u212Aname', ''],
  ];
  for (const [autocomplete, purpose] of cases)
    assert.equal(cf.declaredPurpose(autocomplete), purpose, JSON.stringify(autocomplete));
});

test('a name or id fits a mask by its core and open ends only', () => {
  const cases = [
    ['email', '*email*', true], ['EMAIL2', '*email*', true], ['myemail', '*email*', true],
    ['myemail2', '*email*', false], ['lnam', 'lnam', true], ['LNAM', 'lnam', true],
    ['lname', 'lnam', false], ['login_id', 'login*', true], ['mylogin', 'login*', false],
    ['username', '*name', true], ['names', '*name', false], ['', 'u', false], ['u', 'u', true],
    ['nam', '*name', false], ['NAMÉ', '*name', false], ['éname', '*name', true],
    // Only ASCII letters change case: a dotless or dotted I is not an i.
    ['USERNAME', '*name', true], ['NAMİ', 'nami', false], ['nam\u0131', 'nami', false],
  ];
  for (const [identifier, mask, fits] of cases)
    assert.equal(cf.fitsMask(identifier, mask), fits, `${identifier} / ${mask}`);
});

test('by attributes alone, later rows win and the declared purpose counts', () => {
  const cases = [
    ['username', '', '', ROW.user], ['', 'uid', '', ROW.user], ['login_id', '', '', ROW.user],
    ['email_address', '', '', ROW.email],
    ['lname', '', '', ROW.user],  // "*name" of the user name, not "lnam" of the last name
    ['fname', '', '', ROW.first], ['phone2', '', '', ROW.phone], ['telephone', '', '', ROW.phone],
    ['', '', 'vCard.Email', ROW.email], ['', '', 'VCARD.EMAIL', ROW.email],
    ['email', '', 'vCard.LastName', ROW.last],  // the last name is tried before the email
    ['lastname', '', '', ROW.last], ['address2', '', '', ROW.address2],
    ['street2_line', '', '', ROW.address2], ['street_line', '', '', ROW.address],
    ['password', '', '', ROW.password], ['zipcode', '', '', ROW.zip],
    ['x', 'contact', '', ROW.user], ['myemail2', '', '', -1], ['user_id', '', '', -1],
    ['cc_cardnumber', '', '', -1], ['', '', 'vCard.Unknown', -1], ['名前', '', '', -1],
    // Purposes of ours for the rows without a vCard name, and one that no
    // row serves stops the masks.
    ['cc_cardnumber', '', 'korvane.CardNumber', ROW.cardNumber],
    ['', 'ccnum', 'KORVANE.CARDNUMBER', ROW.cardNumber],
    ['', '', 'korvane.Address2', ROW.address2], ['', '', 'korvane.CardType', ROW.cardType],
    ['', '', 'korvane.ExpirationDate', ROW.expiration],
    ['cardholder_name', '', 'korvane.Other', -1],  // "*name" would fit
    ['phone_ext', '', 'KORVANE.OTHER', -1],        // "*phon*" would fit
    // A password purpose on a text input declares nothing: the masks decide.
    ['password', '', 'korvane.Password', ROW.password],
    ['username', '', 'KORVANE.PASSWORD', ROW.user], ['comment', '', 'korvane.Password', -1],
    // The parts of the expiration date choose its row.
    ['', '', 'korvane.ExpirationMonth', ROW.expiration],
    ['year', '', 'KORVANE.EXPIRATIONYEAR', ROW.expiration],
  ];
  for (const [name, id, purpose, row] of cases) {
    const choice = cf.chooseByAttributes(name, id, purpose);
    const chosen = choice && cf.choose(choice, null, -1);
    assert.equal(chosen ? chosen.row : -1, row, `name=${name} id=${id} purpose=${purpose}`);
  }
});

test('specific words beat wildcard masks only', () => {
  const cases = [
    // A wildcard mask yields to words naming another field, or to none.
    [{name: 'shipping_first_name'}, ROW.first],  // "*name" of the user name
    [{name: 'lname'}, ROW.last],
    [{name: 'vorname'}, ROW.first],
    [{name: 'firmName'}, ROW.company],  // "*mname" of the middle name
    [{name: 'addressInformationForm.postalCode'}, ROW.zip],
    [{name: 'address_line2'}, ROW.address2],  // "addr*" of the address
    [{name: 'full_name'}, -1],
    [{name: 'cardholderName'}, -1],
    [{name: 'username', label: 'Email'}, ROW.email],
    [{name: 'login_id', label: 'Telefon'}, ROW.phone],
    // A wildcard mask whose words say nothing, or the same field, stays.
    [{name: 'user_name'}, ROW.user],
    [{name: 'address_1', label: 'Street address'}, ROW.address],
    // Exact masks and declared purposes keep their fields.
    [{name: 'name', label: 'Full name'}, ROW.user],
    [{name: 'email', label: 'Company'}, ROW.email],
    [{name: 'contact_phone', purpose: 'vCard.Home.Phone', label: 'Full name'}, ROW.phone],
    [{name: 'fullname', purpose: 'vCard.FirstName'}, ROW.first],
    // No mask: the words alone choose.
    [{name: 'f7', label: 'Postleitzahl'}, ROW.zip],
    [{name: 'f8', label: 'Expiration month'}, ROW.expiration, 1],
    [{name: 'f9', label: 'Card number'}, ROW.cardNumber],
    [{name: 'f10', label: 'Name'}, -1],
    [{name: 'f11', label: 'CVV'}, -1],
    [{name: 'f12', purpose: 'korvane.Other', label: 'City'}, -1],
    // Declared parts of the expiration date.
    [{name: 'f13', purpose: 'korvane.ExpirationMonth'}, ROW.expiration, 1],
    [{name: 'f14', purpose: 'korvane.ExpirationYear'}, ROW.expiration, 2],
  ];
  for (const [input, row, part = 0] of cases) {
    const expected = row < 0 ? null : {row, part};
    assert.deepEqual(decide(input), expected, JSON.stringify(input));
  }
});

test('passwords and card numbers go only where nothing says otherwise', () => {
  const cases = [
    [{name: 'password'}, ROW.password],
    [{name: 'pw', label: 'Repeat password'}, ROW.password],
    [{name: 'password', label: 'PIN'}, ROW.password],
    [{name: 'password', label: 'Security answer'}, -1],
    [{type: 'password', name: 'x', placeholder: 'Email'}, -1],
    [{type: 'password', name: 'cvv'}, -1],
    [{type: 'password', name: 'SSN_1'}, -1],
    [{type: 'password', name: 'x', label: 'Security code'}, -1],
    [{type: 'password', name: 'pin', label: 'PIN'}, ROW.password],
    [{type: 'password', name: 'whatever'}, ROW.password],
    [{type: 'password', name: 'password', purpose: 'korvane.Other'}, -1],
    [{name: 'password', placeholder: 'Email'}, ROW.password],  // the name comes first
    [{name: 'pwd', label: 'Promo code'}, -1],
    [{name: 'cardnumber'}, ROW.cardNumber],
    [{name: 'cardnumber', maxLength: 19}, ROW.cardNumber],
    [{name: 'cardnumber', maxLength: 12}, ROW.cardNumber],
    [{name: 'cardnumber', maxLength: 11}, -1],
    [{name: 'cardnumber', maxLength: 4}, -1],
    [{name: 'cardnumber', maxLength: 0}, -1],
    [{name: 'cardnumber', label: 'Card holder'}, -1],
    [{name: 'cardnumber', label: 'Loyalty card number'}, -1],
    [{purpose: 'korvane.CardNumber', label: 'CVC'}, -1],
    [{purpose: 'korvane.CardNumber', maxLength: 3}, -1],
    [{name: 'f1', label: 'Card number', maxLength: 4}, -1],
    [{name: 'f2', label: 'Password'}, ROW.password],
  ];
  for (const [input, row] of cases) {
    const chosen = decide(input);
    assert.equal(chosen ? chosen.row : -1, row, JSON.stringify(input));
  }
  // The words are read for these rows even where an exact mask decided.
  for (const row of [ROW.password, ROW.cardNumber])
    assert.ok(cf.needsWords({row, part: 0}), `row ${row}`);
  assert.ok(!cf.needsWords({row: ROW.email, part: 0}));
});

test('a password input takes a password unless it declares another purpose', () => {
  const cases = [
    ['', true], ['korvane.Password', true], ['KORVANE.PASSWORD', true],
    ['korvane.Other', false], ['vCard.Email', false], ['korvane.CardNumber', false],
    ['korvane.ExpirationMonth', false],
  ];
  for (const [purpose, takes] of cases) assert.equal(cf.takesPassword(purpose), takes, purpose);
});

test('the month and year of a date stored as month and year, cut to the input', () => {
  // [stored, part, {maxLength, size, placeholder}, expected]
  const cases = [
    ['07/29', 1, {}, '07'],
    ['7/2029', 1, {}, '07'],
    ['12-29', 2, {}, '29'],
    ['12-2029', 2, {}, '2029'],
    ['12/29', 2, {maxLength: 4}, '2029'],
    ['12/2029', 2, {maxLength: 2}, '29'],
    ['12/2029', 2, {maxLength: 3}, '29'],
    ['12/2029', 2, {size: 2}, '29'],
    ['12/29', 2, {maxLength: 4, size: 2}, '2029'],  // the room allowed comes first
    ['12/29', 2, {placeholder: 'YYYY'}, '2029'],
    ['12/2029', 2, {placeholder: 'AA'}, '29'],
    ['12/2029', 2, {placeholder: 'MM / JJ'}, '29'],
    ['12 / 2029', 1, {}, '12'],
    ['12.29', 2, {}, '29'],
    // Anything else is not read as a date: nothing goes in.
    ['2029-12', 1, {}, null],
    ['December 2029', 1, {}, null],
    ['1229', 1, {}, null],
    ['00/29', 1, {}, null],
    ['0/29', 1, {}, null],
    ['123/29', 1, {}, null],
    ['12/293', 2, {}, null],
    ['12/', 1, {}, null],
    ['/29', 1, {}, null],
    ['12/20/29', 2, {}, null],
    ['12/29\n', 2, {}, null],
    ['١٢/٢٩', 1, {}, null],
    ['', 1, {}, null],
  ];
  for (const [stored, part, {maxLength = -1, size = -1, placeholder = ''}, expected] of cases) {
    assert.equal(cf.expirationPart(stored, part, maxLength, size, placeholder), expected,
                 `${JSON.stringify(stored)} part ${part}`);
  }
});
