// Text conversions and checks: numbers read from and written to texts,
// case folding, checks of numbers and names, edit distance.
#include "Stringpp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <vector>

namespace {

// The byte value of c, 0 to 255.
inline unsigned byte_of(char c) { return static_cast<unsigned char>(c); }

// The code of c taken as a signed byte minus the code of "0", as the
// unchecked readers use it: a wrapping 32-bit digit.
inline uint32_t raw_digit(char c) {
  return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)) - '0');
}

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool is_hex_digit(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The value of a hexadecimal digit, 0 for any other character.
inline uint32_t hex_value(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint32_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<uint32_t>(c - 'A' + 10);
  return 0;
}

// The unchecked decimal reader in 64 bits: sign from a leading "-", every
// other character a digit of code minus 48; wraps modulo 2^64.
uint64_t read_decimal(const String& s) {
  if (s.empty()) return 0;
  bool negative = s[0] == '-';
  uint64_t v = 0;
  for (std::size_t i = negative ? 1 : 0; i < s.size(); ++i)
    v = v * 10 + static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(s[i])) - '0');
  return negative ? 0 - v : v;
}

// The unchecked binary reader of s from position `from`: wraps modulo 2^32.
uint32_t read_binary(const String& s, std::size_t from) {
  uint32_t v = 0;
  for (std::size_t i = from; i < s.size(); ++i) v = v * 2 + raw_digit(s[i]);
  return v;
}

// Outcome of running the number automaton over a text.
struct NumberScan {
  bool accepted = false;
  long double integer = 0, fraction = 0, divisor = 1;
  int64_t exponent = 0;  // saturates; the value is 0 or infinite long before
  int64_t dropped = 0;   // integer digits past the precision kept, each a factor 10
  bool negative = false, negative_exponent = false;
};

// Digits are gathered until the integer part or the fraction's divisor reach
// this bound; later digits lie far below a long double's precision. Beyond it
// the integer part and the divisor would grow into infinities (and the
// fraction into infinity over infinity) on texts of a few thousand digits.
constexpr long double kPrecisionBound = 1e30L;

// The exponent saturates here, far beyond the length of any text.
constexpr int64_t kExponentCap = 1000000000000000;

// Runs the ten-state number automaton over s with the given separator,
// gathering the parts of the number as it goes.
NumberScan scan_number(const String& s, char separator) {
  NumberScan n;
  int state = 1;
  bool accepting = false;
  for (char c : s) {
    int d = c - '0';
    switch (state) {
      case 1:
        if (c == ' ') { accepting = false; }
        else if (c == '-') { state = 3; accepting = false; n.negative = true; }
        else if (c == '0') { state = 2; accepting = true; n.integer = 0; }
        else if (c >= '1' && c <= '9') { state = 5; accepting = true; n.integer = d; }
        else { state = 4; accepting = false; }
        break;
      case 2:
        state = c == separator ? 6 : 4;
        accepting = false;
        break;
      case 3:
        if (c == '0') { state = 2; accepting = false; n.integer = 0; }
        else if (c >= '1' && c <= '9') { state = 5; accepting = true; n.integer = d; }
        else { state = 4; accepting = false; }
        break;
      case 4:
        break;
      case 5:
        if (c == separator) { state = 6; accepting = false; }
        else if (is_digit(c)) {
          accepting = true;
          if (n.integer < kPrecisionBound) n.integer = n.integer * 10 + d;
          else ++n.dropped;
        }
        else if (c == 'e' || c == 'E') { state = 8; accepting = false; }
        else { state = 4; accepting = false; }
        break;
      case 6:
        if (is_digit(c)) { state = 7; accepting = true; n.fraction = d; n.divisor = 10; }
        else { state = 4; accepting = false; }
        break;
      case 7:
        if (is_digit(c)) {
          accepting = true;
          if (n.divisor < kPrecisionBound) { n.fraction = n.fraction * 10 + d; n.divisor *= 10; }
        }
        else if (c == 'e' || c == 'E') { state = 8; accepting = false; }
        else { state = 4; accepting = false; }
        break;
      case 8:
        if (c >= '1' && c <= '9') { state = 10; accepting = true; n.exponent = d; }
        else if (c == '-') { state = 9; n.negative_exponent = true; }
        else if (c == '+') { state = 9; n.negative_exponent = false; }
        else { state = 4; }
        if (state != 10) accepting = false;
        break;
      case 9:
        if (c >= '1' && c <= '9') { state = 10; accepting = true; n.exponent = d; }
        else { state = 4; accepting = false; }
        break;
      case 10:
        if (is_digit(c)) { accepting = true; n.exponent = std::min(kExponentCap, n.exponent * 10 + d); }
        else { state = 4; accepting = false; }
        break;
    }
    if (state == 4) break;  // refused for good
  }
  n.accepted = accepting;
  return n;
}

