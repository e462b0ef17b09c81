// BDD benchmark: runs the same workloads on our package and on BuDDy and
// prints both processor times and the ratio ours / BuDDy.
//
//   bdd_bench [netlist.blif [largest n of the queens, 11 by default]]
//
// Workloads: the n-queens constraint for n = 8 to 11, and one BDD per cover
// of a BLIF netlist (each cover built on its own from input variables).

#include "bddpp.h"
#include "bddpp_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

extern "C" {
double buddy_queens(int n, double* solutions);
double buddy_substitution(int n, int compose, double* solutions);
double buddy_netlist(int nb_vars, int nb_covers, const int* first_var, const int* vars,
                     const int* first_row, const int* first_char, const char* patterns,
                     const char* negated, long* nodes);
}

namespace {


// Processor time of the process, in seconds (as the BuDDy side measures).
double now()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Returns the number of assignments of the variables at order indexes
// `level` to nb_vars - 1 that make (link, node) true. Both polarities of a
// node are counted apart, so that no count is ever a difference.
double count_solutions(bddpp_manager& m, int link, bdd_node* node, int level,
                       std::map<std::pair<bdd_node*, int>, double>& memo)
{
    int vars = m.nb_vars;
    if (node == m.constant_node) return link > 0 ? std::ldexp(1.0, vars - level) : 0.0;
    int index = m.id_to_index[node->var_id];
    auto key = std::make_pair(node, link);
    auto it = memo.find(key);
    double here;  // solutions over the variables from the node's index down
    if (it != memo.end()) {
        here = it->second;
    } else {
        here = count_solutions(m, link, node->then_node, index + 1, memo) +
               count_solutions(m, link * node->else_link, node->else_node, index + 1, memo);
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
        live_ = m_.unique_table->Size();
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
        solutions = count_solutions(m, queens);
        return elapsed;
    }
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
    solutions = count_solutions(m, result);
    if (!compose && result != queens) solutions = -1;
    return elapsed;
}

// A netlist reduced to what the benchmark builds: its signal names and its
// covers in flat arrays. Cover c reads the signals
// vars[first_var[c] .. first_var[c + 1] - 1] and has the rows
// first_row[c] .. first_row[c + 1] - 1; row r is the pattern at
// patterns[first_char[r]], one character per signal read; negated[c] tells
// that the rows give the value 0.
struct Netlist {
    std::vector<std::string> signals;
    std::vector<int> first_var{0}, vars, first_row{0}, first_char;
    std::string patterns;
    std::string negated;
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
            ids.pop_back();  // the defined signal
            net.vars.insert(net.vars.end(), ids.begin(), ids.end());
            net.first_var.push_back(static_cast<int>(net.vars.size()));
            net.first_row.push_back(net.first_row.back());
            net.negated.push_back(0);
            in_cover = true;
        } else if (word == ".inputs" || word == ".outputs") {
            while (words >> word) signal(word);
            in_cover = false;
        } else if (word == ".latch") {
            for (int k = 0; k < 2 && words >> word; ++k) signal(word);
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

// Builds one BDD per cover of the netlist with our package; returns the
// seconds spent, and the nodes made in `nodes`.
__attribute__((noinline)) double our_netlist(const Netlist& net, long& nodes)
{
    double start = now();
    bddpp_manager m;
    {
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

void report(const std::string& workload, double ours, double buddy, const std::string& note)
{
    std::printf("%-22s %10.4f %10.4f %8.2f   %s\n", workload.c_str(), ours, buddy,
                buddy > 0 ? ours / buddy : 0.0, note.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string path = argc > 1 && *argv[1] ? argv[1] : NETLIST_DEFAULT;
    int largest = argc > 2 ? std::atoi(argv[2]) : 11;  // largest n of the queens
    std::printf("%-22s %10s %10s %8s\n", "workload", "ours (s)", "BuDDy (s)", "ratio");

    for (int n = 8; n <= largest; ++n) {
        double ours_count = 0, buddy_count = 0;
        double ours = our_queens(n, ours_count);
        double buddy = buddy_queens(n, &buddy_count);
        std::string note = "solutions " + std::to_string(static_cast<long>(ours_count)) + " / " +
                           std::to_string(static_cast<long>(buddy_count));
        if (ours_count != buddy_count) note += "  MISMATCH";
        report("queens " + std::to_string(n), ours, buddy, note);
    }

    for (int n = 8; n <= std::min(largest, 10); ++n) {
        for (bool compose : {true, false}) {
            double ours_count = 0, buddy_count = 0;
            double ours = our_substitution(n, compose, ours_count);
            double buddy = buddy_substitution(n, compose ? 1 : 0, &buddy_count);
            std::string note = "solutions " + std::to_string(static_cast<long>(ours_count)) +
                               " / " + std::to_string(static_cast<long>(buddy_count));
            if (ours_count != buddy_count) note += "  MISMATCH";
            report(std::string(compose ? "compose" : "replace") + " queens " + std::to_string(n),
                   ours, buddy, note);
        }
    }

    Netlist net;
    if (!read_blif(path, net)) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    long ours_nodes = 0, buddy_nodes = 0;
    double ours = our_netlist(net, ours_nodes);
    double buddy = buddy_netlist(static_cast<int>(net.signals.size()), net.covers(),
                                 net.first_var.data(), net.vars.data(), net.first_row.data(),
                                 net.first_char.data(), net.patterns.data(), net.negated.data(),
                                 &buddy_nodes);
    std::string name = path.substr(path.find_last_of('/') + 1);
    report("covers of " + name, ours, buddy,
           std::to_string(net.covers()) + " covers, " + std::to_string(net.signals.size()) +
               " variables");
    return 0;
}
