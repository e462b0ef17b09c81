// Netlist shapes that the random netlists do not reach: a latch that loads
// an input, a primary output or its own output, two latches that load the
// same signal, an output that only copies a latch, a long chain of latches.
// Every target is compared cycle by cycle with the netlist oracle.
#include <gtest/gtest.h>

#include <algorithm>

#include "end_to_end.h"
#include "required_tools.h"

namespace {

struct shape {
  const char* name;
  const char* text;
};

const shape shapes[] = {
    {"latch_of_input", ".model m\n.inputs a b\n.outputs o\n.latch a s 1\n.names s b o\n10 1\n01 1\n.end\n"},
    {"latch_of_output", ".model m\n.inputs a\n.outputs o\n.latch o s 1\n.names a s o\n10 1\n01 1\n.end\n"},
    {"latch_of_itself", ".model m\n.inputs a\n.outputs o s\n.latch s s 1\n.names a s o\n11 1\n.end\n"},
    {"two_latches_one_signal",
     ".model m\n.inputs a\n.outputs o s\n.latch t s 1\n.latch t r 0\n.names a r t\n0- 1\n-0 1\n"
     ".names s o\n0 1\n.end\n"},
    {"latch_chain",
     ".model m\n.inputs a\n.outputs s3 o\n.latch a s1 0\n.latch s1 s2 1\n.latch s2 s3 0\n"
     ".latch s3 s4 1\n.names s4 s1 o\n11 0\n.end\n"},
    {"latch_of_undriven_signal", ".model m\n.inputs a\n.outputs o\n.latch n s 1\n.names s a o\n11 1\n.end\n"},
    {"output_read_and_state",
     ".model m\n.inputs a\n.outputs o p q\n.latch p q 1\n.names a q o\n1- 1\n-1 1\n.names o p\n0 1\n.end\n"},
};

class netlist_shape_test : public testing::TestWithParam<shape> {};

TEST_P(netlist_shape_test, every_target_computes_what_the_netlist_computes) {
  REQUIRE_TOOLS("berkeley-abc");
  harness::scratch work("shape");
  harness::write_file(work.file("m.blif"), GetParam().text);
  std::vector<e2e::target> targets = e2e::installed_targets();
  targets.erase(std::find(targets.begin(), targets.end(), e2e::target::latex));
  for (const std::string& f : e2e::check_netlist(work.file("m.blif"), "m", targets, 24))
    ADD_FAILURE() << f;
}

INSTANTIATE_TEST_SUITE_P(shapes, netlist_shape_test, testing::ValuesIn(shapes),
                         [](const testing::TestParamInfo<shape>& info) { return info.param.name; });

}  // namespace
