// A whole mesquel run in the test's own process, as a library caller runs
// it (mesquel_main: no new handler ends it), made to fail at every
// allocation (failure_injection.h): a run that failed, then run again,
// writes the files of a run that never failed, and nothing ends the process.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "failure_injection.h"
#include "harness.h"
#include "mesquel.h"

namespace {

using failure_injection::injector;
using failure_injection::row;

const std::string traffic = std::string(TEST_DATA_DIR) + "/../../examples/traffic.blif";

// mesquel on traffic.blif with these targets, in a new folder: the files
// the run (or the run again after a failure) left there.
row Mesquel_row(const std::string& name, const std::vector<std::string>& targets) {
  return {name, [targets](injector& inject) {
            harness::scratch work("sweep");
            std::filesystem::copy_file(traffic, work.file("traffic.blif"));
            // run from its folder, as the files name their base name
            struct in_folder {
              std::filesystem::path kept = std::filesystem::current_path();
              explicit in_folder(const std::string& dir) { std::filesystem::current_path(dir); }
              ~in_folder() { std::filesystem::current_path(kept); }
            } here(work.path());
            std::vector<std::string> words = {"mesquel", "traffic"};
            words.insert(words.end(), targets.begin(), targets.end());
            std::vector<char*> argv;
            for (std::string& w : words) argv.push_back(w.data());
            argv.push_back(nullptr);
            // what the run says on its streams is not compared
            std::ostringstream said;
            struct quiet {
              std::streambuf *out, *err;
              explicit quiet(std::ostream& to)
                  : out(std::cout.rdbuf(to.rdbuf())), err(std::cerr.rdbuf(to.rdbuf())) {}
              ~quiet() {
                std::cout.rdbuf(out);
                std::cerr.rdbuf(err);
              }
            } hush(said);
            inject([&] {
              if (mesquel_main(static_cast<int>(words.size()), argv.data()) != 0)
                throw std::runtime_error("status 1");
            });
            std::ostringstream out;
            for (const std::string& file : harness::files_in(work.path()))
              out << "--- " << file << '\n' << harness::read_file(work.file(file));
            return out.str();
          }};
}

std::vector<row> Rows() {
  return {Mesquel_row("mesquel_every_target", {"-zuv", "-lustre", "-esterel", "-qv", "-c", "-cs",
                                               "-vhdl", "-systemc", "-doc", "-latex"})};
}

class MesquelFailureSweep : public ::testing::TestWithParam<row> {};

TEST_P(MesquelFailureSweep, RunAgainWritesTheFilesOfARunThatNeverFailed) {
  failure_injection::sweep_options options;
  options.node_limits = 0;
  // a run keeps a block or two of its own from one run to the next (names
  // and tables made once): what it leaks, the leak check of the sanitizers
  // finds
  options.check_blocks = false;
  // every third point: a failure that lasts for four points in a row is
  // still met
  options.stride = 3;
  failure_injection::Expect_clean_sweep(GetParam(), options);
}

INSTANTIATE_TEST_SUITE_P(Runs, MesquelFailureSweep, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return failure_injection::name_of(info.param); });

}  // namespace
