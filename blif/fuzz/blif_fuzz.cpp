// Fuzz target of the BLIF reader (libFuzzer). Each input is read as the tool
// reads a netlist; an accepted one must give an automaton that keeps every
// promise of automaton_check.h, and is then dated and stepped once.
//
// Build, from the source tree, once build/ has generated the parser:
//   clang++-14 -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined \
//     -Iblif -Iblif/tests -Iequations -Ibdd -Idialogs -Iutilities -Ibuild/blif -Ibuild/bdd \
//     blif/fuzz/blif_fuzz.cpp blif/*.cpp equations/*.cpp bdd/*.cpp dialogs/*.cpp \
//     utilities/*.cpp build/blif/blif_parser.cc build/blif/lex.blif.cc \
//     build/bdd/parse_exp_bdd_parser.cc \
//     -lfltk_forms -lfltk -lX11 -o blif_fuzz
//   mkdir -p corpus && cp tests/data/iscas89/s[0-9]{,[0-9]}{,[0-9]}.blif \
//     tests/data/blif/ordinary/*.blif tests/data/blif/fuzz/* corpus/
//   DISPLAY= ./blif_fuzz -dict=blif/fuzz/blif.dict -max_total_time=600 -max_len=8000 \
//     -timeout=10 corpus 2>/dev/null
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "automaton_check.h"
#include "lex.blif.h"
#include "parse_blif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = "/tmp/blif_fuzz_" + std::to_string(getpid()) + ".blif";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream log, trace;
    blifFlexLexer scanner(&in, &log);
    b_automaton* automaton = nullptr;
    {
        class_blif_parser reader;
        reader.scanner = &scanner;
        reader.preparse(path.c_str());
        scanner.yyrestart(&in);
        if (reader.parse(trace, 1) == 0)
            automaton = reader.automaton;
        else if (reader.automaton)
            std::abort();  // an automaton from a refused netlist
    }
    if (automaton) {
        const std::string broken = blif_test::check_automaton(*automaton);
        if (!broken.empty()) {
            std::fprintf(stderr, "broken automaton: %s\n", broken.c_str());
            std::abort();
        }
        automaton->sort();
        bddpp_manager* m = automaton->manager_associe();
        std::vector<int> values(static_cast<size_t>(m->Nb_vars()), 0);
        for (int32_t i : automaton->wood_associee()->earliest_sort())
            values[i] = m->Bdd_eval_for_literal(automaton->wood_associee()->Exp_table()[i]->BddExp,
                                                values.data());
        std::ostringstream dump;
        dump << *automaton;
        delete automaton;
    }
    return 0;
}
