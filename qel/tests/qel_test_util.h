// Helpers of the qel tests: reading a text through the reader, writing a
// file object to a text.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "parse_qel.h"
#include "qel_norm.h"
#include "tool_process.h"

extern char** environ;

namespace qel_test {

// A path in a temporary directory of this test process (tests may run in
// parallel processes).
inline String temp_path(const String& name) {
    const auto dir = std::filesystem::path(testing::TempDir()) /
                     ("qel_tests_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

inline void write_file(const String& path, const String& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline String read_file(const String& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct ReadResult {
    std::unique_ptr<qel_tpen_fichier> file;
    String err;  // what the read wrote on stderr
    String log;  // the trace log
};

// Reads the text through `parse` from a file named `name`.
inline ReadResult read_text(const String& text, const String& name = "t.qel") {
    const String path = temp_path(name);
    write_file(path, text);
    ReadResult r;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    r.file.reset(parse(path));
    testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    r.log = read_file(path + ".log");
    return r;
}

// The qel text of a file object.
inline String qel_text(const qel_tpen_fichier& f, const String& module = "m") {
    std::ostringstream os;
    f.put_qel(os, module);
    return os.str();
}

// The short header form with empty sections, for bodies under test.
inline String short_header(const String& model = "basic_model:") {
    return "Name: m : " + model + "; Input: ; Output: ; Local: ; Run: ;\n";
}

// A file object of model `kind` with states s0, s1, ... at (i, 0) and the
// transitions given as (source, target) pairs, each named by its index as
// guard ("t0", "t1", ...).
inline std::unique_ptr<qel_tpen_fichier> graph(int kind, int states,
                                               const std::vector<std::pair<int, int>>& transitions) {
    std::list<qel_tpen_etat> st;
    for (int i = 0; i < states; ++i) {
        const String name = "s" + std::to_string(i);
        st.emplace_back(1, &name, double(i), 0.0, qel_run_instance(), nullptr);
    }
    std::list<qel_tpen_transition> tr;
    int n = 0;
    for (const auto& t : transitions)
        tr.emplace_back(t.first, t.second, 1, 0.0, 0.0, 0, "t" + std::to_string(n++),
                        std::list<int>{});
    auto f = std::make_unique<qel_tpen_fichier>();
    f->def_modele(kind);
    f->parse_etats(st);
    f->parse_transitions(tr);
    f->raj_pre_post_transitions();
    return f;
}

struct ToolRun {
    bool started;
    int status;
    String err;
};

// Runs fig2dev on the file to the language (eps or svg), output into `out`:
// whether it started, its exit status and what it wrote on stderr.
inline ToolRun fig2dev(const String& fig, const String& language, const String& out) {
    const String err_path = temp_path("fig2dev.err");
    std::vector<String> args{"fig2dev", "-L", language, fig, out};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    ToolRun run{false, -1, ""};
    run.status = test_support::spawn_and_wait(args, &actions);
    run.started = run.status >= 0 && run.status != 127;
    posix_spawn_file_actions_destroy(&actions);
    run.err = read_file(err_path);
    return run;
}

}  // namespace qel_test
