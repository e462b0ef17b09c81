// BDD benchmark: runs the same workloads on our package and on BuDDy and
// prints both processor times and the ratio ours / BuDDy.
//
//   bdd_bench [--load N] [--only WORD] [netlist.blif [largest n of the
//   queens, 11 by default [runs, 5 by default [folder of netlists [largest
//   n of the multipliers, two more than the queens' by default]]]]]
//
// --load N runs N processes that stream through memory of their own beside
// both sides for the whole measurement, as the other programs of a busy
// machine do. --only WORD runs the rows whose name holds WORD alone.
//
// Bounds (medians, measured pinned to one core of a quiet machine): the
// n-queens and renaming rows take at most BuDDy's processor time, every
// other row with a BuDDy counterpart at most 1.25 times it; the parse of
// the expression (ours alone) takes at most kParseBound seconds. Memory
// is the peak of each side's data over its timed work (see
// timed_work_data_kb): the queens rows and their substitutions up to n = 10
// keep it within 1.25 times BuDDy's. Past n = 10 the part of the process
// that both sides share no longer hides the unique table, which BuDDy does
// without: its 20-byte node holds its hash chain where ours holds the
// global id that the printers show, and our table adds some 6 bytes a
// node; those rows are bounded at 1.5. The multipliers are bounded by the
// time per node made instead of the time: our exclusive or is specified as
// the disjunction of two conjunctions whose nodes are made and numbered,
// some 1.8 times the nodes BuDDy's one operation makes, so their rows hold
// our processor time per node made within 1.25 times BuDDy's (and their
// memory within twice BuDDy's). The covers of a netlist are bounded at 1.5:
// some two fifths of our instructions there make the named variables (each
// name stored and mapped, the order entered; on s38417 some half of
// BuDDy's whole run), where BuDDy is given a count of unnamed ones, and the
// rest takes fewer instructions than BuDDy's whole run. The substitution
// rows keep 1.25: each step of ours is an if-then-else made of the literal
// conjunctions, whose three nodes are looked up and numbered (some two
// fifths of our instructions), where BuDDy looks up one; the rows of n = 8
// and 9 last a fraction of a millisecond, near the clock's grain, and read
// 0.9 to 1.1 from run to run. The benchmark exits
// 1 when one is broken or when the two sides disagree on a result.
//
// Workloads: the parse of a Boolean expression of one megabyte, the n-queens
// constraint for n = 8 to 11, substitution and renaming on it, the n-bit
// multipliers for n = 10 to 13 (every product bit kept), four managers
// taking random steps (ours alone; its peak memory printed), 1,000 small
// and 200 mid-size managers made, used and destroyed in turn (ours alone:
// a manager's time, address space and share of time in the kernel, each
// with a bound), one BDD per
// cover of a BLIF netlist (each cover built on
// its own from input variables), and for every netlist of the folder the
// function of each latch input and output through the covers, then the
// covers of those functions in modes 0 to 3 (ours alone: BuDDy has none).
// Each run is a child process: its time, its result check and its peak
// resident memory (getrusage) are its own; a row prints the median and the
// spread of the runs of each side.

#include "bddpp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <dirent.h>
#include <pthread.h>
#include <malloc.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "on_thread.h"

extern "C" {
double buddy_queens(int n, double* solutions);
double buddy_substitution(int n, int compose, double* solutions);
double buddy_netlist(int nb_vars, int nb_covers, const int* first_var, const int* vars,
                     const int* first_row, const int* first_char, const char* patterns,
                     const char* negated, long* nodes);
double buddy_functions(int nb_signals, int nb_vars, const int* var_of, const int* cover_of,
                       int nb_targets, const int* targets, const int* first_var,
                       const int* vars, const int* first_row, const int* first_char,
                       const char* patterns, const char* negated, long budget,
                       double* check);
double buddy_multiplier(int n, double* check);
void buddy_multiplier_counts(double* nodes_made, double* collections);
void end_of_timed_work(void);
}

