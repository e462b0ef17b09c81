// Fuzz target of the qel reader (libFuzzer). Each input is read; what reads
// is written, read again and written again, and the two texts must match;
// a few editing operations then run on the result.
//
// Build, from the source tree, once build-qel has generated the parser:
//   clang++-14 -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined \
//     -Iqel -Iutilities -Ibuild-qel/qel qel/fuzz/qel_fuzz.cpp qel/*.cpp \
//     build-qel/qel/qel_parser.cc build-qel/qel/lex.qel.cc utilities/Stringpp*.cpp \
//     -o qel_fuzz
//   mkdir -p corpus && cp tests/data/qel/*.qel tests/data/qel/malformed/* corpus/
//   ./qel_fuzz -max_total_time=300 -max_len=4096 corpus >/dev/null
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "parse_qel.h"

namespace {

// A file of this process in the temporary directory.
String work_path() { return "/tmp/qel_fuzz_" + std::to_string(getpid()) + ".qel"; }

void write(const String& path, const char* data, size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(data, static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const String path = work_path();
    write(path, reinterpret_cast<const char*>(data), size);
    qel_tpen_fichier* first = parse(path);
    if (!first)
        return 0;
    std::ostringstream once;
    if (first->put_qel(once, "m")) {  // a negative model kind writes nothing
        write(path, once.str().data(), once.str().size());
        qel_tpen_fichier* second = parse(path);
        if (!second) {
            std::fprintf(stderr, "the written text does not read back\n");
            std::abort();
        }
        std::ostringstream twice;
        second->put_qel(twice, "m");
        if (twice.str() != once.str()) {
            std::fprintf(stderr, "the second write differs from the first\n");
            std::abort();
        }
        if (second->nbr_etats() > 0)
            second->sup_etat(0);
        second->internal_raj_actions();
        second->update_simple_connexite();
        delete second;
    }
    delete first;
    return 0;
}
