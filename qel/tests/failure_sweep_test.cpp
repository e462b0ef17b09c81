// The qel reader made to fail at every allocation (failure_injection.h),
// its own requests for memory (the scanner's buffers, the parse stacks)
// included: whatever failed, a read that follows gives the file object, the
// trace log and the state names of a read that never failed, nothing ends
// the process and nothing is left allocated (the sanitizers' leak check
// runs as each sweep's child process ends).
//
// The reader's public calls are `parse` (a row per kind of text below) and
// the calls it is made of; those that `parse` does not reach on its own
// cannot fail or allocate: `qel_debuger_law` writes on a stream it is given
// (a stream that cannot have its memory sets its state, it throws nothing),
// and `type_lexeme` returns texts short enough to be held in the String
// itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "failure_injection.h"
#include "parse_qel.h"
#include "qel_norm.h"
#include "qel_test_util.h"

namespace {

using failure_injection::injector;
using failure_injection::row;

// A stream buffer that takes every character and keeps none: the reader's
// words on the standard streams, silenced without an allocation.
class discarding_buffer : public std::streambuf {
protected:
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

struct silenced {
  discarding_buffer nowhere;
  std::streambuf* out;
  std::streambuf* err;
  silenced() : out(std::cout.rdbuf(&nowhere)), err(std::cerr.rdbuf(&nowhere)) {}
  ~silenced() {
    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);
  }
};

// Where the generator of state names stood before the first row: each run
// of a row starts from there, so that the names it draws are its own.
qel_norm_names_drawn First_names() {
  static const qel_norm_names_drawn first = qel_norm_names_drawn_now();
  return first;
}

// The later results of a read: the file object (its table dump, its qel
// text, the names under which its states are written, its components),
// the trace log, and the next name the generator draws.
std::string Later(const qel_tpen_fichier* f, const String& path) {
  std::ostringstream out;
  if (!f) {
    out << "no file object\n";
  } else {
    f->put(out);
    f->put_qel(out, "m");
    qel_tpen_fichier& g = const_cast<qel_tpen_fichier&>(*f);
    for (int s = 0; s < g.nbr_etats(); ++s) out << "state " << s << ": " << g.ma_table_etats()[s].un_nom() << '\n';
    for (const auto& c : g.composantes_connexes()) {
      out << "component:";
      for (int s : c) out << ' ' << s;
      out << '\n';
    }
  }
  out << "log:\n" << qel_test::read_file(path + ".log");
  out << "next name: " << qel_norm_genere_nom() << '\n';
  return out.str();
}

// The text read: a fixture copied beside the test's other files (the log
// goes beside it), or a text of the test's own.
struct text {
  std::string name;
  std::string fixture;  // a path under the source tree, or empty
  std::string body;     // when there is no fixture
};

const std::vector<text>& Texts() {
  static const std::vector<text> texts = {
      {"example cruise control", std::string(TEST_DATA_DIR) + "/../../examples/cruise.qel", ""},
      {"synccharts with runs, functions, constants and pres",
       std::string(TEST_DATA_DIR) + "/qel/synccharts.qel", ""},
      {"writers fixture", std::string(TEST_DATA_DIR) + "/qel/writers.qel", ""},
      {"runs of the older forms", std::string(TEST_DATA_DIR) + "/qel/malformed/run_old_forms.qel",
       ""},
      // a header without actions (their table made from the outputs), and
      // the oldest header form
      {"header without actions", "",
       "Name: m : basic_model:; Type: bool; Input: a: bool, b: int; Sensor: ; Output: o: bool,"
       " p: bool; Local: ; Variable: ; Run: ; Function: ; Constant: ;\n"
       "Star: NS: \"s\" 1 2 : -1 : 1, FS: \"\" 3 4 : -1 : 0;\n"
       "Transition: From: -1 To: 0 By: : 0 0 0 \"1\" / , From: 0 To: 1 By: 5,6 7,8 : 1 1 0"
       " \"a\" / 0 1;\n"},
      {"oldest header", "",
       "Name: m : 2; Input: a: bool; Output: o: bool; Local: l: bool; Run: \"x/y\": z;\n"
       "Encapsulation: ;\n"},
      // the values on the parse stack when a syntax error is found
      {"syntax error deep in a transition", "",
       "Name: m : basic_model:; Type: bool; Input: a: bool; Sensor: ; Output: o: bool; Local: ;"
       " Variable: ; Run: ; Function: int f(int, bool); Constant: int k \"1\" c_assign: \"2\";"
       " Pre: ; Action: \"emit o\";\n"
       "Star: NS: \"s\" 1 2 : -1 : 0;\n"
       "Transition: From: -1 To: 0 By: 1,2 : 0 0 0 \"a and\" / 0 0 From: 1;\n"},
      {"syntax error in the header", std::string(TEST_DATA_DIR) + "/abstraction/broken.qel", ""},
      // the file object made, then refused at its end
      {"index out of range", std::string(TEST_DATA_DIR) + "/qel/malformed/run_out_of_range.qel",
       ""},
  };
  return texts;
}

std::vector<row> Rows() {
  std::vector<row> rows;
  for (const text& t : Texts()) {
    rows.push_back({"read of " + t.name, [t](injector& inject) {
                      const String path = qel_test::temp_path("sweep.qel");
                      if (t.fixture.empty()) {
                        qel_test::write_file(path, t.body);
                      } else {
                        std::filesystem::copy_file(
                            t.fixture, path, std::filesystem::copy_options::overwrite_existing);
                      }
                      silenced quiet;
                      qel_norm_names_drawn_restore(First_names());
                      std::unique_ptr<qel_tpen_fichier> f;
                      inject([&] { f.reset(parse(path)); });
                      return Later(f.get(), path);
                    }});
  }
  return rows;
}

class QelReaderFailureSweep : public ::testing::TestWithParam<row> {};

TEST_P(QelReaderFailureSweep, LaterReadsAreAFreshReads) {
  failure_injection::Expect_clean_sweep(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Texts, QelReaderFailureSweep, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return failure_injection::name_of(info.param); });

}  // namespace