namespace {


// Processor time of the running thread (each run is one process of one
// thread), in seconds, as the BuDDy side measures: user and system time
// together, so that the kernel's work for the run (page faults, finding it
// memory) counts as much as its own. It is the kernel's exact sum of the
// two, which getrusage splits in proportion to clock-tick samples: the sum
// of getrusage's two fields stands still or jumps by whole ticks over the
// few milliseconds of a short row.
double now()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Returns the number of assignments of the variables at order indexes
// `level` to nb_vars - 1 that make (link, node) true. Both polarities of a
// node are counted apart, so that no count is ever a difference.
double count_solutions(bddpp_manager& m, int link, bdd_node* node, int level,
                       std::map<std::pair<bdd_node*, int>, double>& memo)
{
    int vars = m.Nb_vars();
    if (node == m.Bdd_node_one()) return link > 0 ? std::ldexp(1.0, vars - level) : 0.0;
    int index = m.Id_to_index(node->Var_id());
    auto key = std::make_pair(node, link);
    auto it = memo.find(key);
    double here;  // solutions over the variables from the node's index down
    if (it != memo.end()) {
        here = it->second;
    } else {
        here = count_solutions(m, link, node->Then_node(), index + 1, memo) +
               count_solutions(m, link * node->Else_link(), node->Else_node(), index + 1, memo);
        memo.emplace(key, here);
    }
    return std::ldexp(here, index - level);
}

double count_solutions(bddpp_manager& m, const bdd& f)
{
    std::map<std::pair<bdd_node*, int>, double> memo;
    return count_solutions(m, f.link_type(), f.node(), 0, memo);
}

// Calls Bdd_gc the way BuDDy collects: its node table starts with room for
// 100000 nodes and is collected whenever it is full; a collection that
// leaves less than a fifth of it free grows it by at most 50000 nodes.
class Collector {
public:
    explicit Collector(bddpp_manager& m) : m_(m), mark_(m.Bdd_total_size()) {}
    // Collects when the nodes made since the last collection fill the table.
    void step()
    {
        if (static_cast<size_t>(m_.Bdd_total_size() - mark_) + live_ < table_) return;
        m_.Bdd_gc();
        mark_ = m_.Bdd_total_size();
        live_ = m_.Unique_table_size();
        while (5 * (table_ - std::min(table_, live_)) < table_) table_ += std::min<size_t>(table_, 50000);
    }

private:
    bddpp_manager& m_;
    int32_t mark_;
    size_t live_ = 0;
    size_t table_ = 100000;
};

// Builds the n-queens constraint in m with the very sequence of operations
// of the BuDDy side; the variables are x<row>_<column>, row by row.
bdd build_queens(bddpp_manager& m, int n)
{
    std::vector<std::vector<bdd>> cell(n, std::vector<bdd>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            cell[i][j] = m.New_var_last("x" + std::to_string(i) + "_" + std::to_string(j));

    bdd queens = m.Bdd_one();
    for (int i = 0; i < n; ++i) {
        bdd row = m.Bdd_zero();
        for (int j = 0; j < n; ++j) row = m.Bdd_or(row, cell[i][j]);
        queens = m.Bdd_and(queens, row);
    }
    Collector collector(m);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            bdd safe = m.Bdd_one();
            for (int k = 0; k < n; ++k)
                for (int l = 0; l < n; ++l) {
                    if (k == i && l == j) continue;
                    bool same_line = k == i || l == j || k - i == l - j || k - i == j - l;
                    if (!same_line) continue;
                    bdd pair = m.Bdd_or(m.Bdd_not(cell[i][j]), m.Bdd_not(cell[k][l]));
                    safe = m.Bdd_and(safe, pair);
                    collector.step();
                }
            queens = m.Bdd_and(queens, safe);
            collector.step();
        }
    return queens;
}

// Builds the n-queens constraint with our package; returns the seconds spent.
__attribute__((noinline)) double our_queens(int n, double& solutions)
{
    double start = now();
    bddpp_manager m;
    {
        bdd queens = build_queens(m, n);
        double elapsed = now() - start;
        end_of_timed_work();
        solutions = count_solutions(m, queens);
        return elapsed;
    }
}

// The bound on the seconds of the parse of a one-megabyte expression: a
// scanner linear in the text takes a small fraction of it.
constexpr double kParseBound = 1.0;

// Parses a Boolean expression of about one megabyte over eight variables;
// returns the seconds spent on the parse and the number of solutions of the
// result in `solutions` (0 when the parse failed).
__attribute__((noinline)) double our_parse(double& solutions)
{
    bddpp_manager m;
    for (int i = 0; i < 8; ++i) m.New_var_last("x" + std::to_string(i));
    std::string text;
    for (int k = 0; text.size() < (1u << 20); ++k) {
        const int i = k % 8, j = (k * 3 + 1) % 8;
        text += "(x" + std::to_string(i) + " and not x" + std::to_string(j) + ") or ";
    }
    text += "0";
    int error = -1;
    double start = now();
    bdd f = m.Parse_expression(text, &error);
    double elapsed = now() - start;
    solutions = error == 0 ? count_solutions(m, f) : 0;
    return elapsed;
}

// Shallow operations in a large manager: each family of operations on
// functions of three variables (the first, the middle and the last of the
// order), timed in a manager of 64 variables and in one of 100,000, on the
// caller's stack and on a thread of 256 KB. A walk pays for the depth it
// reaches: the large manager may cost at most kShallowBound times the small.
constexpr double kShallowBound = 2.5;
double median(std::vector<double> v);
constexpr int kLargeManager = 100000;

struct Shallow_setup {
    bddpp_manager m;
    bddpp_manager copies;  // the target of the copies
    bdd a, b, c, f, g, h;
    std::string text;  // an expression over the three variables
    explicit Shallow_setup(int nb_vars) : copies()
    {
        std::vector<bdd> x;
        x.reserve(nb_vars);
        for (int i = 0; i < nb_vars; ++i) x.push_back(m.New_var_last("x" + std::to_string(i)));
        for (int i = 0; i < nb_vars; ++i) copies.New_var_last("x" + std::to_string(i));
        a = x[0];
        b = x[nb_vars / 2];
        c = x[nb_vars - 1];
        f = m.Bdd_or(m.Bdd_and(a, b), c);
        g = m.Bdd_xor(a, c);
        h = m.Bdd_and(m.Bdd_not(b), c);
        text = "(x0 and x" + std::to_string(nb_vars / 2) + ") or not x" + std::to_string(nb_vars - 1);
    }
};

const char* const kShallowFamilies[] = {"and/or/xor", "ite", "exist/forall", "reduce", "satisfy",
                                        "size", "simplify", "sop 0", "sop 1", "sop 2", "sop 3",
                                        "primes", "parse", "copy"};
constexpr int kShallowFamilyCount = sizeof kShallowFamilies / sizeof kShallowFamilies[0];

// One call of the family; returns a check.
double shallow_call(Shallow_setup& s, int family)
{
    bddpp_manager& m = s.m;
    std::list<bdd> cubes;
    switch (family) {
    case 0: {
        bdd r = m.Bdd_xor(m.Bdd_and(s.f, s.g), m.Bdd_or(s.g, s.h));
        return r.link;
    }
    case 1: return m.Bdd_ite(s.f, s.g, s.h).link;
    case 2: return m.Bdd_exist(s.f, s.b).link + m.Bdd_forall(s.g, s.c).link;
    case 3: return m.Bdd_reduce(s.f, s.g).link;
    case 4: return m.Bdd_satisfy(s.f).link;
    case 5: return m.Bdd_size(s.f);
    case 6: return m.Bdd_simplify(s.f, s.g).link;
    case 7: case 8: case 9: case 10:
        m.Bdd_sop(s.f, cubes, family - 7);
        return double(cubes.size());
    case 11:
        m.Bdd_prime_implicants(s.f, cubes);
        return double(cubes.size());
    case 12: {
        int error = -1;
        bdd r = m.Parse_expression(s.text, &error);
        return error == 0 ? r.link : -9;
    }
    default: {
        bdd r = Bdd_isomorphe(&s.copies, &m, s.f);
        return r.link;
    }
    }
}

// Microseconds per call of the family, the median of five rounds of some
// milliseconds each.
double shallow_micros(Shallow_setup& s, int family)
{
    std::vector<double> rounds;
    double check = 0;
    for (int r = 0; r < 5; ++r) {
        int calls = 0;
        const double start = now();
        double elapsed = 0;
        do {
            for (int k = 0; k < 64; ++k) check += shallow_call(s, family);
            calls += 64;
            elapsed = now() - start;
        } while (elapsed < 0.004);
        rounds.push_back(1e6 * elapsed / calls);
    }
    if (check == 1e300) std::printf(" ");  // keeps the calls
    return median(rounds);
}

// On the n-queens constraint (built untimed): the substitution of the
// variables left of and above the last cell, joined by xor, for the last
// cell (`compose`: the deepest variable, so that both sides walk the whole
// diagram), or the renaming that mirrors the board column by column
// (`replace`, which gives the constraint back). Returns the
// seconds spent on that one operation; solutions counts its result.
__attribute__((noinline)) double our_substitution(int n, bool compose, double& solutions)
{
    bddpp_manager m;
    bdd queens = build_queens(m, n);
    m.Bdd_gc();
    bdd result;
    double start = now();
    if (compose) {
        int last = n * n - 1;
        bdd by = m.Bdd_xor(m.Bdd_var_by_index(last - 1), m.Bdd_var_by_index(last - n));
        result = m.Bdd_compose(queens, m.Bdd_var_by_index(last), by);
    } else {
        std::vector<int32_t> mirror(n * n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) mirror[i * n + j] = i * n + (n - 1 - j);
        result = m.Bdd_replace_vars(queens, mirror.data());
    }
    double elapsed = now() - start;
    end_of_timed_work();
    solutions = count_solutions(m, result);
    if (!compose && result != queens) solutions = -1;
    return elapsed;
}

// A netlist reduced to what the benchmark builds: its signal names and its
// covers in flat arrays. Cover c defines the signal defines[c] and reads the
// signals vars[first_var[c] .. first_var[c + 1] - 1]; it has the rows
// first_row[c] .. first_row[c + 1] - 1; row r is the pattern at
// patterns[first_char[r]], one character per signal read; negated[c] tells
// that the rows give the value 0. Inputs, outputs and latches (input, output)
// are signal numbers in the order of the file.
struct Netlist {
    std::vector<std::string> signals;
    std::vector<int> first_var{0}, vars, first_row{0}, first_char, defines;
    std::string patterns;
    std::string negated;
    std::vector<int> inputs, outputs, latch_inputs, latch_outputs;
    int covers() const { return static_cast<int>(negated.size()); }
};

// Reads the .inputs, .outputs, .latch and .names lines of a BLIF file;
// signals are numbered in order of first appearance. Returns false when the
// file cannot be read.
bool read_blif(const std::string& path, Netlist& net)
{
    std::ifstream in(path);
    if (!in) return false;
    std::unordered_map<std::string, int> number;
    auto signal = [&](const std::string& name) {
        auto [it, fresh] = number.emplace(name, static_cast<int>(net.signals.size()));
        if (fresh) net.signals.push_back(name);
        return it->second;
    };
    std::string line, pending;
    bool in_cover = false;
    while (std::getline(in, line)) {
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        if (!line.empty() && line.back() == '\\') {  // continued on the next line
            line.pop_back();
            pending += line + " ";
            continue;
        }
        line = pending + line;
        pending.clear();
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) continue;
        if (word == ".names") {
            std::vector<int> ids;
            while (words >> word) ids.push_back(signal(word));
            if (ids.empty()) { in_cover = false; continue; }
            net.defines.push_back(ids.back());
            ids.pop_back();
            net.vars.insert(net.vars.end(), ids.begin(), ids.end());
            net.first_var.push_back(static_cast<int>(net.vars.size()));
            net.first_row.push_back(net.first_row.back());
            net.negated.push_back(0);
            in_cover = true;
        } else if (word == ".inputs" || word == ".outputs") {
            std::vector<int>& list = word == ".inputs" ? net.inputs : net.outputs;
            while (words >> word) list.push_back(signal(word));
            in_cover = false;
        } else if (word == ".latch") {
            std::string from, to;
            if (words >> from >> to) {
                net.latch_inputs.push_back(signal(from));
                net.latch_outputs.push_back(signal(to));
            }
            in_cover = false;
        } else if (word[0] == '.') {
            in_cover = false;
        } else if (in_cover) {
            std::string values = word, rest;
            while (words >> rest) values += rest;
            size_t width = net.first_var.back() - net.first_var[net.first_var.size() - 2];
            if (values.size() < width + 1) continue;
            net.first_char.push_back(static_cast<int>(net.patterns.size()));
            net.patterns += values.substr(0, width);
            ++net.first_row.back();
            net.negated.back() = values[width] == '0';
        }
    }
    return true;
}

