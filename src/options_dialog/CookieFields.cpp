/*
 * Splits header-style text into fields and decodes URL escapes for the cookie rows.
 * SplitHeaderFields skips blanks and line breaks, asks ScanField for each field's bounds and where
 * the search resumes, then optionally decodes and strips quotes. UrlDecode hands each escape to
 * DecodeEscape, which throws Error on a bad one. CookieRows splits at ";" without decoding, then
 * decodes each field on its own.
 */
#include "options_dialog/CookieFields.h"

#include <string>

#include "platform/Error.h"

namespace korvane::options_dialog {
namespace {

bool IsLineBreak(char c) {
  return c == '\r' || c == '\n';
}

bool IsIn(const std::string& set, char c) {
  return set.find(c) != std::string::npos;
}

// The end of a quoted part that opens at `quote`: its closing quote, a line
// break or the end of the text.
std::size_t QuoteEnd(const std::string& text, std::size_t quote) {
  std::size_t end = quote + 1;
  while (end < text.size() && text[end] != '"' && !IsLineBreak(text[end])) ++end;
  return end;
}

struct Field {
  std::size_t begin = 0;
  std::size_t end = 0;   // one past the field's last character
  std::size_t next = 0;  // where the next field's search starts
};

// The field starting at `start` (white space already skipped).
Field ScanField(const std::string& separators, const std::string& text, std::size_t start) {
  std::size_t stop = start;
  while (stop < text.size() && !IsIn(separators, text[stop]) && !IsLineBreak(text[stop]) &&
         text[stop] != '"') {
    ++stop;
  }
  // No quote came before a separator, line break or the end, so the field stops there and the
  // search resumes one past that character.
  if (stop == text.size() || text[stop] != '"') return {start, stop, stop + 1};
  const std::size_t close = QuoteEnd(text, stop);
  const bool closed = close < text.size() && text[close] == '"';
  // A field that opens with a quote loses both quotes: with separator ";", the text "a;b";c gives
  // a;b, then c.
  if (stop == start) return {start + 1, close, close + 1};
  // A quote inside the field keeps its quotes and ends the field after the closing one, so
  // x="1;2";y gives x="1;2", then y. When the quote is unclosed, the field ends at the line break
  // or the end.
  return {start, closed ? close + 1 : close, close + 1};
}

std::string WithoutQuotes(const std::string& text) {
  std::string kept;
  for (char c : text) {
    if (c != '"' && c != '\'') kept += c;
  }
  return kept;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte that the escape at `percent` ("%XX") stands for. Positions count
// from 0 and name the character after the "%".
char DecodeEscape(const std::string& text, std::size_t percent) {
  const std::string position = std::to_string(percent + 1);
  // Fewer than two characters follow the "%". For "ab%4", percent is 2 and 4 - 2 = 2, so it throws
  // naming position 3.
  if (text.size() - percent < 3) {
    throw Error("Error decoding URL style (%XX) encoded string at position " + position);
  }
  const int high = HexDigit(text[percent + 1]);
  const int low = HexDigit(text[percent + 2]);
  if (high < 0 || low < 0) {
    throw Error("Invalid URL encoded character (" + text.substr(percent, 3) + ") at position " +
                position);
  }
  return static_cast<char>(high * 16 + low);
}

}  // namespace

std::vector<std::string> SplitHeaderFields(const std::string& separators,
                                           const std::string& whiteSpace, const std::string& text,
                                           bool decode, bool stripQuotes) {
  std::vector<std::string> fields;
  std::size_t position = 0;
  while (position < text.size()) {
    while (position < text.size() &&
           (IsIn(whiteSpace, text[position]) || IsLineBreak(text[position]))) {
      ++position;
    }
    if (position == text.size()) break;
    const Field found = ScanField(separators, text, position);
    std::string field = text.substr(found.begin, found.end - found.begin);
    if (!field.empty()) {
      if (decode) field = UrlDecode(field);
      if (stripQuotes) field = WithoutQuotes(field);
      fields.push_back(std::move(field));
    }
    position = found.next;
  }
  return fields;
}

std::string UrlDecode(const std::string& text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      decoded += ' ';
    } else if (text[i] != '%') {
      decoded += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '%') {
      decoded += '%';
      ++i;
    } else {
      decoded += DecodeEscape(text, i);
      i += 2;
    }
  }
  return decoded;
}

std::vector<CookieRow> CookieRows(const std::string& cookieText) {
  std::vector<CookieRow> rows;
  // Fields are not decoded during the split, because there one bad escape would throw away the
  // whole list.
  for (std::string field : SplitHeaderFields(";", " ", cookieText, false, false)) {
    // A value the page never encoded is still worth showing.
    try {
      field = UrlDecode(field);
    } catch (const Error&) {
    }
    // Decoding comes before the split at the first "=", so b=x%3Dy gives name b and value x=y.
    const std::size_t equals = field.find('=');
    if (equals == std::string::npos) {
      rows.push_back({"", field});
    } else {
      rows.push_back({field.substr(0, equals), field.substr(equals + 1)});
    }
  }
  return rows;
}

}  // namespace korvane::options_dialog
