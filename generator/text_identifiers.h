// text_identifiers.h: the identifiers of the synchronous-language targets
// (Lustre, Esterel, qv), shared by their three writers.
#ifndef TEXT_IDENTIFIERS_H
#define TEXT_IDENTIFIERS_H

#include "target_names.h"
#include "text_set.h"
#include "writer_support.h"

// The identifiers of a target whose outputs are their own variables.
inline target_identifiers plain_identifiers(const automaton_view& v, target_language language,
                                            const String& B) {
  return writer_identifiers(v, language, B);
}

// The identifier of a variable given by order index (the name itself when the
// index is unknown).
inline String id_of(const target_identifiers& ids, int32_t index, const String& name) {
  return index >= 0 && static_cast<std::size_t>(index) < ids.var.size() ? ids.var[index] : name;
}

// Identifiers of a table, by position.
inline std::vector<String> ids_of(const target_identifiers& ids, const std::vector<int32_t>& idx,
                                  const std::vector<String>& names) {
  std::vector<String> out;
  out.reserve(idx.size());
  for (std::size_t i = 0; i < idx.size(); ++i) out.push_back(id_of(ids, idx[i], names[i]));
  return out;
}

// Names in the order they were first added, each once.
class unique_names {
public:
  unique_names() = default;
  // Room for n names: a writer that adds names one by one and knows how many
  // may come takes its storage once instead of growing it step by step.
  void reserve(std::size_t n) { names_.reserve(n); }
  // Adds the name unless it is there; whether it was added.
  bool add(const String& name) { return names_.insert(name); }
  void add_all(const std::vector<String>& names) {
    names_.reserve(names_.list().size() + names.size());
    for (const String& n : names) add(n);
  }
  const std::vector<String>& list() const { return names_.list(); }

private:
  text_set names_;
};

#endif