// The netlist as the function workload reads it: the variables are the
// inputs and the latch outputs; cover_of[s] is the cover
// that defines signal s (-1: none); the targets are the latch inputs then
// the outputs.
struct Flattening {
    std::vector<int> var_of;    // by signal: its variable, or -1
    std::vector<int> cover_of;  // by signal: its cover, or -1
    std::vector<int> var_signals;  // by variable: its signal
    std::vector<int> targets;
    int nb_vars = 0;
};

Flattening flatten(const Netlist& net)
{
    Flattening f;
    size_t n = net.signals.size();
    f.var_of.assign(n, -1);
    f.cover_of.assign(n, -1);
    std::vector<char> is_var(n, 0);
    for (const std::vector<int>* list : {&net.inputs, &net.latch_outputs})
        for (int s : *list) is_var[s] = 1;
    for (int c = 0; c < net.covers(); ++c)
        if (!is_var[net.defines[c]]) f.cover_of[net.defines[c]] = c;
    f.targets = net.latch_inputs;
    f.targets.insert(f.targets.end(), net.outputs.begin(), net.outputs.end());
    // Variables in the order a depth-first walk from the targets (fan-ins
    // in cover order) meets them: signals read together stay close in the
    // order, which keeps the functions small.
    std::vector<char> seen(n, 0);
    auto add_var = [&](int s) {
        if (f.var_of[s] >= 0) return;
        f.var_of[s] = f.nb_vars++;
        f.var_signals.push_back(s);
    };
    std::vector<std::pair<int, int>> stack;  // (signal, next fan-in)
    for (int target : f.targets) {
        if (seen[target]) continue;
        seen[target] = 1;
        stack.emplace_back(target, 0);
        while (!stack.empty()) {
            auto& [s, k] = stack.back();
            if (is_var[s]) {
                add_var(s);
                stack.pop_back();
                continue;
            }
            int c = f.cover_of[s];
            int width = c < 0 ? 0 : net.first_var[c + 1] - net.first_var[c];
            if (k == width) {
                stack.pop_back();
                continue;
            }
            int next = net.vars[net.first_var[c] + k++];
            if (!seen[next]) {
                seen[next] = 1;
                stack.emplace_back(next, 0);
            }
        }
    }
    for (const std::vector<int>* list : {&net.inputs, &net.latch_outputs})
        for (int s : *list) add_var(s);
    return f;
}

// Probability that (link, node) is true under uniformly random variables.
double probability(bddpp_manager& m, int link, bdd_node* node,
                   std::unordered_map<bdd_node*, double>& memo)
{
    if (node == m.Bdd_node_one()) return link > 0 ? 1.0 : 0.0;
    auto it = memo.find(node);
    double p;
    if (it != memo.end()) {
        p = it->second;
    } else {
        p = 0.5 * probability(m, 1, node->Then_node(), memo) +
            0.5 * probability(m, node->Else_link(), node->Else_node(), memo);
        memo.emplace(node, p);
    }
    return link > 0 ? p : 1.0 - p;
}

// The global function of signal s (inputs and latch outputs as variables),
// each cover applied to the functions of the signals it reads with the
// reader's sequence: each row's cube by conjunctions from one, the rows
// joined by disjunctions from zero, the complement for rows of value 0.
// A signal that nothing defines is zero.
// Live nodes past which a side gives up a netlist's functions (both sides
// check after each signal): some netlists' functions outgrow any memory.
constexpr long kNodeBudget = 2000000;

struct Over_budget {};

// Processor seconds past which a run is given up (ended by the system).
constexpr rlim_t kSecondsBudget = 30;
// The same for the multipliers, whose largest takes near a minute a side.
constexpr rlim_t kProductSecondsBudget = 240;
rlim_t seconds_budget = kSecondsBudget;  // of the runs under way

const bdd& global_function(bddpp_manager& m, const Netlist& net, const Flattening& flat,
                           std::vector<bdd>& fn, std::vector<char>& state, int s)
{
    if (state[s] == 2) return fn[s];
    if (static_cast<long>(m.Unique_table_size()) > kNodeBudget) throw Over_budget();
    if (state[s] == 1) {
        std::fprintf(stderr, "combinational cycle through %s\n", net.signals[s].c_str());
        std::exit(1);
    }
    state[s] = 1;
    int c = flat.cover_of[s];
    if (flat.var_of[s] >= 0) {
        fn[s] = m.Bdd_var_by_index(flat.var_of[s]);
    } else if (c < 0) {
        fn[s] = m.Bdd_zero();
    } else {
        int width = net.first_var[c + 1] - net.first_var[c];
        for (int k = 0; k < width; ++k)
            global_function(m, net, flat, fn, state, net.vars[net.first_var[c] + k]);
        bdd f = m.Bdd_zero();
        for (int r = net.first_row[c]; r < net.first_row[c + 1]; ++r) {
            const char* row = net.patterns.data() + net.first_char[r];
            bdd cube = m.Bdd_one();
            for (int k = 0; k < width; ++k) {
                const bdd& x = fn[net.vars[net.first_var[c] + k]];
                if (row[k] == '1') {
                    cube = m.Bdd_and(cube, x);
                } else if (row[k] == '0') {
                    bdd not_x = m.Bdd_not(x);
                    cube = m.Bdd_and(cube, not_x);
                }
            }
            f = m.Bdd_or(f, cube);
        }
        fn[s] = net.negated[c] ? m.Bdd_not(f) : f;
    }
    state[s] = 2;
    return fn[s];
}

