// Helpers of the qel tests: reading a text through the reader, writing a
// file object to a text.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "parse_qel.h"
#include "qel_norm.h"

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

}  // namespace qel_test