// Builds a text of `width` digits from the low bits of v, most significant first.
String hex_digits(uint32_t v, int width) {
  static const char digits[] = "0123456789abcdef";
  String out(static_cast<std::size_t>(width), '0');
  for (int i = width - 1; i >= 0; --i, v >>= 4) out[static_cast<std::size_t>(i)] = digits[v & 0xF];
  return out;
}

// True for the characters allowed inside a name: letters, digits and "_".
inline bool is_name_char(char c) { return is_letter(c) || is_digit(c) || c == '_'; }

// The name check; `underscore_first` also lets a name begin with "_".
bool check_name(const String& s, bool underscore_first) {
  if (s.empty()) return false;
  if (!(is_letter(s[0]) || (underscore_first && s[0] == '_'))) return false;
  for (std::size_t i = 1; i + 1 < s.size(); ++i)
    if (!is_name_char(s[i])) return false;
  char last = s.back();
  return is_letter(last) || is_digit(last);
}

}  // namespace

// ---------------------------------------------------------------------------
// Text to number

// Returns the decimal value of s (leading "-" negates), characters unchecked.
int Stoi(const String& s) { return static_cast<int>(static_cast<uint32_t>(read_decimal(s))); }

// Returns the same value as Stoi.
int32_t Stol(const String& s) { return static_cast<int32_t>(static_cast<uint32_t>(read_decimal(s))); }

// Returns the decimal value of s in 64 bits.
int64_t Stoll(const String& s) { return static_cast<int64_t>(read_decimal(s)); }

// Returns the value of s when the number automaton accepts it with the
// given separator, else 0. Computes in long double, the exponent applied by
// repeated multiplication or division by 10.
double Stod(const String& s, char separator) {
  NumberScan n = scan_number(s, separator);
  if (!n.accepted) return 0;
  long double v = n.integer + n.fraction / n.divisor;
  if (n.negative) v = -v;
  const int64_t exponent = (n.negative_exponent ? -n.exponent : n.exponent) + n.dropped;
  const int64_t steps = exponent < 0 ? -exponent : exponent;
  for (int64_t i = 0; i < steps && v != 0 && std::isfinite(v); ++i)
    v = exponent < 0 ? v / 10 : v * 10;
  return static_cast<double>(v);
}

// Returns s read as hexadecimal; characters that are not hex digits count as 0.
uint32_t Stouhex(const String& s) {
  uint32_t v = 0;
  for (char c : s) v = (v << 4) + hex_value(c);
  return v;
}

// Returns the hexadecimal value of s before the first occurrence of suffix;
// without the suffix, the decimal value of s, traced on stderr.
int32_t Stohex(const String& s, const String& suffix) {
  std::size_t at = s.find(suffix);
  if (at != String::npos) return static_cast<int32_t>(Stouhex(s.substr(0, at)));
  int32_t v = Stol(s);
  std::cerr << "Decimal Conversion " << v << "\n";
  return v;
}

// Returns s read as a two's complement hexadecimal number of 4 bits per character.
int32_t Stoshex(const String& s) {
  uint32_t v = Stouhex(s);
  if (!s.empty() && static_cast<signed char>(s[0]) > '7' && s.size() < 8)
    v -= uint32_t(1) << (4 * s.size());
  return static_cast<int32_t>(v);
}

// Returns s read as binary digits, characters unchecked.
uint32_t Stoubin(const String& s) { return read_binary(s, 0); }

// Returns s read as a two's complement binary number, first character the sign bit.
int32_t Stosbin(const String& s) {
  if (s.empty()) return 0;
  if (s[0] == '0') return static_cast<int32_t>(read_binary(s, 1));
  uint32_t x = 0;
  for (std::size_t i = 1; i < s.size(); ++i) x = x * 2 + (1 - raw_digit(s[i]));
  return static_cast<int32_t>(~x);  // -x - 1
}