// Builds the function of every latch input and output; returns the seconds
// spent, and in `check` the sum of the targets' probabilities.
__attribute__((noinline)) double our_functions(const Netlist& net, const Flattening& flat,
                                               double& check)
{
    double start = now();
    bddpp_manager m;
    std::vector<bdd> fn(net.signals.size());
    std::vector<char> state(net.signals.size(), 0);
    for (int s : flat.var_signals) m.New_var_last(net.signals[s]);
    Collector collector(m);
    try {
        for (int s : flat.targets) {
            global_function(m, net, flat, fn, state, s);
            collector.step();
        }
    } catch (const Over_budget&) {
        _exit(3);
    }
    double elapsed = now() - start;
    std::unordered_map<bdd_node*, double> memo;
    check = 0;
    for (int s : flat.targets) check += probability(m, fn[s].link_type(), fn[s].node(), memo);
    return elapsed;
}

// Largest support (in variables) of a target function whose covers are
// computed: the prime covers of modes 2 and 3 walk a ternary expansion tree
// of up to 3^n nodes for n variables.
constexpr size_t kLargestCovered = 10;

// Builds the target functions (untimed), then the covers of every target
// of at most kLargestCovered variables in modes 0, 1, 2 and 3; returns the
// seconds spent on the covers and the cubes found in `cubes`.
__attribute__((noinline)) double our_target_covers(const Netlist& net, const Flattening& flat,
                                                   double& cubes, int& covered)
{
    bddpp_manager m;
    std::vector<bdd> fn(net.signals.size());
    std::vector<char> state(net.signals.size(), 0);
    for (int s : flat.var_signals) m.New_var_last(net.signals[s]);
    try {
        for (int s : flat.targets) global_function(m, net, flat, fn, state, s);
    } catch (const Over_budget&) {
        _exit(3);
    }
    std::vector<bdd> chosen;
    for (int s : flat.targets)
        if (m.set_of_id_depend_on(fn[s]).size() <= kLargestCovered) chosen.push_back(fn[s]);
    fn.clear();
    m.Bdd_gc();
    covered = static_cast<int>(chosen.size());
    cubes = 0;
    double start = now();
    std::list<bdd> list;
    for (const bdd& f : chosen)
        for (int mode = 0; mode <= 3; ++mode) {
            m.Bdd_sop(f, list, mode);
            cubes += static_cast<double>(list.size());
        }
    return now() - start;
}

// Builds one BDD per cover of the netlist with our package; returns the
// seconds spent, and the nodes made in `nodes`.
__attribute__((noinline)) double our_netlist(const Netlist& net, long& nodes)
{
    double start = now();
    bddpp_manager m;
    {
        // The variables are known before any is made, as BuDDy is told
        // their count and as the BLIF reader reserves them.
        size_t name_bytes = 0;
        for (const std::string& name : net.signals) name_bytes += name.size();
        m.Reserve_variables(static_cast<int32_t>(net.signals.size()), name_bytes);
        std::vector<bdd> var;
        var.reserve(net.signals.size());
        for (const std::string& name : net.signals) var.push_back(m.New_var_last(name));
        Collector collector(m);
        std::vector<bdd> covers;
        covers.reserve(net.covers());
        for (int c = 0; c < net.covers(); ++c) {
            int width = net.first_var[c + 1] - net.first_var[c];
            bdd f = m.Bdd_zero();
            for (int r = net.first_row[c]; r < net.first_row[c + 1]; ++r) {
                const char* row = net.patterns.data() + net.first_char[r];
                bdd cube = m.Bdd_one();
                for (int k = 0; k < width; ++k) {
                    const bdd& x = var[net.vars[net.first_var[c] + k]];
                    if (row[k] == '1') cube = m.Bdd_and(cube, x);
                    else if (row[k] == '0') cube = m.Bdd_and(cube, m.Bdd_not(x));
                }
                f = m.Bdd_or(f, cube);
            }
            covers.push_back(net.negated[c] ? m.Bdd_not(f) : f);
            collector.step();
        }
        double elapsed = now() - start;
        nodes = m.Bdd_total_size() - 1;
        return elapsed;
    }
}

// The value of f (0 or 1) under values[order index].
int value_of(bddpp_manager& m, const bdd& f, const std::vector<char>& values)
{
    int32_t link = f.link_type();
    for (bdd_node* n = f.node(); n->Var_id() >= 0;) {
        if (values[m.Id_to_index(n->Var_id())]) {
            n = n->Then_node();
        } else {
            link *= n->Else_link();
            n = n->Else_node();
        }
    }
    return link > 0 ? 1 : 0;
}

// The generator of the products' sample inputs, the same on both sides.
uint64_t next_random(uint64_t& seed)
{
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return seed >> 33;
}

// Inputs on which both sides read the product back (their product values
// summed make the check).
constexpr int kProductSamples = 256;

// The n-bit by n-bit product, variables interleaved a0 b0 a1 b1 ...: the
// rows of partial products a_j and b_i added in turn to the running sum by
// ripple-carry full adders, every bit of the product kept to the end, with
// the very sequence of operations of the BuDDy side. The caller never
// collects: the manager's own collections are what keep its memory down.
// Returns the seconds spent, and in `check` the sum of the product's values on
// sample inputs (the BuDDy side reads its own back on the same ones).
// Figures of the run under way that its row prints beside the times (the
// multipliers: nodes made, the global ids given out, and collections run).
double run_counts[2] = {0, 0};

// The peak memory of the run's data when its timed work ended, in
// kilobytes (0: the row does not note it). The rows bounded on memory note
// it on both sides where they stop their clock: what either side does
// after, such as counting the solutions with a memo of its own, is no part
// of what they compare. It is the peak resident set less the pages of
// program and library files resident then: the code each side runs (the
// C++ library's for our side, the benchmark's own names built with it)
// is shared with every program that loads it, and is no memory that a
// package of diagrams asks for.
long timed_work_data_kb = 0;

// The product of two n-bit numbers a and b (variables a0, b0, a1, b1 ...)
// by shift and add, its 2n bits least significant first.
std::vector<bdd> build_multiplier(bddpp_manager& m, int n)
{
    std::vector<bdd> a(n), b(n);
    for (int i = 0; i < n; ++i) {
        a[i] = m.New_var_last("a" + std::to_string(i));
        b[i] = m.New_var_last("b" + std::to_string(i));
    }
    std::vector<bdd> sum(2 * n, m.Bdd_zero());
    for (int i = 0; i < n; ++i) {
        bdd carry = m.Bdd_zero();
        for (int j = 0; j < n; ++j) {
            const int k = i + j;
            bdd p = m.Bdd_and(a[j], b[i]);
            bdd half = m.Bdd_xor(sum[k], p);
            bdd both = m.Bdd_and(sum[k], p);
            bdd through = m.Bdd_and(carry, half);
            sum[k] = m.Bdd_xor(half, carry);
            carry = m.Bdd_or(both, through);
        }
        sum[i + n] = carry;
    }
    return sum;
}

__attribute__((noinline)) double our_multiplier(int n, double& check)
{
    double start = now();
    bddpp_manager m;
    const std::vector<bdd> sum = build_multiplier(m, n);
    double elapsed = now() - start;
    end_of_timed_work();
    run_counts[0] = m.Bdd_total_size();
    run_counts[1] = m.Gc_count();
    check = 0;
    std::vector<char> values(2 * n);
    uint64_t seed = 12345;
    for (int sample = 0; sample < kProductSamples; ++sample) {
        for (char& v : values) v = static_cast<char>(next_random(seed) & 1);
        double product = 0;
        for (int k = 2 * n - 1; k >= 0; --k) product = 2 * product + value_of(m, sum[k], values);
        check += product;
    }
    return elapsed;
}

