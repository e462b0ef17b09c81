// The oracle of the reader tests: berkeley-abc simulates a netlist on given
// vectors of inputs and latch values, and the automaton read from the same
// netlist must give the same outputs and next states.
//
// abc's `comb` turns every latch into a primary input (its output) and a
// primary output (its input); `sim -m -A file -v` then prints, for each
// pattern line of the file (one character per primary input), one line of
// output values (one character per primary output).
#ifndef ABC_ORACLE_H
#define ABC_ORACLE_H

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "blif_test_util.h"
#include "tool_process.h"

namespace blif_test {

// Runs a program found on PATH with its standard output into out_path;
// returns its exit status, or -1 when it could not be started.
inline int run_program(const std::vector<std::string>& args, const std::string& out_path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int status = test_support::spawn_and_wait(args, &actions);
    posix_spawn_file_actions_destroy(&actions);
    return status;
}

using test_support::on_path;

// The interface of a netlist: inputs and outputs in file order, latches
// (input, output) in order. A "\" at the end of a line joins the next one.
struct netlist_interface {
    std::vector<std::string> inputs, outputs;
    std::vector<std::pair<std::string, std::string>> latches;
    std::vector<int> initial_values;
};

inline netlist_interface read_interface(const std::string& path) {
    netlist_interface n;
    std::ifstream in(path);
    for (std::string line, more; std::getline(in, line);) {
        while (!line.empty() && line.back() == '\\' && std::getline(in, more))
            line = line.substr(0, line.size() - 1) + " " + more;
        std::istringstream words(line);
        std::string keyword, a, b, init;
        words >> keyword;
        if (keyword == ".inputs")
            while (words >> a)
                n.inputs.push_back(a);
        else if (keyword == ".outputs")
            while (words >> a)
                n.outputs.push_back(a);
        else if (keyword == ".latch" && words >> a >> b >> init) {
            n.latches.emplace_back(a, b);
            n.initial_values.push_back(init == "0" ? 0 : 1);
        }
    }
    return n;
}

// A small deterministic generator, so that every run checks the same vectors.
class bit_source {
public:
    explicit bit_source(uint64_t seed) : state_(seed * 2 + 1) {}
    int next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<int>(state_ >> 63);
    }

private:
    uint64_t state_;
};

// abc's combinational simulation (latches cut) of the netlist at path on
// `count` random patterns of one character per primary input: the
// netlist's inputs in file order, then its latches in their order.
struct abc_simulation {
    int status = 0;  // abc's exit status, -1 when it could not be started
    std::vector<std::string> patterns;
    // abc's own order of its primary inputs and outputs, and one line of
    // output values per pattern.
    std::vector<std::string> pi_names, po_names, lines;
};

inline abc_simulation simulate_with_abc(const std::string& path, const netlist_interface& n,
                                        int count, uint64_t seed) {
    abc_simulation sim;
    const size_t pis = n.inputs.size() + n.latches.size();
    bit_source bits(seed);
    sim.patterns.assign(static_cast<size_t>(count), std::string(pis, '0'));
    for (std::string& p : sim.patterns)
        for (char& c : p)
            c = static_cast<char>('0' + bits.next());
    const std::string pattern_path = temp_path("patterns.txt");
    const std::string out_path = temp_path("abc_out.txt");
    {
        std::ofstream out(pattern_path);
        for (const std::string& p : sim.patterns)
            out << p << "\n";
    }
    const std::string script = "read_blif " + path + "; comb; strash; print_io; sim -m -F 1 -A " +
                               pattern_path + " -v";
    sim.status = run_program({"berkeley-abc", "-c", script}, out_path);
    std::remove(pattern_path.c_str());
    if (sim.status != 0)
        return sim;

    const size_t pos = n.outputs.size() + n.latches.size();
    {
        std::ifstream in(out_path);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string first, second;
            words >> first >> second;
            std::vector<std::string>* names = nullptr;
            if (first == "Primary" && second == "inputs")
                names = &sim.pi_names;
            else if (first == "Primary" && second == "outputs")
                names = &sim.po_names;
            if (names) {
                std::string count_text, item;
                words >> count_text;
                while (words >> item)
                    names->push_back(item.substr(item.find('=') + 1));
            } else if (line.size() == pos && line.find_first_not_of("01") == std::string::npos) {
                sim.lines.push_back(line);
            }
        }
    }
    std::remove(out_path.c_str());
    return sim;
}

