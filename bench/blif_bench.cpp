// Benchmark of the BLIF reader: reads a netlist (s38417 by default) into the
// Boolean automaton and dates its equations, then times berkeley-abc's
// read_blif of the same file, and prints both times and their ratio, each
// from one run.
//
// abc's time is the wall-clock time of `berkeley-abc -c "read_blif <file>"`
// less that of `berkeley-abc -c "time"` (the program's start and end); abc's
// own report of the read (10 ms steps) is printed too.
//
// Usage: blif_bench [netlist.blif]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Runs berkeley-abc with one command text, its standard output into
// out_path; returns the wall-clock seconds, or -1 when it fails.
double time_abc(const std::string& commands, const std::string& out_path) {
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
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        waitpid(pid, &status, 0);
    const double seconds = seconds_since(start);
    posix_spawn_file_actions_destroy(&actions);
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

}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : NETLIST_DEFAULT;

    // Our reader, as the tool runs it: pre-scan, scan and parse, dating.
    const auto start = clock_type::now();
    std::ifstream in(path, std::ios::in | std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    std::ostringstream log;
    blifFlexLexer scanner(&in, &log);
    class_blif_parser reader;
    reader.scanner = &scanner;
    reader.preparse(path.c_str());
    const double prescan = seconds_since(start);
    scanner.yyrestart(&in);
    std::ostringstream trace;
    if (reader.parse(trace, 0) != 0 || !reader.automaton) {
        std::fprintf(stderr, "the reader refused %s\n", path.c_str());
        return 1;
    }
    const double read = seconds_since(start);
    b_automaton* automaton = reader.automaton;
    automaton->sort();
    const double ours = seconds_since(start);

    std::printf("netlist %s: %d latches, %d inputs, %d outputs, %d equations, %d levels\n",
                path.c_str(), automaton->nb_state_vars(), automaton->nb_inputs(),
                automaton->nb_outputs(), automaton->nb_equ_def(), automaton->nb_levels);
    std::printf("ours:  %.4f s (pre-scan %.4f s, parse %.4f s, dating %.4f s)\n", ours, prescan,
                read - prescan, ours - read);

    const std::string out_path = "/tmp/blif_bench_abc_" + std::to_string(getpid()) + ".txt";
    const double abc_empty = time_abc("time", out_path);
    const double abc_full = time_abc("time; read_blif " + path + "; time", out_path);
    const double reported = abc_reported(out_path);
    std::remove(out_path.c_str());
    delete automaton;
    if (abc_empty < 0 || abc_full < 0) {
        std::printf("berkeley-abc: not run (not found on PATH or failed)\n");
        return 0;
    }
    const double abc = abc_full - abc_empty;
    std::printf("berkeley-abc read_blif: %.4f s (run %.4f s less start %.4f s; abc reports "
                "%.2f s)\n",
                abc, abc_full, abc_empty, reported);
    if (abc > 0)
        std::printf("ratio ours / abc: %.2f\n", ours / abc);
    return 0;
}
