// latex.cpp: the automaton as a LaTeX article.
//
// Every name is written so that it prints as itself: the characters LaTeX
// treats specially are escaped (target_names.h), inside formulas as in text,
// and a list with no item is left out (LaTeX refuses an empty itemize).
// The text goes out through latex_line_breaker, so that pdflatex reads a
// formula of any length.
#include "Bddexpression.h"
#include "latex_lines.h"
#include "line_map_sink.h"
#include "target_writers.h"
#include "writer_support.h"

namespace {

String math_name(const String& name) { return latex_String_filter(latex_name_text(name, true)); }

void put_document(const automaton_view& v, std::ostream& s, int level, const String& B) {
  s << "\\documentclass[11pt,a4paper]{article}\n"
       "\\usepackage[francais]{babel}\n"
       "\\usepackage{epsfig}\n"
       "\\usepackage{float}\n"
       "\\usepackage{amsmath}\n"
       "\\usepackage{amssymb}\n"
       "\\usepackage{times}\n"
       "\\setlength{\\textheight}{23.5cm}\n"
       "\\setlength{\\hoffset}{-2cm}\n"
       "\\setlength{\\oddsidemargin}{1cm}\n"
       "\\setlength{\\voffset}{-1cm}\n"
       "\\setlength{\\textwidth}{17cm}\n"
       "\n"
       "\\pagestyle{empty}\n"
       "\n";
  s << "\\begin{document}\n";
  s << "{\\bf \\noindent The mesquel developers}\\\\\n";
  s << "\\vspace{1cm}\n\\begin{center}\n";
  s << "{\\huge module: "
    << latex_String_filter(latex_name_text(base_name_component(B), false)) << "}\n";
  s << "\\end{center}\n";
  if (!v.inputs.empty()) {
    s << "\\section{Entr\\'ee(s) bool\\'eenne(s):} \n\\begin{itemize}\n";
    for (const String& x : v.inputs) s << "\\item $" << math_name(x) << "$: \n";
    s << "\\end{itemize}\n\n";
  }
  s << "\n";
  if (!v.outputs.empty()) {
    s << "\\section{Sortie(s) bool\\'eenne(s):} \n\\begin{itemize}\n";
    for (const String& o : v.outputs) s << "\\item $" << math_name(o) << "$\n";
    s << "\\end{itemize}\n\n";
  }
  s << "\\section{Registre(s):}\n";
  if (!v.states.empty()) {
    s << "\\begin{itemize}\n";
    for (std::size_t r = 0; r < v.states.size(); ++r) {
      const int init = v.init[r];
      s << "\\item $" << math_name(v.states[r]) << "$ valeur initiale: $"
        << (init == 1 ? "true" : init == 0 ? "false" : "???") << "$"
        << ", nouvelle valeur sur front: $" << math_name(v.nexts[r]) << "$\n";
    }
    s << "\\end{itemize}\n";
  }
  s << "\n";
  if (v.has_equations()) {
    s << "\\section{\\'Equation(s):}\n";
    std::vector<String> shown(v.nb_vars);
    for (int32_t i = 0; i < v.nb_vars; ++i)
      shown[i] = latex_name_text(v.manager->Name_var_by_index(i), true);
    {
      scoped_renaming renaming(v.manager, shown);
      v.forest->Put_latex(s, level);
    }
    s << "\n";
  }
  s << "\\end{document}\n\n";
}

}  // namespace

void LATEX_put(const automaton_view& v, std::ostream& s, int level, const String& B) {
  line_map_sink out(s, latex_line_breaker{});
  put_document(v, out, level, B);
  out.finish();
}

void LATEX_put(b_automaton& a, std::ostream& s, int level, const String& B) {
  LATEX_put(automaton_view(a), s, level, B);
}
