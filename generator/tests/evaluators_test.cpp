// The Lustre, Esterel and qv evaluators of the tests refuse what a real
// compiler would: a name used but never declared, Lustre's constants written
// 1 and 0, a signal defined twice, a dangling parallel bar; and they run what
// is right.
#include <gtest/gtest.h>

#include "target_checks.h"

namespace {

struct evaluator_case {
  const char* suffix;
  const char* text;
  const char* error;  // a part of the expected error; empty when it runs
};

const evaluator_case cases[] = {
    {".lus",
     "node m(a: bool)\n     returns (y: bool);\n\nvar s, n: bool;\nlet\n  s= false-> pre(n);\n\n"
     "n = a;\ny = s and a;\n\ntel\n\n",
     ""},
    {".lus",
     "node m(a: bool)\n     returns (y: bool);\n\nvar s: bool;\nlet\n  s= false-> pre(n);\n\n"
     "n = a;\ny = s;\n\ntel\n\n",
     "never declared"},
    {".lus", "node m(a: bool)\n     returns (y: bool);\n\n\nlet\n\ny = 1;\n\ntel\n\n", "never declared"},
    {".lus", "node m(a: bool)\n     returns (y: bool);\n\n\nlet\n\ny = a;\ny = a;\n\ntel\n\n",
     "defined twice"},
    {".qv",
     "module m:\nInput: a;\nOutput: y;\n\nlocal n\n{\nMealy Machine\n\nRegister: s : 1 : n;\n\n"
     "n = a;\ny = not s;\n\n}\nend\n\n",
     ""},
    {".qv", "module m:\nInput: a;\nOutput: y;\n\n\nMealy Machine\n\ny = b;\n\nend\n\n",
     "never declared"},
    {".strl",
     "module m:\ninput a;\noutput y;\n\nsignal s, n in\n\n  [\n    emit s;\n    run my_pre "
     "[signal n / S,   s / preS]\n  ]\n  ||\n\n  loop\n    [\n  present [a] then\n    emit n\n"
     "  end present\n  ||\n  present [s] then\n    emit y\n  end present\n\n    ]\n  each tick\n\n"
     "end signal\nend module\n\n",
     ""},
    {".strl",
     "module m:\ninput a;\noutput y;\n\n\n  loop\n    [\n  present [b] then\n    emit y\n"
     "  end present\n\n    ]\n  each tick\n\nend module\n\n",
     "never declared"},
    {".strl",
     "module m:\ninput a;\noutput y;\n\nsignal s, n in\n\n  [\n    run my_pre [signal n / S,   s / "
     "preS]\n  ]\n  ||\n\nend signal\nend module\n\n",
     "parallel bar"},
};

class evaluator_test : public testing::TestWithParam<evaluator_case> {};

TEST_P(evaluator_test, refuses_or_runs) {
  const evaluator_case& c = GetParam();
  harness::scratch work("evaluator");
  harness::write_file(work.file(std::string("m") + c.suffix), c.text);
  const harness::trace inputs = {"1", "0", "1"};
  std::string error;
  harness::trace got;
  const std::string suffix = c.suffix;
  if (suffix == ".lus") got = checks::run_lustre(work.path(), "m", 1, 1, inputs, &error);
  if (suffix == ".qv") got = checks::run_qv(work.path(), "m", 1, 1, inputs, &error);
  if (suffix == ".strl") got = checks::run_esterel(work.path(), "m", 1, 1, inputs, &error);
  if (std::string(c.error).empty()) {
    EXPECT_EQ(error, "");
    EXPECT_EQ(got.size(), inputs.size());
  } else {
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// The three modules that run compute y = previous a (Lustre: s and a; qv:
// not s with s starting at 1; Esterel: s, emitted first).
TEST(evaluators, registers_take_their_initial_value_then_the_previous_next_state) {
  harness::scratch work("evaluator");
  harness::write_file(work.file("m.lus"), cases[0].text);
  harness::write_file(work.file("m.qv"), cases[4].text);
  harness::write_file(work.file("m.strl"), cases[6].text);
  const harness::trace inputs = {"1", "1", "0", "1"};
  std::string error;
  EXPECT_EQ(checks::run_lustre(work.path(), "m", 1, 1, inputs, &error),
            (harness::trace{"0", "1", "0", "0"}));
  EXPECT_EQ(checks::run_qv(work.path(), "m", 1, 1, inputs, &error),
            (harness::trace{"0", "0", "0", "1"}));
  EXPECT_EQ(checks::run_esterel(work.path(), "m", 1, 1, inputs, &error),
            (harness::trace{"1", "1", "1", "0"}));
  EXPECT_EQ(error, "");
}

INSTANTIATE_TEST_SUITE_P(files, evaluator_test, testing::ValuesIn(cases));

}  // namespace
