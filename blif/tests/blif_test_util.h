// Helpers of the BLIF reader tests: reading a netlist the way the tool does,
// from a file or from a text, and evaluating the automaton one step.
#ifndef BLIF_TEST_UTIL_H
#define BLIF_TEST_UTIL_H

#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "automaton_check.h"
#include "b_automaton.h"
#include "lex.blif.h"
#include "parse_blif.h"

namespace blif_test {

// One read: the parse result, the automaton (null unless accepted), what
// the scanner copied to its output stream and the trace lines.
struct read_result {
    int result = -1;
    std::unique_ptr<b_automaton> automaton;
    std::string echoed;
    std::string trace;
};

// Reads the netlist at path as the tool does: pre-scan, restart, parse.
inline read_result read_file(const std::string& path, int debug = 0) {
    read_result r;
    std::ifstream in(path, std::ios::in | std::ios::binary);
    std::ostringstream log, trace;
    blifFlexLexer scanner(&in, &log);
    class_blif_parser reader;
    reader.scanner = &scanner;
    reader.preparse(path.c_str());
    scanner.yyrestart(&in);
    r.result = reader.parse(trace, debug);
    r.automaton.reset(reader.automaton);
    r.echoed = log.str();
    r.trace = trace.str();
    return r;
}

// A file of this process in the test's temporary folder.
inline std::string temp_path(const std::string& name) {
    return ::testing::TempDir() + "blif_" + std::to_string(getpid()) + "_" + name;
}

// Writes the text to a temporary file and reads it.
inline read_result read_text(const std::string& text, int debug = 0) {
    const std::string path = temp_path("netlist.blif");
    {
        std::ofstream out(path, std::ios::out | std::ios::binary | std::ios::trunc);
        out << text;
    }
    read_result r = read_file(path, debug);
    std::remove(path.c_str());
    return r;
}

// One step of the automaton: values by order index (0 or 1) of the state
// variables and inputs in, the value of every variable with an equation
// out, evaluated in emission order (the forest must be dated). A variable
// read before it has a value stays 2.
inline std::vector<int> step(b_automaton& a, std::vector<int> values) {
    bddpp_manager* m = a.manager_associe();
    values.resize(static_cast<size_t>(m->Nb_vars()), 2);
    Bddexpressionwood* w = a.wood_associee();
    for (int32_t i : w->earliest_sort())
        values[i] = m->Bdd_eval_for_literal(w->Exp_table()[i]->BddExp, values.data());
    return values;
}

}  // namespace blif_test

#endif