// Results of the random workload past this many nodes are dropped.
constexpr int32_t kLargestKept = 800000;

// Steps of the random workload (over its four managers).
constexpr int kRandomSteps = 4000;

// Four managers, each with its own variables and pool of functions (at
// first clauses of three literals), take random steps in turn: and, or,
// xor, if-then-else, quantification of a variable, composition,
// restriction to a cube and renaming that swaps neighbouring variables,
// each result replacing a function of its pool unless it is past
// kLargestKept nodes (a constant one gives its place to a new clause). Nobody calls Bdd_gc: the managers'
// own collections keep their memory. Returns the seconds spent, and in
// `check` a figure of the final pools.
__attribute__((noinline)) double our_random_managers(int steps, double& check)
{
    double start = now();
    constexpr int kManagers = 4, kVars = 40, kPool = 12;
    std::vector<std::unique_ptr<bddpp_manager>> managers;
    std::vector<std::vector<bdd>> pools(kManagers), vars(kManagers);
    for (int k = 0; k < kManagers; ++k) {
        managers.push_back(std::make_unique<bddpp_manager>());
        for (int v = 0; v < kVars; ++v)
            vars[k].push_back(managers[k]->New_var_last("v" + std::to_string(v)));
    }
    uint64_t seed = 0x9E3779B97F4A7C15ull;
    auto pick = [&seed](uint32_t bound) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return static_cast<uint32_t>(seed % bound);
    };
    // A clause of three random literals of manager k.
    auto clause = [&](int k) {
        bddpp_manager& m = *managers[k];
        bdd c = m.Bdd_zero();
        for (int l = 0; l < 3; ++l) {
            const bdd& y = vars[k][pick(kVars)];
            bdd literal = pick(2) ? y : m.Bdd_not(y);
            c = m.Bdd_or(c, literal);
        }
        return c;
    };
    for (int k = 0; k < kManagers; ++k)
        for (int f = 0; f < kPool; ++f) pools[k].push_back(clause(k));
    std::vector<int32_t> map(kVars);
    for (int step = 0; step < steps; ++step) {
        const int k = static_cast<int>(pick(kManagers));
        bddpp_manager& m = *managers[k];
        std::vector<bdd>& pool = pools[k];
        const bdd f = pool[pick(kPool)], g = pool[pick(kPool)], h = pool[pick(kPool)];
        const bdd& x = vars[k][pick(kVars)];
        bdd r;
        switch (pick(9)) {
        case 0: r = m.Bdd_and(f, g); break;
        case 1: r = m.Bdd_or(f, g); break;
        case 2: r = m.Bdd_xor(f, g); break;
        case 3: r = m.Bdd_ite(f, g, h); break;
        case 4: r = m.Bdd_exist(f, x); break;
        case 5: r = m.Bdd_forall(f, x); break;
        case 6: r = m.Bdd_compose(f, x, g); break;
        case 7: {
            bdd cube = m.Bdd_one();
            for (int l = 0; l < 3; ++l) {
                const bdd& y = vars[k][pick(kVars)];
                bdd literal = pick(2) ? y : m.Bdd_not(y);
                cube = m.Bdd_and(cube, literal);
            }
            r = m.Bdd_cube_reduce(f, cube);
            break;
        }
        default: {
            for (int v = 0; v < kVars; ++v) map[v] = v;
            const int i = static_cast<int>(pick(kVars - 1));
            std::swap(map[i], map[i + 1]);
            r = m.Bdd_replace_vars(f, map.data());
            break;
        }
        }
        // a constant result gives its place to a new clause
        if (r.node() == m.Bdd_node_one()) r = clause(k);
        if (m.Bdd_size(r) <= kLargestKept) pool[pick(kPool)] = r;
    }
    double elapsed = now() - start;
    check = 0;
    std::vector<char> values(kVars);
    for (int sample = 0; sample < 64; ++sample) {
        for (char& v : values) v = static_cast<char>(pick(2));
        for (int k = 0; k < kManagers; ++k)
            for (const bdd& f : pools[k]) check += value_of(*managers[k], f, values);
    }
    return elapsed;
}

// The managers rows: many managers made, used and destroyed one after
// another, each with the n-queens constraint (small: n = 4, some 900 nodes
// made) or the n-bit multiplier (mid-size: n = 7, some 45,000 nodes made).
// A manager's own cost (its tables, its first node block, huge pages) is
// to stay well under its work's. Bounds: a small manager within
// kSmallManagerBound ms of processor time and kSmallManagerKb of address
// space (held with all the others at once), the mid-size managers with at
// most kKernelShareBound of their processor time in the kernel.
constexpr int kSmallManagers = 1000;
constexpr int kMidSizeManagers = 200;
constexpr double kSmallManagerBound = 0.5;  // ms a manager
constexpr long kSmallManagerKb = 1024;
constexpr double kKernelShareBound = 0.25;

// The processor time of the process so far, user and system apart.
void process_times(double& user, double& system)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    user = static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec * 1e-6;
    system = static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec * 1e-6;
}

// The address space of the process, in kilobytes.
long address_space_kb()
{
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return -1;
    long pages = -1;
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = -1;
    std::fclose(statm);
    return pages < 0 ? -1 : pages * (sysconf(_SC_PAGESIZE) / 1024);
}

// One manager's work: the function built, its solutions counted; returns
// the nodes it made.
double one_manager(bddpp_manager& m, bool small, double& check)
{
    if (small) {
        bdd queens = build_queens(m, 4);
        check += count_solutions(m, queens);
    } else {
        const int n = 7;
        const std::vector<bdd> sum = build_multiplier(m, n);
        check += count_solutions(m, sum[n]);
    }
    return m.Bdd_total_size();
}

// Makes, uses and destroys `count` managers one after another; returns the
// processor seconds of a manager, and in run_counts its system seconds and
// (small ones) the address space a manager takes while all are held at
// once, in kilobytes.
__attribute__((noinline)) double our_managers(bool small, double& check)
{
    const int count = small ? kSmallManagers : kMidSizeManagers;
    check = 0;
    double user0, system0, user1, system1;
    process_times(user0, system0);
    for (int k = 0; k < count; ++k) {
        bddpp_manager m;
        one_manager(m, small, check);
    }
    process_times(user1, system1);
    run_counts[0] = (system1 - system0) / count;
    run_counts[1] = 0;
    if (small) {
        std::vector<std::unique_ptr<bddpp_manager>> held;
        double ignored = 0;
        const long before = address_space_kb();
        for (int k = 0; k < count; ++k) {
            held.push_back(std::make_unique<bddpp_manager>());
            one_manager(*held.back(), small, ignored);
        }
        run_counts[1] = static_cast<double>(address_space_kb() - before) / count;
    }
    return (user1 - user0 + system1 - system0) / count;
}

// One timed run: its seconds, the figure that checks its result, and the
// peak resident memory of the process that ran it, in kilobytes.
struct Sample {
    double seconds = 0;
    double check = 0;
    long peak_kb = 0;
    long data_kb = 0;  // see timed_work_data_kb
    bool over_budget = false;  // the run gave up past the node budget
    double counts[2] = {0, 0};  // see run_counts
};

