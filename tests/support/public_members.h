// public_members.h: the public members a header declares, read from its
// text, so that a failure sweep can check that every public call of a
// library has a row or is named beside the table as one that needs none.
#pragma once

#include <set>
#include <string>

namespace public_members {

// The public members that the header at `path` declares, as "class::name"
// (a free function as "::name", an operator as "class::operator=="):
// the functions declared in the public parts of each class (a struct's
// members are public until a label says otherwise; a class nested in a
// part that is not public is skipped with its members; friends are not
// members) and those outside every class. Overloads share one name.
// Throws std::runtime_error when the header cannot be read.
std::set<std::string> Declared(const std::string& path);

// The folder that holds the folder of `file` (a test's __FILE__ gives the
// folder of the library it tests), with a final '/'.
std::string Folder_above(const std::string& file);

}  // namespace public_members
