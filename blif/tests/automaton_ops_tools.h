// Helpers of the tests of the automaton's writers, steps, clean-up and
// composition: berkeley-abc as the oracle of what a netlist computes.
#ifndef AUTOMATON_OPS_TOOLS_H
#define AUTOMATON_OPS_TOOLS_H

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "abc_oracle.h"

namespace automaton_ops {

using namespace blif_test;

// The path of an ISCAS'89 benchmark netlist.
inline std::string iscas(const std::string& name) {
    return std::string(TEST_DATA_DIR "/iscas89/") + name + ".blif";
}

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_text(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The automaton as BLIF (dated first).
inline std::string blif_of(b_automaton& a, const String& model = "written") {
    a.sort();
    std::ostringstream s;
    a.BLIF_put(s, 0, model);
    return s.str();
}

// berkeley-abc's verdict on two netlists: dsec with latches, cec without.
// "" when it proves them equivalent, else its last lines.
inline std::string abc_equivalence(const std::string& first, const std::string& second,
                                   bool sequential) {
    const std::string out_path = temp_path("abc_equiv.txt");
    const std::string script = std::string(sequential ? "dsec " : "cec ") + first + " " + second;
    const int status = run_program({"berkeley-abc", "-c", script}, out_path);
    const std::string text = slurp(out_path);
    std::remove(out_path.c_str());
    if (status == 0 && text.find("Networks are equivalent") != std::string::npos &&
        text.find("NOT") == std::string::npos)
        return "";
    return "berkeley-abc: status " + std::to_string(status) + "\n" + text;
}

// A step under test: the values of the state variables and inputs in (by
// order index, 2 elsewhere), the values of the outputs and next-state
// variables out.
using stepper = std::function<std::vector<int>(b_automaton&, const std::vector<int>&)>;

// The automaton's own step on a valuation.
inline std::vector<int> own_step(b_automaton& a, const std::vector<int>& in) {
    std::vector<int> current(in), next(in.size(), 2);
    a.evaluation_etat_suivant(current.data(), 0, next.data());
    return next;
}

// abc's combinational simulation of the netlist at path (latches cut) on
// `count` random patterns against the automaton's step, signals matched by
// name: the netlist's inputs and outputs are variables of the automaton of
// the same names; latch k is the automaton's state variable k (abc lists
// the inputs first, then the latches in their order).
// Returns "" when every value agrees.
inline std::string compare_steps_with_abc(const std::string& path, b_automaton& a, int count,
                                          uint64_t seed, const stepper& step) {
    const netlist_interface n = read_interface(path);
    const size_t pis = n.inputs.size() + n.latches.size();
    const abc_simulation sim = simulate_with_abc(path, n, count, seed);
    if (sim.status != 0)
        return "berkeley-abc failed";
    const std::vector<std::string>&patterns = sim.patterns, &pi_names = sim.pi_names,
                                   &lines = sim.lines;
    if (lines.size() != patterns.size() || pi_names.size() != pis ||
        static_cast<int>(n.latches.size()) != a.ns)
        return "berkeley-abc's answer is incomplete";
    for (size_t k = 0; k < n.latches.size(); ++k)
        if (pi_names[n.inputs.size() + k] != n.latches[k].second)
            return "berkeley-abc orders its latches otherwise";
    bddpp_manager* m = a.manager_associe();
    a.sort();
    for (size_t p = 0; p < patterns.size(); ++p) {
        std::vector<int> values(static_cast<size_t>(m->Nb_vars()), 2);
        for (size_t i = 0; i < n.inputs.size(); ++i) {
            const int32_t x = m->Index_var_by_name(pi_names[i]);
            if (x < 0)
                return "no variable " + pi_names[i];
            values[static_cast<size_t>(x)] = patterns[p][i] - '0';
        }
        for (size_t k = 0; k < n.latches.size(); ++k)
            values[k] = patterns[p][n.inputs.size() + k] - '0';
        const std::vector<int> after = step(a, values);
        for (size_t o = 0; o < n.outputs.size(); ++o) {
            const int32_t x = m->Index_var_by_name(n.outputs[o]);
            if (x < 0)
                return "no variable " + n.outputs[o];
            if (after[static_cast<size_t>(x)] != lines[p][o] - '0')
                return "pattern " + std::to_string(p) + ": output " + n.outputs[o] + " is " +
                       std::to_string(after[static_cast<size_t>(x)]) + ", berkeley-abc says " +
                       lines[p][o];
        }
        for (size_t k = 0; k < n.latches.size(); ++k) {
            const int got = after[static_cast<size_t>(a.ns) + k];
            if (got != lines[p][n.outputs.size() + k] - '0')
                return "pattern " + std::to_string(p) + ": next state of " + n.latches[k].second +
                       " is " + std::to_string(got) + ", berkeley-abc says " +
                       lines[p][n.outputs.size() + k];
        }
    }
    return "";
}

// Read, write, read again: the written netlist proved equivalent to the
// original by berkeley-abc, and read back with the same counts.
inline std::string round_trip(const std::string& path) {
    read_result r = read_file(path);
    if (r.result != 0 || !r.automaton)
        return "the reader refused " + path;
    const std::string written = temp_path("round_trip.blif");
    write_text(written, blif_of(*r.automaton));
    read_result back = read_file(written);
    std::string verdict;
    if (back.result != 0 || !back.automaton)
        verdict = "the reader refused the written netlist";
    else if (back.automaton->ns != r.automaton->ns || back.automaton->ni != r.automaton->ni ||
             back.automaton->no != r.automaton->no)
        verdict = "the written netlist reads back with other counts";
    else
        verdict = abc_equivalence(path, written, r.automaton->ns > 0);
    std::remove(written.c_str());
    return verdict;
}

}  // namespace automaton_ops

#endif