// Compares the automaton read from the netlist at path with abc's
// simulation on `count` random vectors (of the netlist at abc_path when
// given, which must have the same interface). Returns "" when they agree,
// else what differs.
inline std::string compare_with_abc(const std::string& path, int count, uint64_t seed,
                                    std::string abc_path = "") {
    if (abc_path.empty())
        abc_path = path;
    read_result r = read_file(path);
    if (r.result != 0 || !r.automaton)
        return "the reader refused the netlist (result " + std::to_string(r.result) + ")";
    b_automaton& a = *r.automaton;
    const std::string broken = check_automaton(a);
    if (!broken.empty())
        return broken;
    a.sort();
    const netlist_interface n = read_interface(path);
    if (static_cast<int>(n.latches.size()) != a.nb_state_vars() ||
        static_cast<int>(n.inputs.size()) != a.nb_inputs() ||
        static_cast<int>(n.outputs.size()) != a.nb_outputs())
        return "the automaton's counts differ from the netlist's";
    if (a.initial_values != n.initial_values)
        return "the automaton's initial values differ from the netlist's";

    const abc_simulation sim = simulate_with_abc(abc_path, n, count, seed);
    if (sim.status != 0)
        return "berkeley-abc failed (status " + std::to_string(sim.status) + ")";
    const std::vector<std::string>& patterns = sim.patterns;
    const std::vector<std::string>&pi_names = sim.pi_names, &po_names = sim.po_names,
                                   &lines = sim.lines;
    if (lines.size() != patterns.size())
        return "berkeley-abc printed " + std::to_string(lines.size()) + " result lines for " +
               std::to_string(patterns.size()) + " patterns";
    for (size_t i = 0; i < n.inputs.size(); ++i)
        if (i >= pi_names.size() || pi_names[i] != n.inputs[i])
            return "berkeley-abc orders its inputs otherwise";
    for (size_t k = 0; k < n.latches.size(); ++k)
        if (n.inputs.size() + k >= pi_names.size() ||
            pi_names[n.inputs.size() + k] != n.latches[k].second)
            return "berkeley-abc orders its latches otherwise";
    for (size_t i = 0; i < n.outputs.size(); ++i)
        if (i >= po_names.size() || po_names[i] != n.outputs[i])
            return "berkeley-abc orders its outputs otherwise";

    const int ns = a.nb_state_vars();
    const int ni = a.nb_inputs();
    for (size_t p = 0; p < patterns.size(); ++p) {
        std::vector<int> values(static_cast<size_t>(a.manager_associe()->Nb_vars()), 2);
        for (size_t i = 0; i < n.inputs.size(); ++i)
            values[2 * ns + a.num_input(n.inputs[i])] = patterns[p][i] - '0';
        for (int k = 0; k < ns; ++k)
            values[k] = patterns[p][n.inputs.size() + k] - '0';
        const std::vector<int> after = step(a, values);
        for (size_t o = 0; o < n.outputs.size(); ++o) {
            const int got = after[2 * ns + ni + a.num_output(n.outputs[o])];
            if (got != lines[p][o] - '0')
                return "pattern " + std::to_string(p) + ": output " + n.outputs[o] + " is " +
                       std::to_string(got) + ", berkeley-abc says " + lines[p][o];
        }
        for (int k = 0; k < ns; ++k) {
            const int got = after[ns + k];
            const char want = lines[p][n.outputs.size() + k];
            if (got != want - '0')
                return "pattern " + std::to_string(p) + ": next state of latch " +
                       n.latches[k].second + " is " + std::to_string(got) +
                       ", berkeley-abc says " + want;
        }
    }
    return "";
}

}  // namespace blif_test

#endif