// Returns s read as hexadecimal from the first occurrence of prefix (the
// prefix included) to its end; without the prefix, s read as decimal.
int32_t Stoloruhex(const String& prefix, const String& s) {
  std::size_t at = s.find(prefix);
  if (at != String::npos) return static_cast<int32_t>(Stouhex(s.substr(at)));
  return Stol(s);
}

// Returns a new zero-terminated copy of s; the caller releases it with delete[].
char* Stoa(const String& s) {
  char* out = new char[s.size() + 1];
  std::copy(s.begin(), s.end(), out);
  out[s.size()] = 0;
  return out;
}

// ---------------------------------------------------------------------------
// Number to text

// Returns the decimal digits of v.
String unslonglong2S(uint64_t v) {
  char buffer[20];
  std::size_t at = sizeof buffer;
  do {
    buffer[--at] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  return String(buffer + at, buffer + sizeof buffer);
}

// Returns the decimal digits of v.
String unslong2S(uint32_t v) { return unslonglong2S(v); }

// Returns the decimal text of v, "-" in front when negative.
String longlong2S(int64_t v) {
  if (v < 0) return "-" + unslonglong2S(0 - static_cast<uint64_t>(v));
  return unslonglong2S(static_cast<uint64_t>(v));
}

// Returns the decimal text of v, "-" in front when negative.
String long2S(int32_t v) {
  if (v < 0) return "-" + unslong2S(0 - static_cast<uint32_t>(v));
  return unslong2S(static_cast<uint32_t>(v));
}

// Returns v in base 8 written with the letters "A" (0) to "H" (7).
String unslongbyS(uint32_t v) {
  String out;
  for (;;) {
    out.push_back(static_cast<char>('A' + v % 8));
    if (v < 8) break;
    v >>= 3;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

// Returns bits 7 down to 0 of v as "0" and "1".
String bin8toS(int v) {
  String out(8, '0');
  uint32_t bits = static_cast<uint32_t>(v);
  for (int i = 7; i >= 0; --i, bits >>= 1) out[static_cast<std::size_t>(i)] = (bits & 1) ? '1' : '0';
  return out;
}

// Returns the low 4, 8, 16 or 32 bits of v as lower-case hexadecimal digits.
String hex1toS(int v) { return hex_digits(static_cast<uint32_t>(v), 1); }
String hex2toS(int v) { return hex_digits(static_cast<uint32_t>(v), 2); }
String hex4toS(int v) { return hex_digits(static_cast<uint32_t>(v), 4); }
String hex8toS(int32_t v) { return hex_digits(static_cast<uint32_t>(v), 8); }

// Returns the one-character text c.
String ctoS(char c) { return String(1, c); }

// Returns x in fixed point with exactly `decimals` decimals, the point
// always written; a remainder of exactly one half is rounded down.
String dtoS(double x, int decimals) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  String sign;
  if (x < 0) {
    sign = "-";
    x = -x;
  }
  // Counts beyond 18 decimals do not fit the 64-bit scale.
  int n = std::min(decimals, 18);
  int64_t scale = 1;
  for (int i = 0; i < n; ++i) scale *= 10;
  if (x >= 9.2e18) {  // beyond 64 bits: a whole number, no fraction left
    char digits[400];
    std::snprintf(digits, sizeof digits, "%.0f", x);
    return sign + digits + "." + String(static_cast<std::size_t>(std::max(n, 0)), '0');
  }
  int64_t e = static_cast<int64_t>(x);
  double d = (x - static_cast<double>(e) + 1) * static_cast<double>(scale);
  int64_t f = static_cast<int64_t>(d);
  if (d - static_cast<double>(f) > 0.5) ++f;
  if (f >= 2 * scale) {
    ++e;
    f -= scale;
  }
  return sign + longlong2S(e) + "." + longlong2S(f).substr(1);
}

// ---------------------------------------------------------------------------
// Case folding

// Returns s with A to Z turned into a to z.
String downcase(const String& s) {
  String out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Returns s with a to z turned into A to Z and the bytes above 7F dropped.
String upcase(const String& s) {
  String out;
  out.reserve(s.size());
  for (char c : s) {
    if (byte_of(c) > 0x7F) continue;
    out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return out;
}

// Returns s upcased, with the accented Latin-1 letters folded to their base letter.
String upcase_accent(const String& s) {
  String out;
  out.reserve(s.size());
  for (char c : s) {
    unsigned b = byte_of(c);
    if (b <= 0x7F) {
      out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
      continue;
    }
    switch (b) {
      case 0xE9: case 0xE8: case 0xEA: out.push_back('E'); break;
      case 0xE0: case 0xE2: out.push_back('A'); break;
      case 0xF4: out.push_back('O'); break;
      case 0xE7: out.push_back('C'); break;
      case 0x8C: out.push_back('I'); break;
      default: break;
    }
  }
  return out;
}

// Returns s upcased, with the accented UTF-8 pairs folded to their base letter.
String upcase_accent2(const String& s) {
  String out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned b = byte_of(s[i]);
    if (b <= 0x7F) {
      char c = s[i++];
      out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
      continue;
    }
    if (b == 0xC4 && i + 1 < s.size() && byte_of(s[i + 1]) == 0xC3) {
      ++i;  // a C4 followed by C3: the C3 starts the pair
      b = 0xC3;
    }
    if (b != 0xC3 && b != 0xC4) {
      ++i;
      continue;
    }
    if (i + 1 >= s.size()) break;  // first byte at the very end
    unsigned second = byte_of(s[i + 1]);
    i += 2;
    if (b == 0xC4) {
      if (second == 0xB1) out.push_back('I');
      continue;
    }
    switch (second) {
      case 0xB6: case 0xB4: out.push_back('O'); break;
      case 0xAE: case 0xAD: out.push_back('I'); break;
      case 0xAB: case 0xA9: case 0xA8: out.push_back('E'); break;
      case 0xA7: out.push_back('C'); break;
      case 0xA4: case 0xA1: out.push_back('A'); break;
      default: break;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// Checks

// True for a word character: A to Z, a to z, 0 to 9, "_", ".", "," or "@".
bool est_lc(char c) {
  return is_letter(c) || is_digit(c) || c == '_' || c == '.' || c == ',' || c == '@';
}

// True when s is not empty and made of digits only.
bool checkuint(const String& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), is_digit);
}

// True when s is digits, optionally after one "-".
bool checkint(const String& s) {
  if (!s.empty() && s[0] == '-') return checkuint(s.substr(1));
  return checkuint(s);
}

// True when the number automaton accepts s with the given separator.
bool checkdouble(const String& s, char separator) { return scan_number(s, separator).accepted; }

// True when s is hexadecimal digits followed by a final lower-case "h".
bool checkhexintel(const String& s) {
  if (s.empty() || s.back() != 'h') return false;
  return std::all_of(s.begin(), s.end() - 1, is_hex_digit);
}

// True for a letter of ISO 8859-1.
bool check_ISO_8859_1_alphabetical_letter(char c) {
  unsigned b = byte_of(c);
  return is_letter(c) || b == 0xB5 || (b >= 0xC0 && b <= 0xD6) || (b >= 0xD9 && b <= 0xF6) ||
         (b >= 0xF9 && b <= 0xFD) || b == 0xFF;
}

// True when every character is a hexadecimal digit (the empty text passes).
bool checkhex(const String& s) {
  return std::all_of(s.begin(), s.end(), is_hex_digit);
}

// True when every character is "0" or "1" (the empty text passes).
bool checkbin(const String& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == '0' || c == '1'; });
}

// True when s begins with a digit.
bool beginbynumber(const String& s) { return !s.empty() && is_digit(s[0]); }

// True when s is a name: a letter, then letters, digits and "_", ending
// with a letter or a digit.
bool checkvarname(const String& s) { return check_name(s, false); }

// True when s is a name that may also begin with "_".
bool checkvarname_with_pre_underscore(const String& s) { return check_name(s, true); }

// Returns the edit distance between a and b, or -1 with a message on
// stderr when either has 999 bytes or more.
int levenshtein(const String& a, const String& b) {
  if (a.size() >= 999 || b.size() >= 999) {
    std::cerr << "chaines trop grandes!\n" << std::flush;
    return -1;
  }
  // Two rows of the table are enough.
  std::vector<int> previous(b.size() + 1), current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= b.size(); ++j) {
      int cost = a[i - 1] == b[j - 1] ? 0 : 1;
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
    }
    std::swap(previous, current);
  }
  return previous[b.size()];
}