// Runs job (which returns the seconds and sets the check) in a child
// process of its own, so that each run starts from a fresh heap and its peak
// memory (getrusage of the child, and the peak of its data that it noted
// where its timed work ended, see timed_work_data_kb) is its own. A run
// that fails gives -1.
// The free memory of this process's heap goes back to the system first:
// the child would otherwise reuse it page by page, each a copy-on-write
// copy of the parent's page, a cost that no program of its own pays.
template <class F>
Sample run_apart(F job)
{
    std::fflush(stdout);
    std::fflush(stderr);
    malloc_trim(0);
    int fds[2];
    if (pipe(fds) != 0) return Sample{-1, 0, 0};
    pid_t pid = fork();
    if (pid < 0) return Sample{-1, 0, 0};
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // no run outlives the benchmark
        rlimit cpu{seconds_budget, seconds_budget + 10};
        setrlimit(RLIMIT_CPU, &cpu);  // past it, SIGXCPU ends the run
        close(fds[0]);
        double out[5];
        out[0] = job(out[1]);
        out[2] = run_counts[0];
        out[3] = run_counts[1];
        out[4] = static_cast<double>(timed_work_data_kb);
        ssize_t written = write(fds[1], out, sizeof out);
        _exit(written == static_cast<ssize_t>(sizeof out) ? 0 : 1);
    }
    close(fds[1]);
    double in[5] = {-1, 0, 0, 0, 0};
    size_t got = 0;
    while (got < sizeof in) {
        ssize_t k = read(fds[0], reinterpret_cast<char*>(in) + got, sizeof in - got);
        if (k <= 0) break;
        got += static_cast<size_t>(k);
    }
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Sample s;
    bool ok = got == sizeof in && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    s.seconds = ok ? in[0] : -1;
    s.over_budget = (WIFEXITED(status) && WEXITSTATUS(status) == 3) ||
                    (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU);
    s.check = in[1];
    s.counts[0] = in[2];
    s.counts[1] = in[3];
    s.peak_kb = usage.ru_maxrss;
    s.data_kb = static_cast<long>(in[4]);
    return s;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    if (n == 0) return 0;
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

int runs = 5;  // runs of each side per workload
std::string only;  // see --only

bool wanted(const std::string& row) { return row.find(only) != std::string::npos; }

constexpr double kTimeBound = 1.25;    // ours / BuDDy, processor time
constexpr double kQueensTimeBound = 1.0;        // the same on the n-queens
constexpr double kRenamingTimeBound = 1.0;      // and on renaming
constexpr double kCoversTimeBound = 1.5;        // the same on the covers of a netlist
// ours / BuDDy, the peak of the data (see timed_work_data_kb): on the
// queens and their substitutions up to n = 10, on the queens past it, and
// on the multipliers
constexpr double kMemoryBound = 1.25;
constexpr double kLargeQueensMemoryBound = 1.5;
constexpr double kMultiplierMemoryBound = 2.0;
int broken = 0;                        // rows that broke a bound or disagreed

struct Row {
    std::vector<double> ours, buddy;
    long ours_kb = 0, buddy_kb = 0;
    long ours_data_kb = 0, buddy_data_kb = 0;  // 0: not noted (see timed_work_data_kb)
    double ours_check = 0, buddy_check = 0;
    double ours_counts[2] = {0, 0}, buddy_counts[2] = {0, 0};  // of the last run, see run_counts
    bool same = true;  // every run of both sides gave the same check
    bool over_budget = false;
};

void print_header()
{
    std::printf("%d alternating runs of each side, each in a process of its own; processor "
                "seconds: median [lowest - highest]; peak: largest resident set of a run, "
                "or on the rows with a memory bound the largest peak of a run's data over "
                "its timed work (resident set less program and library code; the whole "
                "peak in the note)\n",
                runs);
    std::printf("bounds: time ratio at most %.2f on every row with BuDDy (on the multipliers, "
                "the ratio of the times per node made; %.2f on the queens, %.2f on renaming, "
                "%.2f on the covers of a netlist); peak memory at most %.2f times BuDDy's on "
                "the queens rows up to n = 10, %.2f past it, %.2f on the multipliers\n",
                kTimeBound, kQueensTimeBound, kRenamingTimeBound, kCoversTimeBound,
                kMemoryBound, kLargeQueensMemoryBound, kMultiplierMemoryBound);
    std::printf("%-24s %9s %-21s %9s %-21s %6s %9s %9s %6s  %s\n", "workload", "ours (s)", "",
                "BuDDy (s)", "", "ratio", "ours MB", "BuDDy MB", "ratio", "note");
}

// per_node_ratio (the multipliers): when not negative, the ratio of the
// processor times per node made, which the time bound holds instead of the
// ratio of the times. time_bound: the row's bound on the ratio.
void print_row(const std::string& workload, const Row& row, const std::string& note,
               double memory_bound = 0, double per_node_ratio = -1,
               double time_bound = kTimeBound)
{
    auto spread = [](const std::vector<double>& v) {
        if (v.empty()) return std::string("");
        char text[64];
        std::snprintf(text, sizeof text, "[%.4f - %.4f]", *std::min_element(v.begin(), v.end()),
                      *std::max_element(v.begin(), v.end()));
        return std::string(text);
    };
    double mo = median(row.ours), mb = median(row.buddy);
    // the peak of the data where both sides noted it, else the whole peak
    const bool data = row.ours_data_kb > 0 && (row.buddy.empty() || row.buddy_data_kb > 0);
    const long ours_kb = data ? row.ours_data_kb : row.ours_kb;
    const long buddy_kb = data ? row.buddy_data_kb : row.buddy_kb;
    std::string whole;
    if (data) {
        char text[64];
        std::snprintf(text, sizeof text, "; whole peak %.1f / %.1f MB", row.ours_kb / 1024.0,
                      row.buddy_kb / 1024.0);
        whole = text;
    }
    char buddy_time[32] = "-", ratio[32] = "-", buddy_mb[32] = "-", memory_ratio[32] = "-";
    std::string broke;
    if (!row.buddy.empty()) {
        double r = mb > 0 ? mo / mb : 0.0;
        double m = buddy_kb > 0 ? static_cast<double>(ours_kb) / buddy_kb : 0.0;
        std::snprintf(buddy_time, sizeof buddy_time, "%.4f", mb);
        std::snprintf(ratio, sizeof ratio, "%.2f", r);
        std::snprintf(buddy_mb, sizeof buddy_mb, "%.1f", buddy_kb / 1024.0);
        std::snprintf(memory_ratio, sizeof memory_ratio, "%.2f", m);
        if ((per_node_ratio >= 0 ? per_node_ratio : r) > time_bound)
            broke += per_node_ratio >= 0 ? "  TIME PER NODE BOUND BROKEN" : "  TIME BOUND BROKEN";
        if (memory_bound > 0 && m > memory_bound) broke += "  MEMORY BOUND BROKEN";
    }
    if (!row.same) broke += "  MISMATCH";
    if (!broke.empty()) ++broken;
    std::printf("%-24s %9.4f %-21s %9s %-21s %6s %9.1f %9s %6s  %s%s\n", workload.c_str(), mo,
                spread(row.ours).c_str(), buddy_time, spread(row.buddy).c_str(), ratio,
                ours_kb / 1024.0, buddy_mb, memory_ratio, (note + whole).c_str(), broke.c_str());
    std::fflush(stdout);
}

