// Placeholder bodies while the library is being written.
#include "Stringpp.h"

int Stoi(const String& /*s*/) { return 0; }
int32_t Stol(const String& /*s*/) { return 0; }
int64_t Stoll(const String& /*s*/) { return 0; }
double Stod(const String& /*s*/, char /*separator*/) { return 0; }
uint32_t Stouhex(const String& /*s*/) { return 0; }
int32_t Stohex(const String& /*s*/, const String& /*suffix*/) { return 0; }
int32_t Stoshex(const String& /*s*/) { return 0; }
uint32_t Stoubin(const String& /*s*/) { return 0; }
int32_t Stosbin(const String& /*s*/) { return 0; }
int32_t Stoloruhex(const String& /*prefix*/, const String& /*s*/) { return 0; }
char* Stoa(const String& /*s*/) { char* r = new char[1]; r[0] = 0; return r; }
String unslong2S(uint32_t /*v*/) { return String(); }
String unslonglong2S(uint64_t /*v*/) { return String(); }
String longlong2S(int64_t /*v*/) { return String(); }
String long2S(int32_t /*v*/) { return String(); }
String unslongbyS(uint32_t /*v*/) { return String(); }
String bin8toS(int /*v*/) { return String(); }
String hex1toS(int /*v*/) { return String(); }
String hex2toS(int /*v*/) { return String(); }
String hex4toS(int /*v*/) { return String(); }
String hex8toS(int32_t /*v*/) { return String(); }
String ctoS(char /*c*/) { return String(); }
String dtoS(double /*x*/, int /*decimals*/) { return String(); }
String downcase(const String& /*s*/) { return String(); }
String upcase(const String& /*s*/) { return String(); }
String upcase_accent(const String& /*s*/) { return String(); }
String upcase_accent2(const String& /*s*/) { return String(); }
bool est_lc(char /*c*/) { return false; }
bool checkuint(const String& /*s*/) { return false; }
bool checkint(const String& /*s*/) { return false; }
bool checkdouble(const String& /*s*/, char /*separator*/) { return false; }
bool checkhexintel(const String& /*s*/) { return false; }
bool check_ISO_8859_1_alphabetical_letter(char /*c*/) { return false; }
bool checkhex(const String& /*s*/) { return false; }
bool checkbin(const String& /*s*/) { return false; }
bool beginbynumber(const String& /*s*/) { return false; }
bool checkvarname(const String& /*s*/) { return false; }
bool checkvarname_with_pre_underscore(const String& /*s*/) { return false; }
int levenshtein(const String& /*a*/, const String& /*b*/) { return 0; }
int find(const String& /*text*/, const String& /*pattern*/) { return 0; }
int char_occurences(const String& /*text*/, char /*c*/) { return 0; }
String my_before(const String& /*text*/, int /*n*/) { return String(); }
String my_after(const String& /*text*/, int /*p*/) { return String(); }
String my_at(const String& /*text*/, int /*from*/, int /*to*/) { return String(); }
bool contains(const String& /*text*/, const String& /*pattern*/) { return false; }
int find_token(const String& /*text*/, const String& /*word*/) { return 0; }
bool contains_token(const String& /*text*/, const String& /*word*/) { return false; }
String next_Stringtoken(String /*text*/, char /*separator*/, String* /*rest*/) { return String(); }
String next_Stringtoken(const String& /*text*/, char /*separator*/, std::size_t& /*pos*/) { return String(); }
String last_record(const String& /*text*/, char /*separator*/, String& /*rest*/) { return String(); }
String next_record(const String& /*text*/, char /*separator*/, String& /*rest*/) { return String(); }
String next_record(const String& /*text*/, const char* /*separators*/, String& /*rest*/, char& /*found*/) { return String(); }
String next_record(const String& /*text*/, char /*separator*/, std::size_t& /*pos*/) { return String(); }
String substitute_string(const String& /*text*/, const String& /*pattern*/, const String& /*replacement*/) { return String(); }
String substitute_char(const String& /*text*/, char /*c*/, const String& /*replacement*/) { return String(); }
String substitute_char(const String& /*text*/, char /*c*/, char /*replacement*/) { return String(); }
String substitute_token(const String& /*text*/, const String& /*word*/, const String& /*replacement*/) { return String(); }
String bdelete(const String& /*text*/) { return String(); }
String cancel_begin_end_spaces(const String& /*text*/) { return String(); }
String clever_substitute_space(const String& /*text*/, char /*c*/) { return String(); }
String latex_String_filter(const String& /*s*/) { return String(); }
String extract_filename_name(const String& /*path*/) { return String(); }
String extract_filename_path(const String& /*path*/) { return String(); }
String supress_filename_extension(const String& /*path*/) { return String(); }
String my_current_directory() { return String(); }
String relative_directory_path(const String& /*target*/, const String& /*base*/) { return String(); }
String rtf_String_filter(const String& /*s*/) { return String(); }
