// File names, the current directory, relative paths and the LaTeX and RTF
// text filters.
#include "Stringpp.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <vector>

// Returns s with every "_" written "\_" for LaTeX; nothing else is escaped.
String latex_String_filter(const String& s) { return substitute_string(s, "_", "\\_"); }

// Returns the part of path after its last "/" (the whole path without one).
String extract_filename_name(const String& path) {
  std::size_t slash = path.rfind('/');
  return slash == String::npos ? path : path.substr(slash + 1);
}

// Returns the part of path before its last "/": "." without one, "/" when
// that part is empty.
String extract_filename_path(const String& path) {
  std::size_t slash = path.rfind('/');
  if (slash == String::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Returns path without the extension of its last component.
String supress_filename_extension(const String& path) {
  std::size_t dot = path.rfind('.');
  std::size_t slash = path.rfind('/');
  if (dot == String::npos || (slash != String::npos && dot < slash)) return path;
  if (dot + 1 == path.size()) return path.substr(0, dot);
  if (path[dot + 1] == '\\') return path;
  if (dot == 0) return String();
  if (path[dot - 1] == '.') return path;
  return path.substr(0, dot);
}

// Returns the current directory of the process with backslashes turned into
// "/"; the empty text when it cannot be read.
String my_current_directory() {
  std::vector<char> buffer(1025);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return String();
    buffer.resize(buffer.size() * 2);
  }
  String directory(buffer.data());
  std::replace(directory.begin(), directory.end(), '\\', '/');
  return directory;
}

// Returns the path of target relative to base (the current directory when
// base is empty), tracing its steps on stderr.
String relative_directory_path(const String& target, const String& base_given) {
  const String base = base_given.empty() ? my_current_directory() : base_given;
  std::cerr << "demarrage " << target << "|" << base << "\n" << std::flush;
  String result = ".";
  if (target != base) {
    // Skip the leading components the two paths share.
    std::size_t t = 0, b = 0;
    while (t < target.size() || b < base.size()) {
      std::size_t t_next = t, b_next = b;
      if (next_record(target, '/', t_next) != next_record(base, '/', b_next)) break;
      t = t_next;
      b = b_next;
    }
    const String target_rest = target.substr(t), base_rest = base.substr(b);
    std::cerr << "intermediaire: " << target_rest << "|" << base_rest << "\n" << std::flush;
    // Paths with the same components (such as "a/b" and "a/b/") stay ".".
    if (!target_rest.empty() || !base_rest.empty()) {
      if (base_rest.empty()) {
        result.clear();
      } else {
        // One ".." per component of the base: "../" for each "/", then "..".
        result.clear();
        for (std::size_t i = std::count(base_rest.begin(), base_rest.end(), '/'); i > 0; --i) result += "../";
        result += "..";
      }
      if (target_rest != target || (!target.empty() && target[0] == '/')) {
        if (!target_rest.empty()) result = base_rest.empty() ? target_rest : result + "/" + target_rest;
      } else {
        result = target;
      }
    }
  }
  std::cerr << "--> " << result << "\n" << std::flush;
  return result;
}

// Returns s made ready for RTF: apostrophes, the common accented French
// letters, quotes, dashes and the characters "#" and "$" replaced by escapes.
String rtf_String_filter(const String& s) {
  static const char* const table[][2] = {
      {"'", "\\'91"},
      {"\xE2\x80\x99", "\\'27"},
      {"\xC2\xAB", "\\'ab"},
      {"\xC2\xBB", "\\'bb"},
      {"\xE2\x80\x93", "-"},
      {"\xC3\x89", "\\'c9"},
      {"\xC3\x88", "\\'c8"},
      {"\xC3\x8A", "\\'ca"},
      {"\xC3\x8B", "\\'cb"},
      {"\xC3\x87", "\\'c7"},
      {"\xC3\xA9", "\\'e9"},
      {"\xC3\xA8", "\\'e8"},
      {"\xC3\xAA", "\\'ea"},
      {"\xC3\xAB", "\\'eb"},
      {"\xC3\xA7", "\\'e7"},
      {"\xC3\xA0", "\\'e0"},
      {"\xC3\xB6", "\\'f6"},
      {"\xC3\xB4", "\\'f4"},
      {"\xC3\xAE", "\\'ee"},
      {"\xC3\xAF", "\\'ef"},
      {"\xC3\x97", "x"},
      {"#", "\\'23"},
      {"$", "\\'24"},
  };
  String out = s;
  for (const auto& step : table) out = substitute_string(out, step[0], step[1]);
  return out;
}