// Runs ours and buddy (null: ours alone) `runs` times each, alternating
// which side goes first from one round to the next.
template <class F, class G>
Row measure(F ours, G buddy, bool with_buddy)
{
    Row row;
    auto take = [&](std::vector<double>& times, long& kb, long& data_kb, double& check,
                    double* counts, Sample s) {
        if (s.over_budget) {
            row.over_budget = true;
            return;
        }
        std::copy(s.counts, s.counts + 2, counts);
        times.push_back(s.seconds);
        kb = std::max(kb, s.peak_kb);
        data_kb = std::max(data_kb, s.data_kb);
        if (s.seconds < 0) row.same = false;
        if (times.size() == 1) check = s.check;
        else if (s.check != check) row.same = false;
    };
    for (int r = 0; r < runs && !row.over_budget; ++r) {
        for (int side = 0; side < 2 && !row.over_budget; ++side) {
            bool ours_turn = (side == 0) == (r % 2 == 0);
            if (ours_turn)
                take(row.ours, row.ours_kb, row.ours_data_kb, row.ours_check, row.ours_counts,
                     run_apart(ours));
            else if (with_buddy)
                take(row.buddy, row.buddy_kb, row.buddy_data_kb, row.buddy_check,
                     row.buddy_counts, run_apart(buddy));
        }
    }
    if (with_buddy && !row.over_budget && std::fabs(row.ours_check - row.buddy_check) >
                                   1e-9 * std::max(1.0, std::fabs(row.ours_check)))
        row.same = false;
    return row;
}

// The processes of the loaded mode: each streams through 64 MB of its own,
// reading and writing, until it is ended.
class Load {
public:
    explicit Load(int n)
    {
        for (int k = 0; k < n; ++k) {
            std::fflush(stdout);
            pid_t pid = fork();
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                cpu_set_t any;  // free of the benchmark's pinning, if any
                CPU_ZERO(&any);
                for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) CPU_SET(cpu, &any);
                sched_setaffinity(0, sizeof any, &any);
                const size_t words = (size_t(64) << 20) / sizeof(uint64_t);
                std::vector<uint64_t> block(words, 1);
                for (uint64_t pass = 1;; ++pass)
                    for (size_t i = 0; i < words; i += 8) block[i] = block[i] * 3 + pass;
            }
            if (pid > 0) pids_.push_back(pid);
        }
    }
    ~Load()
    {
        for (pid_t pid : pids_) kill(pid, SIGKILL);
        for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
    }
    Load(const Load&) = delete;
    Load& operator=(const Load&) = delete;

private:
    std::vector<pid_t> pids_;
};

std::string base_name(const std::string& path)
{
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".blif") == 0)
        name.resize(name.size() - 5);
    return name;
}

}  // namespace

void end_of_timed_work(void)
{
    // VmHWM is the peak resident set so far; RssFile, the pages of files
    // resident now, which only grows over a run: the difference is the
    // peak of the rest, or a few pages below it.
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return;  // the row then compares whole peaks
    char line[256];
    long peak = -1, files = -1;
    while (std::fgets(line, sizeof line, status)) {
        std::sscanf(line, "VmHWM: %ld", &peak);
        std::sscanf(line, "RssFile: %ld", &files);
    }
    std::fclose(status);
    if (peak > 0 && files >= 0 && peak > files) timed_work_data_kb = peak - files;
}

