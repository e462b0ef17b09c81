// Searching, cutting, the tokenizer of the expression readers, records,
// substitutions and trims.
#include "Stringpp.h"

#include <algorithm>
#include <cstring>

namespace {

// True for a character of a whole word in find_token: letters, digits, "_"
// and the accented Latin-1 letters that the model's names may hold.
bool is_token_char(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')
    return true;
  switch (static_cast<unsigned char>(c)) {
    case 0x8C: case 0xE0: case 0xE2: case 0xE7: case 0xE8: case 0xE9: case 0xEA: case 0xF4:
      return true;
    default:
      return false;
  }
}

// Clamps a position given as int to 0 and above.
inline std::size_t position(int p) { return p < 0 ? 0 : static_cast<std::size_t>(p); }

}  // namespace

// ---------------------------------------------------------------------------
// Searching and cutting

// Returns the position of the first occurrence of pattern in text, or -1.
int find(const String& text, const String& pattern) {
  std::size_t at = text.find(pattern);
  return at == String::npos ? -1 : static_cast<int>(at);
}

// Returns the number of occurrences of c in text.
int char_occurences(const String& text, char c) {
  return static_cast<int>(std::count(text.begin(), text.end(), c));
}

// Returns the first n characters of text (all of it when shorter, none when n <= 0).
String my_before(const String& text, int n) {
  if (n <= 0) return String();
  return text.substr(0, position(n));
}

// Returns the characters of text from position p to the end (a negative p counts as 0).
String my_after(const String& text, int p) {
  std::size_t from = position(p);
  if (from >= text.size()) return String();
  return text.substr(from);
}

// Returns the characters of text from `from` up to but not including `to`,
// cut at the end of text (a negative `from` counts as 0).
String my_at(const String& text, int from, int to) {
  std::size_t begin = position(from);
  if (begin >= text.size() || from >= to) return String();
  std::size_t end = std::min(text.size(), position(to));
  return text.substr(begin, end - begin);
}

// True when pattern occurs in text.
bool contains(const String& text, const String& pattern) {
  return text.find(pattern) != String::npos;
}

// Returns the position of the first whole-word occurrence of word in text
// (words made of letters, digits, "_" and eight accented Latin-1 letters), or -1.
int find_token(const String& text, const String& word) {
  String padded;
  padded.reserve(text.size() + 2);
  padded.push_back(' ');
  for (char c : text) padded.push_back(is_token_char(c) ? c : ' ');
  padded.push_back(' ');
  std::size_t at = padded.find(" " + word + " ");
  return at == String::npos ? -1 : static_cast<int>(at);
}

// True when find_token finds word in text.
bool contains_token(const String& text, const String& word) { return find_token(text, word) >= 0; }

// ---------------------------------------------------------------------------
// Tokens and records

// Returns the next token of text from pos, skipping separators: a "-" with
// the digits and points after it, a run of word characters, or one other
// character; a run of separators up to the end gives one separator, the end
// of text the empty token. Moves pos to the first character after the token.
String next_Stringtoken(const String& text, char separator, std::size_t& pos) {
  const std::size_t n = text.size();
  if (pos >= n) {
    pos = n;
    return String();
  }
  std::size_t begin = pos;
  while (begin < n && text[begin] == separator) ++begin;
  if (begin == n) {
    pos = n;
    return String(1, separator);
  }
  std::size_t end = begin + 1;
  char first = text[begin];
  if (first == '-') {
    while (end < n && text[end] != separator && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.'))
      ++end;
  } else if (est_lc(first)) {
    while (end < n && text[end] != separator && est_lc(text[end])) ++end;
  }
  pos = end;
  return text.substr(begin, end - begin);
}

// Returns the next token of text (see the cursor form) and stores the text
// after it in *rest when rest is not null.
String next_Stringtoken(String text, char separator, String* rest) {
  std::size_t pos = 0;
  String token = next_Stringtoken(text, separator, pos);
  if (rest != nullptr) {
    text.erase(0, pos);
    *rest = std::move(text);
  }
  return token;
}

// Returns the text before the last separator; rest gets the text after it
// (the whole text and an empty rest when there is no separator).
String last_record(const String& text, char separator, String& rest) {
  std::size_t at = text.rfind(separator);
  if (at == String::npos) {
    String record = text;
    rest.clear();
    return record;
  }
  String record = text.substr(0, at);
  rest = text.substr(at + 1);
  return record;
}

// Returns the text before the first separator; rest gets the text after it
// (the whole text and an empty rest when there is no separator).
String next_record(const String& text, char separator, String& rest) {
  std::size_t pos = 0;
  String record = next_record(text, separator, pos);
  rest = text.substr(pos);
  return record;
}

// Returns the text before the first character that is in the zero-terminated
// list separators; rest gets the text after it and found that character
// (the whole text, an empty rest and " " when there is none).
String next_record(const String& text, const char* separators, String& rest, char& found) {
  std::size_t at = separators == nullptr ? String::npos : text.find_first_of(separators);
  if (at == String::npos) {
    String record = text;
    rest.clear();
    found = ' ';
    return record;
  }
  found = text[at];
  String record = text.substr(0, at);
  rest = text.substr(at + 1);
  return record;
}

// Returns the record of text that starts at pos and ends before the next
// separator (or at the end); moves pos past that separator.
String next_record(const String& text, char separator, std::size_t& pos) {
  if (pos >= text.size()) {
    pos = text.size();
    return String();
  }
  std::size_t at = text.find(separator, pos);
  if (at == String::npos) at = text.size();
  String record = text.substr(pos, at - pos);
  pos = std::min(at + 1, text.size());
  return record;
}

// ---------------------------------------------------------------------------
// Substitutions and trims

// Returns text with every occurrence of pattern replaced, left to right and
// without overlap; an empty pattern changes nothing.
String substitute_string(const String& text, const String& pattern, const String& replacement) {
  if (pattern.empty()) return text;
  String out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(pattern, from)) != String::npos; from = at + pattern.size()) {
    out.append(text, from, at - from);
    out += replacement;
  }
  out.append(text, from, String::npos);
  return out;
}

// Returns text with every c replaced by the text replacement.
String substitute_char(const String& text, char c, const String& replacement) {
  String out;
  out.reserve(text.size());
  for (char x : text) {
    if (x == c) out += replacement;
    else out.push_back(x);
  }
  return out;
}

// Returns text with every c replaced by the character replacement.
String substitute_char(const String& text, char c, char replacement) {
  String out(text);
  std::replace(out.begin(), out.end(), c, replacement);
  return out;
}

// Returns text with every whole-word occurrence of word (word characters as
// est_lc) replaced; an occurrence inside a longer word is skipped whole.
String substitute_token(const String& text, const String& word, const String& replacement) {
  if (word.empty()) return text;
  String out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(word, from)) != String::npos; from = at + word.size()) {
    out.append(text, from, at - from);
    std::size_t after = at + word.size();
    bool whole = (at == 0 || !est_lc(text[at - 1])) && (after == text.size() || !est_lc(text[after]));
    out += whole ? replacement : word;
  }
  out.append(text, from, String::npos);
  return out;
}

// Returns text without its first and last characters (empty for two or fewer).
String bdelete(const String& text) {
  if (text.size() <= 2) return String();
  return text.substr(1, text.size() - 2);
}

// Returns text without its leading and trailing spaces (only code 32).
String cancel_begin_end_spaces(const String& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == String::npos) return String();
  std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// Returns text trimmed of spaces with every inner space replaced by c.
String clever_substitute_space(const String& text, char c) {
  return substitute_char(cancel_begin_end_spaces(text), ' ', c);
}
