// Benchmark of the BLIF reader: reads a netlist (s38417 by default) into the
// Boolean automaton and dates its equations, then times berkeley-abc's
// read_blif of the same file, alternating the two, and prints the medians of
// both times and their ratio.
//
// abc's time is the wall-clock time of `berkeley-abc -c "read_blif <file>"`
// less that of `berkeley-abc -c "time"` (the program's start and end); abc's
// own report of the read (10 ms steps) is printed too.
//
// A second row reads one cover of a single row over many inputs (20,000 by
// default, named so that each literal lands below the cube built so far),
// ours and abc's each in a process of its own, and prints the time and
// the peak resident memory of both. It exits with status 1 when ours needs
// more than 250 MB.
//
// Usage: blif_bench [netlist.blif] [runs, 7 by default] [inputs of the wide cover]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "b_automaton.h"
#include "lex.blif.h"
#include "parse_blif.h"

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// Runs berkeley-abc with one command text in a process of its own, its
// standard output into out_path; returns the wall-clock seconds (-1 when it
// fails) and, when peak_mb is given, its peak resident memory in MB.
double time_abc(const std::string& commands, const std::string& out_path,
                double* peak_mb = nullptr) {
    std::vector<std::string> args = {"berkeley-abc", "-c", commands};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const auto start = clock_type::now();
    pid_t pid = 0;
    int status = -1;
    rusage usage{};
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        wait4(pid, &status, 0, &usage);
    const double seconds = seconds_since(start);
    posix_spawn_file_actions_destroy(&actions);
    if (peak_mb)
        *peak_mb = usage.ru_maxrss / 1024.0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return seconds;
}

// The seconds of abc's second "elapse:" report in its output, or -1.
double abc_reported(const std::string& out_path) {
    std::ifstream in(out_path);
    double last = -1;
    int seen = 0;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("elapse:", 0) == 0 && ++seen == 2)
            last = std::atof(line.c_str() + 7);
    return last;
}

// One read of the netlist as the tool runs it: pre-scan, scan and parse,
// dating. Fills the three phase times (seconds) and returns the automaton,
// or null when the reader refuses the netlist.
b_automaton* read_once(const std::string& path, double times[3]) {
    const auto start = clock_type::now();
    std::ifstream in(path, std::ios::in | std::ios::binary);
    if (!in)
        return nullptr;
    std::ostringstream log;
    blifFlexLexer scanner(&in, &log);
    class_blif_parser reader;
    reader.scanner = &scanner;
    reader.preparse(path.c_str());
    times[0] = seconds_since(start);
    scanner.yyrestart(&in);
    std::ostringstream trace;
    if (reader.parse(trace, 0) != 0 || !reader.automaton)
        return nullptr;
    times[1] = seconds_since(start);
    b_automaton* automaton = reader.automaton;
    reader.automaton = nullptr;
    automaton->sort();
    times[2] = seconds_since(start);
    return automaton;
}

// One cover of a single row over n inputs whose names sort in cover order.
void write_wide_cover(const std::string& path, int n) {
    std::string names;
    for (int i = 0; i < n; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, " x%05d", i);
        names += name;
    }
    std::ofstream out(path);
    out << ".model wide\n.inputs" << names << "\n.outputs y\n.names" << names << " y\n"
        << std::string(static_cast<size_t>(n), '1') << " 1\n.end\n";
}

// Reads the wide cover in a child process; its seconds (-1 when the read
// fails) and peak resident memory in MB.
double read_alone(const std::string& path, double* peak_mb) {
    const auto start = clock_type::now();
    const pid_t pid = fork();
    if (pid == 0) {
        double times[3] = {0, 0, 0};
        _exit(read_once(path, times) ? 0 : 1);
    }
    int status = -1;
    rusage usage{};
    if (pid > 0)
        wait4(pid, &status, 0, &usage);
    const double seconds = seconds_since(start);
    *peak_mb = usage.ru_maxrss / 1024.0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// The wide-cover row; false when our peak memory breaks its bound.
bool wide_cover_row(int n) {
    const std::string path = "/tmp/blif_bench_wide_" + std::to_string(getpid()) + ".blif";
    write_wide_cover(path, n);
    double our_peak = 0, abc_peak = 0, empty_peak = 0;
    const double ours = read_alone(path, &our_peak);
    const double abc_empty = time_abc("time", "/dev/null", &empty_peak);
    const double abc = time_abc("read_blif " + path, "/dev/null", &abc_peak);
    std::remove(path.c_str());
    std::printf("wide cover, one row of %d inputs:\n", n);
    std::printf("ours:  %.2f s, peak %.1f MB\n", ours, our_peak);
    if (abc >= 0 && abc_empty >= 0)
        std::printf("berkeley-abc read_blif: %.2f s (run less start), peak %.1f MB\n",
                    abc - abc_empty, abc_peak);
    else
        std::printf("berkeley-abc: not run (not found on PATH or failed)\n");
    const double bound_mb = 250;
    const bool ok = ours >= 0 && our_peak <= bound_mb;
    if (!ok)
        std::printf("FAILED: our read of the wide cover %s (bound %.0f MB)\n",
                    ours < 0 ? "failed" : "took too much memory", bound_mb);
    return ok;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : NETLIST_DEFAULT;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const int wide = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20000;

    // Our reader and abc's alternate, so that both see the same load.
    const std::string out_path = "/tmp/blif_bench_abc_" + std::to_string(getpid()) + ".txt";
    std::vector<double> prescan, parse, dating, ours, abc, abc_reports;
    bool abc_ran = true;
    for (int run = 0; run < runs; ++run) {
        double times[3] = {0, 0, 0};
        b_automaton* automaton = read_once(path, times);
        if (!automaton) {
            std::fprintf(stderr, "the reader refused %s (or it cannot be read)\n", path.c_str());
            return 1;
        }
        if (run == 0)
            std::printf("netlist %s: %d latches, %d inputs, %d outputs, %d equations, %d levels\n",
                        path.c_str(), automaton->nb_state_vars(), automaton->nb_inputs(),
                        automaton->nb_outputs(), automaton->nb_equ_def(), automaton->nb_levels);
        delete automaton;
        prescan.push_back(times[0]);
        parse.push_back(times[1] - times[0]);
        dating.push_back(times[2] - times[1]);
        ours.push_back(times[2]);
        if (!abc_ran)
            continue;
        const double abc_empty = time_abc("time", out_path);
        const double abc_full = time_abc("time; read_blif " + path + "; time", out_path);
        abc_ran = abc_empty >= 0 && abc_full >= 0;
        abc.push_back(abc_full - abc_empty);
        abc_reports.push_back(abc_reported(out_path));
    }
    std::remove(out_path.c_str());

    // peak resident memory of this process, which reads the netlist itself
    // (abc runs apart, started from this process: its figure would not be
    // measured the same way)
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    std::printf("medians of %d runs\n", runs);
    std::printf("ours:  %.4f s (pre-scan %.4f s, parse %.4f s, dating %.4f s), peak %.1f MB\n",
                median(ours), median(prescan), median(parse), median(dating),
                self.ru_maxrss / 1024.0);
    if (!abc_ran) {
        std::printf("berkeley-abc: not run (not found on PATH or failed)\n");
    } else {
        const double abc_median = median(abc);
        std::printf("berkeley-abc read_blif: %.4f s (run less start; abc reports %.2f s)\n",
                    abc_median, median(abc_reports));
        if (abc_median > 0)
            std::printf("ratio ours / abc: %.2f\n", median(ours) / abc_median);
    }
    return wide_cover_row(wide) ? 0 : 1;
}