// bdd_bench [--load N] [--only WORD] [netlist.blif [largest n of the queens [runs
// [netlist folder [largest n of the multipliers]]]]]
int main(int argc, char** argv)
{
    std::vector<std::string> args;
    int loaders = 0;
    for (int k = 1; k < argc; ++k) {
        if (std::string(argv[k]) == "--load" && k + 1 < argc)
            loaders = std::max(0, std::atoi(argv[++k]));
        else if (std::string(argv[k]) == "--only" && k + 1 < argc)
            only = argv[++k];
        else
            args.push_back(argv[k]);
    }
    std::string path = args.size() > 0 && !args[0].empty() ? args[0] : NETLIST_DEFAULT;
    int largest = args.size() > 1 ? std::atoi(args[1].c_str()) : 11;  // largest n of the queens
    // largest n of the multipliers: two more than the queens' by default
    int largest_product = args.size() > 4 ? std::atoi(args[4].c_str()) : largest + 2;
    if (args.size() > 2) runs = std::max(1, std::atoi(args[2].c_str()));
    std::string folder = args.size() > 3 ? args[3] : NETLIST_FOLDER;
    if (loaders > 0)
        std::printf("loaded: %d processes stream through 64 MB each beside both sides\n",
                    loaders);
    Load load(loaders);
    print_header();

    // Ours alone: BuDDy reads no expression text.
    if (wanted("parse 1 MB expression")) {
        Row row = measure([](double& c) { return our_parse(c); }, [](double&) { return 0.0; },
                          false);
        const double seconds = median(row.ours);
        const bool parse_bound_broken = row.ours_check == 0 || seconds > kParseBound;
        char note[96];
        std::snprintf(note, sizeof note, "solutions %ld, bound %.1f s%s",
                      static_cast<long>(row.ours_check), kParseBound,
                      parse_bound_broken ? "  BOUND BROKEN" : "");
        print_row("parse 1 MB expression", row, note);
        if (parse_bound_broken && row.same) ++broken;  // print_row counts a mismatch
    }

    for (int n = 8; n <= largest; ++n) {
        if (!wanted("queens " + std::to_string(n))) continue;
        Row row = measure([n](double& c) { return our_queens(n, c); },
                          [n](double& c) { return buddy_queens(n, &c); }, true);
        print_row("queens " + std::to_string(n), row,
                  "solutions " + std::to_string(static_cast<long>(row.ours_check)),
                  n <= 10 ? kMemoryBound : kLargeQueensMemoryBound, -1, kQueensTimeBound);
    }

    for (int n = 8; n <= std::min(largest, 10); ++n) {
        for (bool compose : {true, false}) {
            if (!wanted(std::string(compose ? "compose" : "replace") + " queens " +
                        std::to_string(n)))
                continue;
            Row row = measure([n, compose](double& c) { return our_substitution(n, compose, c); },
                              [n, compose](double& c) {
                                  return buddy_substitution(n, compose ? 1 : 0, &c);
                              },
                              true);
            print_row(std::string(compose ? "compose" : "replace") + " queens " +
                          std::to_string(n),
                      row, "solutions " + std::to_string(static_cast<long>(row.ours_check)),
                      kMemoryBound, -1, compose ? kTimeBound : kRenamingTimeBound);
        }
    }

    for (int n = 10; n <= largest_product; ++n) {
        if (!wanted("multiplier " + std::to_string(n) + "x" + std::to_string(n))) continue;
        seconds_budget = kProductSecondsBudget;
        Row row = measure([n](double& c) { return our_multiplier(n, c); },
                          [n](double& c) {
                              double seconds = buddy_multiplier(n, &c);
                              buddy_multiplier_counts(&run_counts[0], &run_counts[1]);
                              return seconds;
                          },
                          true);
        seconds_budget = kSecondsBudget;
        if (row.over_budget) {
            std::printf("%-24s left out: a side went past %ld s  BOUND BROKEN\n",
                        ("multiplier " + std::to_string(n) + "x" + std::to_string(n)).c_str(),
                        static_cast<long>(kProductSecondsBudget));
            ++broken;
            continue;
        }
        // Nodes made on each side, their ratio, and the processor time per
        // node made: our xor is three operations (the conjunctions of each
        // operand with the other's complement, then their disjunction),
        // BuDDy's one, so ours makes the two conjunctions' nodes too. The
        // time bound holds the time per node made (see the header).
        const double ours_made = row.ours_counts[0], buddy_made = row.buddy_counts[0];
        const double ours_per_node = ours_made > 0 ? 1e9 * median(row.ours) / ours_made : 0.0;
        const double buddy_per_node = buddy_made > 0 ? 1e9 * median(row.buddy) / buddy_made : 0.0;
        const double per_node_ratio = buddy_per_node > 0 ? ours_per_node / buddy_per_node : 0.0;
        char note[192];
        std::snprintf(note, sizeof note,
                      "output bits %d; nodes made %.2fM / %.2fM (%.2f), ns per node %.0f / "
                      "%.0f (%.2f); collections %.0f / %.0f",
                      2 * n, ours_made * 1e-6, buddy_made * 1e-6,
                      buddy_made > 0 ? ours_made / buddy_made : 0.0, ours_per_node,
                      buddy_per_node, per_node_ratio, row.ours_counts[1], row.buddy_counts[1]);
        print_row("multiplier " + std::to_string(n) + "x" + std::to_string(n), row, note,
                  kMultiplierMemoryBound, per_node_ratio);
    }

    if (wanted("4 managers, random")) {
        // one run: it takes some twenty seconds
        const int all_runs = runs;
        runs = 1;
        Row row = measure([](double& c) { return our_random_managers(kRandomSteps, c); },
                          [](double&) { return 0.0; }, false);
        runs = all_runs;
        print_row("4 managers, random", row,
                  std::to_string(kRandomSteps) + " steps, peak " +
                      std::to_string(row.ours_kb / 1024) + " MB, no collection asked" +
                      (row.ours.empty() || median(row.ours) < 0 ? "  FAILED" : ""));
        if (row.same && (row.ours.empty() || median(row.ours) < 0)) ++broken;
    }

    for (bool small : {true, false}) {
        const std::string name = small ? "1000 small managers" : "200 mid-size managers";
        if (!wanted(name)) continue;
        Row row = measure([small](double& c) { return our_managers(small, c); },
                          [](double&) { return 0.0; }, false);
        const double per_manager = median(row.ours);
        const double system = row.ours_counts[0];
        const double share = per_manager > 0 ? system / per_manager : 0.0;
        char note[256];
        bool broke;
        if (small) {
            const double kb = row.ours_counts[1];
            broke = per_manager * 1e3 > kSmallManagerBound || kb > kSmallManagerKb || kb < 0;
            std::snprintf(note, sizeof note,
                          "a manager: %.3f ms (system %.3f), address space %.0f kB held "
                          "(bounds %.1f ms, %ld kB)%s",
                          per_manager * 1e3, system * 1e3, kb, kSmallManagerBound,
                          kSmallManagerKb, broke ? "  BOUND BROKEN" : "");
        } else {
            broke = share > kKernelShareBound;
            std::snprintf(note, sizeof note,
                          "a manager: %.2f ms, %.0f%% in the kernel (bound %.0f%%)%s",
                          per_manager * 1e3, 100 * share, 100 * kKernelShareBound,
                          broke ? "  BOUND BROKEN" : "");
        }
        print_row(name, row, note);
        if (broke && row.same) ++broken;  // print_row counts a mismatch
    }

    if (wanted("shallow")) {
        Shallow_setup small(64), large(kLargeManager);
        std::printf("shallow operations on 3 variables, us per call: manager of 64 variables / "
                    "of %d on the default stack / on a thread of 256 KB; bound %.1f\n",
                    kLargeManager, kShallowBound);
        for (int family = 0; family < kShallowFamilyCount; ++family) {
            const double base = shallow_micros(small, family);
            const double here = shallow_micros(large, family);
            double on_thread = 0, base_on_thread = 0;
            On_thread(size_t(256) << 10, [&] {
                base_on_thread = shallow_micros(small, family);
                on_thread = shallow_micros(large, family);
            });
            const double worst = std::max(here / base, on_thread / base_on_thread);
            const bool broke = worst > kShallowBound;
            if (broke) ++broken;
            std::printf("shallow %-16s %9.3f %9.3f %9.3f   ratio %5.2f (thread %.3f / %.3f)%s\n",
                        kShallowFamilies[family], base, here, on_thread, worst, on_thread,
                        base_on_thread, broke ? "  BOUND BROKEN" : "");
            std::fflush(stdout);
        }
    }

    Netlist net;
    if (!read_blif(path, net)) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    if (wanted("covers of " + base_name(path))) {
        Row row = measure(
            [&net](double& c) {
                long nodes = 0;
                double t = our_netlist(net, nodes);
                c = 0;
                return t;
            },
            [&net](double& c) {
                long nodes = 0;
                double t = buddy_netlist(static_cast<int>(net.signals.size()), net.covers(),
                                         net.first_var.data(), net.vars.data(),
                                         net.first_row.data(), net.first_char.data(),
                                         net.patterns.data(), net.negated.data(), &nodes);
                c = 0;
                return t;
            },
            true);
        print_row("covers of " + base_name(path), row,
                  std::to_string(net.covers()) + " covers, " +
                      std::to_string(net.signals.size()) + " variables",
                  0, -1, kCoversTimeBound);
    }

    // Every netlist of the folder: the functions of its latch inputs and
    // outputs, then the covers of those functions in every mode.
    std::vector<std::string> paths;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".blif") == 0)
                paths.push_back(folder + "/" + name);
        }
        closedir(dir);
    }
    std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        std::string x = base_name(a), y = base_name(b);
        return x.size() != y.size() ? x.size() < y.size() : x < y;
    });
    for (const std::string& p : paths) {
        Netlist one;
        if (!read_blif(p, one)) continue;
        if (!wanted("functions " + base_name(p)) && !wanted("sop 0-3 " + base_name(p)))
            continue;
        Flattening flat = flatten(one);
        std::vector<int> targets = flat.targets;
        Row row = measure([&](double& c) { return our_functions(one, flat, c); },
                          [&](double& c) {
                              return buddy_functions(
                                  static_cast<int>(one.signals.size()), flat.nb_vars,
                                  flat.var_of.data(), flat.cover_of.data(),
                                  static_cast<int>(targets.size()), targets.data(),
                                  one.first_var.data(), one.vars.data(), one.first_row.data(),
                                  one.first_char.data(), one.patterns.data(),
                                  one.negated.data(), kNodeBudget, &c);
                          },
                          true);
        if (row.over_budget) {
            std::printf("%-24s left out: a side went past %ld live nodes or %ld s\n",
                        ("functions " + base_name(p)).c_str(), kNodeBudget,
                        static_cast<long>(kSecondsBudget));
            continue;
        }
        print_row("functions " + base_name(p), row,
                  std::to_string(targets.size()) + " targets, " + std::to_string(flat.nb_vars) +
                      " variables");
        // The check carries the cubes found and the targets covered.
        Row covers = measure(
            [&](double& c) {
                int covered = 0;
                double t = our_target_covers(one, flat, c, covered);
                c = c * 65536 + covered;
                return t;
            },
            [](double&) { return 0.0; }, false);
        long packed = static_cast<long>(covers.ours_check);
        print_row("sop 0-3 " + base_name(p), covers,
                  std::to_string(packed / 65536) + " cubes of " + std::to_string(packed % 65536) +
                      " targets (no BuDDy counterpart)");
    }
    if (broken > 0) {
        std::printf("%d row(s) broke a bound or disagreed\n", broken);
        return 1;
    }
    std::printf("every bound holds\n");
    return 0;
}
