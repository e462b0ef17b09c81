// bddpp_rows.cpp: a function as a two-level table in the style of PLA and
// BLIF covers: a header naming (or numbering) the input columns, the
// variables the function reads in ascending order index, and the output;
// then one row per cube of the cover, "1", "0" or "-" per column and the
// output value 1.
#include <iostream>
#include <list>
#include <string>
#include <vector>

#include "bddpp_internal.h"

namespace {

struct Row_texts {
  const String& column_prefix;
  const String& column_suffix;
  const String& header_start;
  const String& header_end;
  const String& row_separator;
  const String& table_end;
  const String& value_separator;
};

// The shared body: column(i) is the text of the input at order index i,
// output the output's text.
template <class Column>
void Table(bddpp_manager* m, std::ostream& out, const String& output, const bdd& f,
           const Row_texts& x, int mode, Column column) {
  bdd_keeping_cover_account(*m, [&] {
    std::vector<int> present(static_cast<size_t>(m->nb_vars), 0);
    m->Present_variables(f, present.data());
    std::list<bdd> cubes;
    m->Bdd_sop(f, cubes, mode);
    out << x.header_start;
    bool inputs = false;
    for (int32_t i = 0; i < m->nb_vars; ++i) {
      if (!present[i]) continue;
      inputs = true;
      out << x.column_prefix << column(i) << x.column_suffix << " ";
    }
    out << x.column_prefix << output << x.column_suffix << x.header_end;
    if (!inputs) {
      out << (m->Bdd_is_zero_tautologic(f) ? "0" : "1") << x.table_end;
      return;
    }
    std::vector<int> literals(static_cast<size_t>(m->nb_vars), 2);
    size_t k = 0;
    for (const bdd& cube : cubes) {
      std::fill(literals.begin(), literals.end(), 2);
      if (!m->Bdd_is_one_tautologic(cube)) m->Bdd_to_literals(cube, literals.data());
      for (int32_t i = 0; i < m->nb_vars; ++i) {
        if (!present[i]) continue;
        out << (literals[i] == 1 ? "1" : literals[i] == 0 ? "0" : "-") << x.value_separator;
      }
      out << " 1" << (++k == cubes.size() ? x.table_end : x.row_separator);
    }
  });
}

}  // namespace

void bddpp_manager::PLA_print_pref_suff(std::ostream& out, const bdd& x, const bdd& f,
                                        const String& column_prefix,
                                        const String& column_suffix,
                                        const String& header_start, const String& header_end,
                                        const String& row_separator, const String& table_end,
                                        const String& value_separator, int mode) {
  const String output = Name_var_by_bdd(x);
  Row_texts texts{column_prefix, column_suffix, header_start, header_end,
                  row_separator, table_end,     value_separator};
  Table(this, out, output, f, texts, mode, [this](int32_t i) { return Name_var_by_index(i); });
}

void bddpp_manager::PLA_print_pref_suff_with_renaming(
    std::ostream& out, const bdd& x, const bdd& f, const String& column_prefix,
    const String& column_suffix, const String& header_start, const String& header_end,
    const String& row_separator, const String& table_end, const String& value_separator,
    int mode, const int32_t* numbers) {
  int32_t x_index = Bdd_if_index(x);
  String output;
  if (x_index >= 0) {
    output = std::to_string(numbers[x_index]);
  } else {
    // no column number for an output that is not a variable
    std::cerr << "Warning: bddpp_manager::PLA_print_pref_suff_with_renaming(): output is not a "
                 "variable\n";
    output = std::to_string(x_index);
  }
  Row_texts texts{column_prefix, column_suffix, header_start, header_end,
                  row_separator, table_end,     value_separator};
  Table(this, out, output, f, texts, mode,
        [numbers](int32_t i) { return std::to_string(numbers[i]); });
}

void bddpp_manager::BLIF_print(std::ostream& out, const bdd& x, const bdd& f, int mode) {
  PLA_print_pref_suff(out, x, f, "", "", ".names  ", "\n", "\n", "\n", "", mode);
}

void bddpp_manager::QVC_print(std::ostream& out, const int32_t* numbers, const bdd& x,
                              const bdd& f, int mode) {
  PLA_print_pref_suff_with_renaming(out, x, f, "", "", "", ":\n", ",\n", ";\n", " ", mode,
                                    numbers);
}
