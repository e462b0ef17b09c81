/*
 * Reads a header as text, line by line, and gives the names of the functions it declares publicly,
 * using regular expressions and a running count of braces. A stack of open classes records each
 * class's name, whether its current part is public, and the brace depth of its body. Only lines at
 * exactly that depth are checked for labels and declarations. Folder_above cuts two components off
 * a path.
 */
#include "public_members.h"

#include <fstream>
#include <regex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace public_members {

namespace {

std::string Without_spaces(const std::string& text) {
  return std::regex_replace(text, std::regex("\\s+"), "");
}

}  // namespace

std::set<std::string> Declared(const std::string& path) {
  std::ifstream in(path);
  if (!in.good()) throw std::runtime_error("cannot read " + path);
  std::set<std::string> names;
  const std::regex class_head(R"(^\s*(?:template\s*<[^>]*>\s*)?(?:class|struct)\s+(\w+)[^;]*\{)");
  const std::regex declaration(
      R"(^\s*(?:(?:static|explicit|virtual|inline|constexpr|friend)\s+)*(?:[\w:<>,\*&\[\]]+\s+)*[\*&]*)"
      R"((operator\s*(?:\(\)|\[\]|==|!=|<=|>=|<<|>>|\+=|-=|=|<|>|\+|-|!)|~?\w+)\s*\()");
  std::vector<std::pair<std::string, bool>> classes;  // name, in a public part
  int depth = 0;
  std::vector<int> class_depth;
  std::string line;
  bool in_comment = false;
  while (std::getline(in, line)) {
    if (in_comment) {
      if (line.find("*/") == std::string::npos) continue;
      in_comment = false;
      continue;
    }
    if (line.find("/*") != std::string::npos && line.find("*/") == std::string::npos) {
      in_comment = true;
      continue;
    }
    const size_t comment = line.find("//");
    if (comment != std::string::npos) line.erase(comment);
    // the preprocessor's lines and the aliases declare no call
    if (line.find('#') != std::string::npos ||
        std::regex_search(line, std::regex(R"(^\s*(?:using|typedef)\s)")))
      continue;
    std::smatch m;
    if (std::regex_search(line, m, class_head)) {
      // find gives npos when a word is absent, so the word found first wins: "struct a {" yields
      // "struct".
      const std::string keyword = line.find("struct") < line.find("class") ? "struct" : "class";
      // a class inside a part that is not public is no one's to call
      const bool hidden = !classes.empty() && !classes.back().second;
      // A hidden class gets an empty name, so the "public:" test below never opens it and none of
      // its members are recorded.
      classes.push_back({hidden ? "" : std::string(m[1]), !hidden && keyword == "struct"});
      // The body's depth is one more than the current depth, because this line's '{' is only
      // counted in the loop further down.
      class_depth.push_back(depth + 1);
    } else if (!class_depth.empty() && depth == class_depth.back()) {
      if (line.find("public:") != std::string::npos && !classes.back().first.empty())
        classes.back().second = true;
      if (line.find("private:") != std::string::npos || line.find("protected:") != std::string::npos)
        classes.back().second = false;
      if (classes.back().second && std::regex_search(line, m, declaration) &&
          line.find("friend") == std::string::npos)
        names.insert(classes.back().first + "::" + Without_spaces(m[1]));
    } else if (class_depth.empty() && depth == 0 && std::regex_search(line, m, declaration)) {
      names.insert("::" + Without_spaces(m[1]));
    }
    // Braces are counted after the line is judged, so a class head is checked at the depth outside
    // its body.
    for (char c : line) {
      if (c == '{') ++depth;
      if (c == '}') {
        --depth;
        if (!class_depth.empty() && depth < class_depth.back()) {
          class_depth.pop_back();
          classes.pop_back();
        }
      }
    }
  }
  return names;
}

std::string Folder_above(const std::string& file) {
  std::string folder = file;
  // For "a/b/c.cpp", the first erase leaves "a/b" and the second leaves "a/".
  folder.erase(folder.rfind('/'));
  folder.erase(folder.rfind('/') + 1);
  return folder;
}

}  // namespace public_members
