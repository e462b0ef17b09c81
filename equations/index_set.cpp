// index_set.cpp: the printed form of a set of indices.
#include "index_set.h"

#include <ostream>

std::ostream& operator<<(std::ostream& out, const index_set& s) {
  out << "{";
  bool first = true;
  for (int32_t v : s) {
    if (!first) out << ",";
    first = false;
    out << v;
  }
  return out << "}";
}
