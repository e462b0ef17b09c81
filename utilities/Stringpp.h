// Stringpp.h: the text function library shared by every subsystem.
//
// Conversions between texts and numbers, checks of numbers and names,
// case folding, edit distance, searching and cutting, the tokenizer of the
// expression readers, records, substitutions, trims, file names and the
// LaTeX and RTF filters. Every function keeps no state and returns a new
// value; positions in a text count from 0 and a failed search gives -1.
#ifndef STRINGPP_H
#define STRINGPP_H

#include <cstddef>
#include <cstdint>
#include <string>

using String = std::string;

// ---------------------------------------------------------------------------
// Text to number. None of them reports an error; values that do not fit the
// result's width wrap around modulo 2^32 (2^64 for Stoll).

int Stoi(const String& s);                 // decimal, optional leading "-"
int32_t Stol(const String& s);             // same as Stoi
int64_t Stoll(const String& s);            // same, in 64 bits
double Stod(const String& s, char separator);  // 0 when the number automaton refuses s
uint32_t Stouhex(const String& s);         // hexadecimal digits, others count as 0
int32_t Stohex(const String& s, const String& suffix);  // hex before suffix, else decimal with a trace
int32_t Stoshex(const String& s);          // hex as two's complement of 4 bits per character
uint32_t Stoubin(const String& s);         // binary digits
int32_t Stosbin(const String& s);          // binary as two's complement of 1 bit per character
int32_t Stoloruhex(const String& prefix, const String& s);  // hex from prefix on, else decimal
char* Stoa(const String& s);               // new[] zero-terminated copy, owned by the caller

// ---------------------------------------------------------------------------
// Number to text.

String unslong2S(uint32_t v);
String unslonglong2S(uint64_t v);
String longlong2S(int64_t v);
String long2S(int32_t v);
String unslongbyS(uint32_t v);             // base 8 with letters "A" (0) to "H" (7)
String bin8toS(int v);                     // bits 7 down to 0
String hex1toS(int v);                     // low 4 bits, one lower-case digit
String hex2toS(int v);                     // low 8 bits
String hex4toS(int v);                     // low 16 bits
String hex8toS(int32_t v);                 // all 32 bits
String ctoS(char c);
String dtoS(double x, int decimals);       // fixed point, point always written

// ---------------------------------------------------------------------------
// Case folding.

String downcase(const String& s);
String upcase(const String& s);            // drops bytes above 7F
String upcase_accent(const String& s);     // accented Latin-1 bytes folded
String upcase_accent2(const String& s);    // accented UTF-8 pairs folded

// ---------------------------------------------------------------------------
// Checks.

bool est_lc(char c);                       // word character: A-Z a-z 0-9 _ . , @
bool checkuint(const String& s);
bool checkint(const String& s);
bool checkdouble(const String& s, char separator);
bool checkhexintel(const String& s);
bool check_ISO_8859_1_alphabetical_letter(char c);
bool checkhex(const String& s);
bool checkbin(const String& s);
bool beginbynumber(const String& s);
bool checkvarname(const String& s);
bool checkvarname_with_pre_underscore(const String& s);

// Edit distance; -1 (and a message on stderr) when a text has 999 bytes or more.
int levenshtein(const String& a, const String& b);

// ---------------------------------------------------------------------------
// Searching and cutting.

int find(const String& text, const String& pattern);
int char_occurences(const String& text, char c);
String my_before(const String& text, int n);
String my_after(const String& text, int p);
String my_at(const String& text, int from, int to);
bool contains(const String& text, const String& pattern);
int find_token(const String& text, const String& word);
bool contains_token(const String& text, const String& word);

// ---------------------------------------------------------------------------
// Tokens and records. The rest may be the same String as the text.

// The next token of text; the text after it goes to *rest.
String next_Stringtoken(String text, char separator, String* rest);
// Cursor form: the next token of text from position pos; pos moves to the
// start of the rest. Gives the same tokens as the form above.
String next_Stringtoken(const String& text, char separator, std::size_t& pos);

String last_record(const String& text, char separator, String& rest);
String next_record(const String& text, char separator, String& rest);
String next_record(const String& text, const char* separators, String& rest,
                   char& found);
// Cursor form of next_record with one separator: the record from position
// pos; pos moves past the separator (to the end of text when there is none).
String next_record(const String& text, char separator, std::size_t& pos);

// ---------------------------------------------------------------------------
// Substitutions and trims.

String substitute_string(const String& text, const String& pattern,
                         const String& replacement);
String substitute_char(const String& text, char c, const String& replacement);
String substitute_char(const String& text, char c, char replacement);
String substitute_token(const String& text, const String& word,
                        const String& replacement);
String bdelete(const String& text);
String cancel_begin_end_spaces(const String& text);
String clever_substitute_space(const String& text, char c);

// ---------------------------------------------------------------------------
// File names, directories and text filters.

String latex_String_filter(const String& s);
String extract_filename_name(const String& path);
String extract_filename_path(const String& path);
String supress_filename_extension(const String& path);
String my_current_directory();
String relative_directory_path(const String& target, const String& base);
String rtf_String_filter(const String& s);

#endif
