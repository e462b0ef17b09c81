// Tests of the torvane program: each runs the built binary with no display
// in a fresh folder holding copies of the fixtures, and checks its exit
// status, its standard output and error streams and the files it writes.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "Stringpp.h"
#include "no_core_files.h"
#include "sigxcpu_start.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Result {
  int status;
  String out;
  String err;
  int signal = 0;  // the signal that ended the run, 0 when it exited
};

String read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const String usage =
    "missing input filename in parameter !\nsyntax :\n\n"
    "   torvane <filename> -t <filename>\n\n\n   or torvane -v\n\n   or torvane -h\n";
const String help =
    "        torvane: automaton transition abstraction\n"
    "        author the torvane developers, version 0.0.2\n\n   syntax:\n\n"
    "         torvane <filename> -t <filename>         or torvane -v\n\n"
    "         or torvane -h\n\n   options:\n\n      -h : this help\n\n"
    "      -v : version\n\n      -t <filename> : target file\n\n";
const String unknown_option =
    "Unknown option!\n\n  syntax:\n\n         torvane <filename> -t <filename>\n\n";
const String missing_target =
    "Option error!\n\n target filename not found:\n"
    "         torvane <filename> -t <filename>]\n\n";

class Torvane : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/torvane_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // Copies the fixture <name>.qel into the folder.
  void fixture(const String& name) {
    fs::copy_file(fs::path(TEST_DATA_DIR) / "abstraction" / (name + ".qel"), dir / (name + ".qel"));
  }

  // torvane's argument vector for these arguments, and the environment
  // without DISPLAY (both point into args and environ).
  struct command_line {
    std::vector<char*> argv{const_cast<char*>(TORVANE_PATH)};
    std::vector<char*> env;
    explicit command_line(const std::vector<String>& args) {
      for (const String& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.push_back(*e);
      env.push_back(nullptr);
    }
  };

  // Reads the run's standard output and error from their files, then
  // removes them.
  static void collect(Result& result, const fs::path& out, const fs::path& err) {
    result.out = read_file(out);
    result.err = read_file(err);
    fs::remove(out);
    fs::remove(err);
  }

  // The run refused the guard of the self-loop on "S" at that line of the
  // model, and wrote nothing.
  void expect_guard_refused(const Result& r, int line) {
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "torvane: the guard of the transition from \"S\" to \"S\" (line " +
                         std::to_string(line) + ") has a sum of products too large to write\n");
    EXPECT_FALSE(fs::exists(dir / "out.qel"));
  }

  // While it lives, the runs' first write to a file whose name holds
  // `match` fails (through the fail_calls shim), as `how` says when given
  // (FAIL_KILL, FAIL_SIGNAL, FAIL_SPIN set to `value`), else with an error.
  struct failing_write {
    const char* how;
    failing_write(const char* match, const char* how = nullptr, const String& value = "1")
        : how(how) {
      setenv("LD_PRELOAD", FAIL_CALLS_PATH, 1);
      setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
      setenv("FAIL_CALL", "write", 1);
      setenv("FAIL_AT", "1", 1);
      setenv("FAIL_MATCH", match, 1);
      if (how) setenv(how, value.c_str(), 1);
    }
    ~failing_write() {
      for (const char* name : {"LD_PRELOAD", "ASAN_OPTIONS", "FAIL_CALL", "FAIL_AT", "FAIL_MATCH"})
        unsetenv(name);
      if (how) unsetenv(how);
    }
    failing_write(const failing_write&) = delete;
    failing_write& operator=(const failing_write&) = delete;
  };

  // Runs torvane with these arguments in the folder, without DISPLAY, its
  // address space (or the other resource given) limited to that many bytes,
  // and SIGXCPU as a parent may have set it (see sigxcpu_start.h).
  Result run_limited(const std::vector<String>& args, rlim_t bytes, int resource = RLIMIT_AS,
                     test_support::sigxcpu_start xcpu = test_support::sigxcpu_start::left) {
    const command_line command(args);
    char* const* argv = command.argv.data();
    char* const* env = command.env.data();
    const fs::path out = dir / ".stdout", err = dir / ".stderr";
    Result result{-1, "", ""};
    const pid_t pid = fork();
    if (pid == 0) {  // only calls that are safe after a fork
      const struct rlimit limit = {bytes, bytes};
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 || chdir(dir.c_str()) != 0 ||
          setrlimit(resource, &limit) != 0 || !test_support::start_with_sigxcpu(xcpu))
        _exit(126);
      execve(TORVANE_PATH, argv, env);
      _exit(127);
    }
    if (pid > 0) {
      int wait_status = 0;
      waitpid(pid, &wait_status, 0);
      result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
      if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
    }
    collect(result, out, err);
    return result;
  }

  // Where run() puts the standard streams: the output and error streams
  // into files that the Result takes (the input inherited), or the output
  // on /dev/full, or the input and output closed, or the input and error
  // stream closed, or all three closed.
  enum class streams { captured, full_output, input_output_closed, input_error_closed, all_closed };

  // Runs torvane with these arguments in the folder, without DISPLAY.
  Result run(const std::vector<String>& args, streams set = streams::captured) {
    const command_line command(args);
    char* const* argv = command.argv.data();
    char* const* env = command.env.data();

    const fs::path out = dir / ".stdout", err = dir / ".stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    if (set != streams::captured && set != streams::full_output)
      posix_spawn_file_actions_addclose(&actions, 0);
    if (set == streams::input_output_closed || set == streams::all_closed) {
      posix_spawn_file_actions_addclose(&actions, 1);
    } else {
      posix_spawn_file_actions_addopen(&actions, 1,
                                       set == streams::full_output ? "/dev/full" : out.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    if (set == streams::all_closed || set == streams::input_error_closed)
      posix_spawn_file_actions_addclose(&actions, 2);
    else
      posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    Result result{-1, "", ""};
    if (posix_spawn(&pid, TORVANE_PATH, &actions, nullptr, argv, env) == 0) {
      int wait_status = 0;
      waitpid(pid, &wait_status, 0);
      result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
      result.signal = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    collect(result, out, err);
    return result;
  }

  // The files of the folder, sorted, joined by blanks.
  String files() {
    std::vector<String> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    String joined;
    for (const String& n : names) joined += (joined.empty() ? "" : " ") + n;
    return joined;
  }

  fs::path dir;
};

TEST_F(Torvane, CommandLinesThatDoNotRun) {
  fixture("gate");
  const struct {
    std::vector<String> args;
    int status;
    String out, err;
  } cases[] = {
      {{}, 0, "", usage},
      {{"-h"}, 0, "\n", help},
      {{"-v"}, 0, "", "torvane : version  0.0.2\n"},
      {{"gate"}, 1, "", unknown_option},
      {{"-t"}, 1, "", unknown_option},
      {{"gate", "-t"}, 1, "", missing_target},
      {{"gate", "-t", "1out"}, 1, "", "\"1out.qel\" is not a correct name for a file!\n"},
      {{"gate", "-t", ""}, 1, "", "\".qel\" is not a correct name for a file!\n"},
      {{"gate", "-t", "1out", "-t", "ok"}, 1, "", "\"1out.qel\" is not a correct name for a file!\n"},
      // The target name is the module name of the file written: a name that
      // the qel reader cannot read back as a word is refused as well.
      {{"gate", "-t", "my-file"}, 1, "", "\"my-file.qel\" is not a correct name for a file!\n"},
      {{"gate", "-t", "sub/out"}, 1, "", "\"sub/out.qel\" is not a correct name for a file!\n"},
      {{"gate", "-t", "out.v2"}, 1, "", "\"out.v2.qel\" is not a correct name for a file!\n"},
      {{"gate", "-t", "\xe9tat"}, 1, "", "\"\xe9tat.qel\" is not a correct name for a file!\n"},
      {{"gate", "-t", "ok", "-t", "my file"},
       1,
       "",
       "\"my file.qel\" is not a correct name for a file!\n"},
      {{"gate", "-x"},
       1,
       "",
       "Unknown option \"-x\"!\n\n   skiping ...\nError: no specified target file ...\n\n"},
  };
  for (const auto& c : cases) {
    const Result r = run(c.args);
    String line;
    for (const String& a : c.args) line += "[" + a + "]";
    EXPECT_EQ(r.status, c.status) << line;
    EXPECT_EQ(r.out, c.out) << line;
    EXPECT_EQ(r.err, c.err) << line;
    EXPECT_EQ(files(), "gate.qel") << line;  // nothing read, nothing written
  }
}

const String gate_listing =
    "constrainT_1: \"speed < 1\"\n"
    "constrainT_0: \"speed < 3\"\n"
    "constrainT_5: \" - pos < -4\"\n"
    "constrainT_4: \"pos < 4\"\n"
    "constrainT_2: \" - level < -2\"\n"
    "constrainT_3: \"temp < (5/2)\"\n";

TEST_F(Torvane, AbstractsEveryGuard) {
  fixture("gate");
  const Result r = run({"gate", "-t", "out"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "reading gate.qel\n" + gate_listing + "writing out.qel\n");
  EXPECT_EQ(files(), "gate.qel gate.qel.log out.qel");
  EXPECT_EQ(read_file(dir / "out.qel"),
            "Name: out : basic_model:;\n\nType:\n;\n\n"
            "Input:\nrequest: bool,\ntemp: float,\n"
            "constrainT_1: bool,\nconstrainT_0: bool,\nconstrainT_5: bool,\n"
            "constrainT_4: bool,\nconstrainT_2: bool,\nconstrainT_3: bool\n;\n\n"
            "Sensor:\n;\n\nOutput:\nmotor: bool\n;\n\nLocal:\n;\n\nVariable:\n;\n\n"
            "Run:\n;\n\nFunction:\n;\n\nConstant:\n;\n\nPre:\n;\n\n"
            "Action:\n\"motor\"\n;\n\n"
            "Star:\nNS: \"Idle\" 100 100 : -1 :  ,\nNS: \"Moving\" 300 100 : -1 : 0  \n;\n\n"
            "Transition:\n"
            "From: -1 To: 0 By: : 50 50 0 \"\" / ,\n"
            "From: 0 To: 1 By: : 200 80 0 \"constrainT_0\" / 0,\n"
            "From: 1 To: 0 By: : 200 120 0 \"constrainT_1 or constrainT_2\" / ,\n"
            "From: 1 To: 1 By: : 300 150 0 \"<other> 1\" / ,\n"
            "From: 0 To: 0 By: : 100 150 0 \"constrainT_0 and not constrainT_3\" / ,\n"
            "From: 0 To: 1 By: : 250 60 0 \"not constrainT_5 and not constrainT_4\" / 0\n;\n");
}

TEST_F(Torvane, OptionsBeforeAndBetweenTargets) {
  fixture("gate");
  Result r = run({"gate", "-x", "-t", "out"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Unknown option \"-x\"!\n\n   skiping ...\n");
  EXPECT_EQ(r.out, "reading gate.qel\n" + gate_listing + "writing out.qel\n");

  r = run({"gate", "-t", "a", "-t", "b"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "reading gate.qel\n" + gate_listing + "writing b.qel\n");
  EXPECT_EQ(read_file(dir / "b.qel").substr(0, 25), "Name: b : basic_model:;\n\n");
  EXPECT_EQ(files(), "b.qel gate.qel gate.qel.log out.qel");
}

TEST_F(Torvane, OnlyEmptyAndOtherGuards) {
  fixture("other_only");
  const Result r = run({"other_only", "-t", "out"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "reading other_only.qel\nwriting out.qel\n");
  const String written = read_file(dir / "out.qel");
  EXPECT_NE(written.find("Input:\nflag: bool,\nratio: float\n;\n"), String::npos) << written;
  EXPECT_NE(written.find("From: 0 To: 1 By: : 15 5 0 \"<other> 1\" / ,\n"), String::npos);
  EXPECT_NE(written.find("From: 1 To: 0 By: : 15 15 0 \"<other> 1\" / \n"), String::npos);
  EXPECT_NE(written.find("From: -1 To: 0 By: : 5 5 0 \"\" / ,\n"), String::npos);
}

TEST_F(Torvane, NoStateWritesNothing) {
  fixture("no_state");
  const Result r = run({"no_state", "-t", "out"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "reading no_state.qel\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(files(), "no_state.qel no_state.qel.log");
}

TEST_F(Torvane, FailedRunsEndWithStatusOne) {
  const String bad_parse = "syntax error\nPARSING ERROR about expression: ";
  const struct {
    const char* name;
    String out, err;
  } cases[] = {
      {"missing", "reading missing.qel\n", "FILE NOT FOUND !\n"},
      {"synccharts", "reading synccharts.qel\n",
       "BAD MODEL OF AUTOMATON!\n\n -->  Awaited: \"Basic automaton\"\n"},
      {"bool_guard", "reading bool_guard.qel\nerreur LDD detectee au parsing de \"x < 3 and go\"\n",
       bad_parse + "\"x < 3 and go\"\n"},
      {"trailing", "reading trailing.qel\nerreur LDD detectee au parsing de \"x < 5-3\"\n",
       bad_parse + "\"x < 5-3\"\n"},
      {"overflow",
       "reading overflow.qel\nerreur LDD detectee au parsing de \"x < 99999999999999999999\"\n",
       "PARSING ERROR about expression: \"x < 99999999999999999999\": number out of the 64-bit "
       "range!\n"},
  };
  for (const auto& c : cases) {
    if (String(c.name) != "missing") fixture(c.name);
    const Result r = run({c.name, "-t", "out"});
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_FALSE(fs::exists(dir / "out.qel")) << c.name;
  }
  fixture("broken");
  const Result r = run({"broken", "-t", "out"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "reading broken.qel\n");
  EXPECT_NE(r.err.find("ERROR about loading file : broken.qel\n"), String::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "out.qel"));
}

// Rewrites the long_guard automaton at path with the given guard.
static void set_long_guard(const fs::path& path, const String& guard) {
  String text = read_file(path);
  const size_t guard_start = text.find('"', text.find("By:")) + 1;
  text.replace(guard_start, text.find('"', guard_start) - guard_start, guard);
  std::ofstream(path) << text;
}

// "x < first xor x < first + 1 xor ... ", of `comparisons` comparisons.
static String xor_of_comparisons(int comparisons, int first = 0) {
  String guard;
  for (int i = 0; i < comparisons; ++i)
    guard += String(i ? " xor " : "") + "x < " + std::to_string(first + i);
  return guard;
}

// Rewrites the long_guard automaton at path with the guard
// "x < 0 xor x < 1 xor ... xor x < comparisons - 1".
static void xor_long_guard(const fs::path& path, int comparisons) {
  set_long_guard(path, xor_of_comparisons(comparisons));
}

// A guard of 300 comparisons on one input: its cover goes through 45,000
// literals of disjoint cubes; the run fits in an address space of 200 MB. Where even that
// memory is not there, the run ends with a message and status 1.
TEST_F(Torvane, LongGuardInBoundedMemory) {
  const int comparisons = 300;
  String listing, guard;
  for (int i = 0; i < comparisons; ++i) {
    listing += "constrainT_" + std::to_string(i) + ": \"x < " + std::to_string(i) + "\"\n";
    guard += String(i ? " or " : "") + "constrainT_" + std::to_string(i);
  }
  fixture("long_guard");
#if defined(__SANITIZE_ADDRESS__)
  // the sanitizer's shadow memory needs more address space than any limit
  const Result r = run({"long_guard", "-t", "out"});
#else
  const Result r = run_limited({"long_guard", "-t", "out"}, rlim_t(200) << 20);
#endif
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "reading long_guard.qel\n" + listing + "writing out.qel\n");
  EXPECT_NE(read_file(dir / "out.qel").find("From: 0 To: 0 By: : 5 5 0 \"" + guard + "\" / \n"),
            String::npos);

#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "no address space limit under the address sanitizer";
#else
  fs::remove(dir / "out.qel");
  // the same automaton with a guard whose cover takes more than the limit
  // holds: the and of 6,000 comparisons with the xor of 9 more, whose 256
  // cubes of 6,009 literals each are within the cover's bounds
  String wide;
  for (int i = 0; i < 6000; ++i) wide += "x < " + std::to_string(i) + " and ";
  set_long_guard(dir / "long_guard.qel", wide + "( " + xor_of_comparisons(9, 6000) + " )");
  // the guard's diagram is small, but its cover is not: the memory runs out
  // under the limit, cleanly
  const Result starved = run_limited({"long_guard", "-t", "out"}, rlim_t(40) << 20);
  EXPECT_EQ(starved.status, 1);
  const String message = "torvane: out of memory, run stopped!\n";
  ASSERT_GE(starved.err.size(), message.size()) << starved.err;
  EXPECT_EQ(starved.err.substr(starved.err.size() - message.size()), message) << starved.err;
  EXPECT_FALSE(fs::exists(dir / "out.qel"));
#endif
}

// A guard whose cover is sure to pass its step bound is refused before its
// cubes fill the memory: the xor of 22 comparisons has two million
// distinct cubes in its cover, and comparing each with the others would
// take more steps than the bound long before they are all listed. Under an
// address space of 40 MB the run names the guard, status 1, nothing
// written.
TEST_F(Torvane, CoverSureToPassItsBoundIsRefusedInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "no address space limit under the address sanitizer";
#else
  fixture("long_guard");
  for (int comparisons : {22, 26}) {
    SCOPED_TRACE(comparisons);
    xor_long_guard(dir / "long_guard.qel", comparisons);
    const Result r = run_limited({"long_guard", "-t", "out"}, rlim_t(40) << 20);
    expect_guard_refused(r, 29);
  }
#endif
}

// A guard whose diagram would keep more nodes than the bound taken from the
// memory (set small here through the environment) stops the run within
// the guard: the transition's states and line are named, status 1, no
// target written. Under the bound the memory gives, the guard is written.
TEST_F(Torvane, GuardPastTheNodeBoundIsNamed) {
  fixture("long_guard");
  xor_long_guard(dir / "long_guard.qel", 8);
  setenv("TORVANE_MESQUEL_NODE_BOUND", "20", 1);
  const Result r = run({"long_guard", "-t", "out"});
  unsetenv("TORVANE_MESQUEL_NODE_BOUND");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("the guard of the transition from \"S\" to \"S\" (line 29) "
                       "needs more than 20 BDD nodes"),
            String::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir / "out.qel"));
  const Result whole = run({"long_guard", "-t", "out"});
  EXPECT_EQ(whole.status, 0) << whole.err;
  EXPECT_TRUE(fs::exists(dir / "out.qel"));
}

// A syntax error of the qel reader names every token admitted where it
// occurs, and the trace stops at the last rule that the error leaves
// standing: no rule is reduced on the refused token.
TEST_F(Torvane, SyntaxErrorsListEveryAdmittedToken) {
  const struct {
    const char* name;
    String expected;   // the tokens after ", expecting "
    String last_rule;  // the last line of the trace
  } cases[] = {
      // the header could end here without Pre and Action, but it is not
      // reduced on the stray word (nor its message written)
      {"stray_after_constants",
       "PRE_TOKEN or ACTION_TOKEN or STAR_TOKEN or ENCAPSULATION_TOKEN",
       "20 --> definition de la liste des constantes"},
      // the state could end here, or go on with its run part
      {"stray_after_state", "DEUX_POINTS_TOKEN or VIRGULE_TOKEN or POINT_VIRGULE_TOKEN",
       "37 --> 0"},
      // the transition could end here, or go on with an action index
      {"stray_after_slash", "VIRGULE_TOKEN or POINT_VIRGULE_TOKEN or NUMBER_TOKEN",
       "41 --> generation liste vide d'actions associee"},
  };
  for (const auto& c : cases) {
    fixture(c.name);
    const Result r = run({c.name, "-t", "out"});
    const String input = String(c.name) + ".qel";
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.out, "reading " + input + "\n") << c.name;
    EXPECT_EQ(r.err, "syntax error, unexpected WORD_TOKEN, expecting " + c.expected +
                         "\nERROR about loading file : " + input + "\n")
        << c.name;
    const String log = read_file(dir / (input + ".log"));
    const String ending = "\n" + c.last_rule + "\n";
    ASSERT_GE(log.size(), ending.size()) << c.name;
    EXPECT_EQ(log.substr(log.size() - ending.size()), ending) << c.name << "\n" << log;
    EXPECT_FALSE(fs::exists(dir / "out.qel")) << c.name;
  }
}

TEST_F(Torvane, UnwritableTargetIsAFailure) {
  fixture("gate");
  fs::create_directory(dir / "out.qel");
  const Result r = run({"gate", "-t", "out"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "reading gate.qel\n" + gate_listing + "writing out.qel\n");
  EXPECT_NE(r.err.find("out.qel"), String::npos) << r.err;
}

// A target that cannot be written to its end, or a run killed while it
// writes, leaves the old target as it was.
TEST_F(Torvane, FailedWriteLeavesTheOldTarget) {
  fixture("gate");
  for (const bool kill : {false, true}) {
    std::ofstream(dir / "out.qel", std::ios::binary) << "old target\n";
    const Result r = [&] {
      const failing_write failing("/.out.qel.", kill ? "FAIL_KILL" : nullptr);
      return run({"gate", "-t", "out"});
    }();
    EXPECT_EQ(r.status, kill ? -1 : 1) << r.err;
    if (!kill) {
      EXPECT_NE(r.err.find("ERROR: cannot write the file out.qel"), String::npos) << r.err;
    }
    EXPECT_EQ(read_file(dir / "out.qel"), "old target\n") << kill;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const String name = entry.path().filename();
      EXPECT_TRUE(name == "gate.qel" || name == "gate.qel.log" || name == "out.qel" ||
                  (kill && name.rfind(".out.qel.", 0) == 0))
          << name;
    }
  }
}

// A signal while the log or the target is written: the run ends with the
// signal's status, the old target stays and no new file is left.
TEST_F(Torvane, SignalsLeaveNoNewFile) {
  fixture("gate");
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (const char* match : {"/.gate.qel.log.", "/.out.qel."}) {
      const String what = String(strsignal(signal)) + " at " + match;
      fs::remove(dir / "gate.qel.log");
      std::ofstream(dir / "out.qel", std::ios::binary) << "old target\n";
      const Result r = [&] {
        const failing_write failing(match, "FAIL_SIGNAL", std::to_string(signal));
        return run({"gate", "-t", "out"});
      }();
      EXPECT_EQ(r.signal, signal) << what << r.err;
      EXPECT_EQ(read_file(dir / "out.qel"), "old target\n") << what;
      const String written = files();
      EXPECT_TRUE(written == "gate.qel out.qel" || written == "gate.qel gate.qel.log out.qel")
          << what << ": " << written;
    }
  }
}

// Every signal from outside the run whose default action ends the process,
// while the target is written: the run ends by that signal, the old target
// stays and no new file is left.
TEST_F(Torvane, EveryEndingSignalLeavesNoNewFile) {
  fixture("gate");
  const int signals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM,   SIGALRM,
                         SIGUSR1, SIGUSR2, SIGXCPU,   SIGVTALRM, SIGPROF,
                         SIGIO,   SIGPWR,  SIGSTKFLT, SIGRTMIN,  SIGRTMAX};
  // no core file (SIGQUIT and SIGXCPU dump one by default)
  const test_support::no_core_files no_cores;
  for (const int signal : signals) {
    const String what = strsignal(signal);
    std::ofstream(dir / "out.qel", std::ios::binary) << "old target\n";
    const Result r = [&] {
      const failing_write failing("/.out.qel.", "FAIL_SIGNAL", std::to_string(signal));
      return run({"gate", "-t", "out"});
    }();
    EXPECT_EQ(r.signal, signal) << what << r.err;
    EXPECT_EQ(read_file(dir / "out.qel"), "old target\n") << what;
    EXPECT_EQ(files(), "gate.qel gate.qel.log out.qel") << what;
  }
}

// A processor-time limit as shells set it (ulimit -t N: the soft and hard
// limits equal) on a run that needs more, while the target is written (the
// run spins there until the limit comes): the run ends by SIGXCPU, which
// it cleans up after, not by the SIGKILL of the hard limit; the old target
// stays and no new file is left.
TEST_F(Torvane, ProcessorTimeLimitLeavesNoNewFile) {
  fixture("gate");
  const test_support::no_core_files no_cores;
  for (const rlim_t seconds : {1, 2, 3}) {
    const String what = "ulimit -t " + std::to_string(seconds);
    std::ofstream(dir / "out.qel", std::ios::binary) << "old target\n";
    const Result r = [&] {
      const failing_write failing("/.out.qel.", "FAIL_SPIN");
      return run_limited({"gate", "-t", "out"}, seconds, RLIMIT_CPU);
    }();
    EXPECT_EQ(r.signal, SIGXCPU) << what << r.err;
    EXPECT_EQ(read_file(dir / "out.qel"), "old target\n") << what;
    EXPECT_EQ(files(), "gate.qel gate.qel.log out.qel") << what;
  }
  // a run well within its limit ends as usual
  const Result r = run_limited({"gate", "-t", "out"}, 1, RLIMIT_CPU);
  EXPECT_EQ(r.status, 0) << r.err;
}

// The same limit whatever the run's parent did with SIGXCPU: set ignored
// or blocked, the limit's SIGXCPU still comes and the run cleans up after
// it; one that a process sends while the parent ignores or blocks it (at
// the target's first write, or before the run starts) does nothing.
TEST_F(Torvane, ProcessorTimeLimitCleansUpWhateverTheParentDidWithSigxcpu) {
  using test_support::sigxcpu_start;
  fixture("gate");
  const test_support::no_core_files no_cores;
  const struct {
    const char* what;
    sigxcpu_start xcpu;
    rlim_t seconds;
    const char* how;  // what the target's first write does (fail_calls), if anything
    bool limit_ends;  // whether the run ends by the limit's SIGXCPU, else with status 0
  } cases[] = {
      {"ignored, ulimit -t 1", sigxcpu_start::ignored, 1, "FAIL_SPIN", true},
      {"blocked, ulimit -t 2", sigxcpu_start::blocked, 2, "FAIL_SPIN", true},
      {"sent while ignored, ulimit -t 1", sigxcpu_start::ignored, 1, "FAIL_SIGNAL", false},
      {"sent while blocked before the start, ulimit -t 1", sigxcpu_start::blocked_pending, 1,
       nullptr, false},
  };
  for (const auto& c : cases) {
    std::ofstream(dir / "out.qel", std::ios::binary) << "old target\n";
    const Result r = [&] {
      std::optional<failing_write> failing;
      if (c.how)
        failing.emplace("/.out.qel.", c.how,
                        std::strcmp(c.how, "FAIL_SIGNAL") == 0 ? std::to_string(SIGXCPU) : "1");
      return run_limited({"gate", "-t", "out"}, c.seconds, RLIMIT_CPU, c.xcpu);
    }();
    if (c.limit_ends) {
      EXPECT_EQ(r.signal, SIGXCPU) << c.what << r.err;
      EXPECT_EQ(read_file(dir / "out.qel"), "old target\n") << c.what;
    } else {
      EXPECT_EQ(r.status, 0) << c.what << r.err;
      EXPECT_NE(read_file(dir / "out.qel"), "old target\n") << c.what;
    }
    EXPECT_EQ(files(), "gate.qel gate.qel.log out.qel") << c.what;
  }
}

// The log and the target of a run that are one file (the target a link to
// the log, or to where the log will be, or a second hard link of it): the
// run writes nothing, names both and ends with status 1.
TEST_F(Torvane, LogAndTargetThatAreOneFileAreRefused) {
  fixture("gate");
  const struct {
    const char* what;
    bool hard;
    bool log_exists;
  } cases[] = {{"a link to the log", false, true},
               {"a link to where the log will be", false, false},
               {"a second hard link of the log", true, true}};
  for (const auto& c : cases) {
    fs::remove(dir / "gate.qel.log");
    fs::remove(dir / "out.qel");
    if (c.log_exists) std::ofstream(dir / "gate.qel.log", std::ios::binary) << "old log\n";
    if (c.hard)
      fs::create_hard_link(dir / "gate.qel.log", dir / "out.qel");
    else
      fs::create_symlink("gate.qel.log", dir / "out.qel");
    const String before = files();
    const Result r = run({"gate", "-t", "out"});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(r.err, "ERROR: cannot write the files gate.qel.log and out.qel: they are one file\n")
        << c.what;
    EXPECT_EQ(files(), before) << c.what;
    EXPECT_EQ(fs::is_symlink(dir / "out.qel"), !c.hard) << c.what;
    if (c.log_exists) {
      EXPECT_EQ(read_file(dir / "out.qel"), "old log\n") << c.what;
    }
  }
}

// A target or a log that leads to a folder's lock file (which a run of
// mesquel that puts a pair in place holds, or a kill left): the run names
// the file and the lock file, writes nothing and ends with status 1; the
// lock file stays as it was. So too through a chain of links, a link in a
// folder of the path, or a link to where the lock file would be.
TEST_F(Torvane, FilesThatLeadToALockFileAreRefused) {
  fixture("gate");
  fs::create_directory(dir / "sub");
  const String canonical = fs::canonical(dir).string();
  const struct {
    const char* what;
    const char* file;  // the link
    const char* to;    // its text
    const char* lock;  // the folder of the lock file, from dir
    bool lock_exists;
  } cases[] = {
      {"the target a link to the lock file", "out.qel", ".pairs.lock", "", true},
      {"the log a link to the lock file", "gate.qel.log", ".pairs.lock", "", true},
      {"the target a link to where the lock file would be", "out.qel", ".pairs.lock", "", false},
      {"the target a link to a link to the lock file", "out.qel", "chain", "", true},
      {"the target a link through a linked folder", "out.qel", "linked/.pairs.lock", "/sub", true},
  };
  for (const auto& c : cases) {
    for (const char* name :
         {"out.qel", "gate.qel.log", "chain", "linked", ".pairs.lock", "sub/.pairs.lock"})
      fs::remove(dir / name);
    fs::create_symlink(".pairs.lock", dir / "chain");
    fs::create_symlink("sub", dir / "linked");
    const fs::path lock = fs::path(canonical + c.lock) / ".pairs.lock";
    if (c.lock_exists) {
      std::ofstream{lock};
      fs::permissions(lock, fs::perms(0444));
    }
    fs::create_symlink(c.to, dir / c.file);
    const String before = files();
    const Result r = run({"gate", "-t", "out"});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, String("ERROR: cannot write the file ") + c.file + ": it leads to " +
                         canonical + c.lock + "/.pairs.lock, a folder's lock file\n")
        << c.what;
    EXPECT_EQ(files(), before) << c.what;
    EXPECT_TRUE(fs::is_symlink(dir / c.file)) << c.what;
    EXPECT_EQ(fs::exists(lock), c.lock_exists) << c.what;
    if (c.lock_exists) {
      EXPECT_EQ(fs::file_size(lock), 0u) << c.what;
    }
  }
}

// A limit on the size of a file is a write that fails: the file is named
// with the reason, status 1, nothing left behind (the log, of some 3,000
// bytes, is the first file past the limit).
TEST_F(Torvane, FileSizeLimitIsAFailedWrite) {
  fixture("gate");
  const Result r = run_limited({"gate", "-t", "out"}, 1000, RLIMIT_FSIZE);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("ERROR: cannot write the file gate.qel.log: " + String(strerror(EFBIG))),
            String::npos)
      << r.err;
  EXPECT_EQ(files(), "gate.qel");
}

// The log is part of the run: one that cannot be written (a folder of its
// name) fails the run, named with the reason, and nothing is written.
TEST_F(Torvane, UnwritableLogIsAFailure) {
  fixture("gate");
  fs::create_directory(dir / "gate.qel.log");
  const Result r = run({"gate", "-t", "out"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "reading gate.qel\n");
  EXPECT_EQ(r.err, "ERROR: cannot write the file gate.qel.log: " + String(strerror(EISDIR)) + "\n");
  EXPECT_EQ(files(), "gate.qel gate.qel.log");
}

// The list of constraints goes to the standard output: a run that cannot
// write it fails, and says so on the error stream.
TEST_F(Torvane, UnwritableOutputIsAFailure) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  fixture("gate");
  const Result r = run({"gate", "-t", "out"}, streams::full_output);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(
      r.err.find("torvane: cannot write the standard output: " + String(strerror(ENOSPC)) + "\n"),
      String::npos)
      << r.err;
}

// Standard streams that are closed when the run starts: no file that the
// run opens takes their place, and the log and the target are those of a
// run with its streams open (the message of a syntax error, written while
// the log is open, goes to the error stream or nowhere).
TEST_F(Torvane, ClosedStandardStreamsTakeNoFile) {
  const struct {
    const char* name;
    int status;
  } inputs[] = {{"gate", 0}, {"stray_after_state", 1}};
  for (const auto& input : inputs) {
    fixture(input.name);
    const String log_name = String(input.name) + ".qel.log";
    ASSERT_EQ(run({input.name, "-t", "out"}).status, input.status) << input.name;
    const String log = read_file(dir / log_name);
    const String target = read_file(dir / "out.qel");
    for (const streams closed :
         {streams::input_output_closed, streams::input_error_closed, streams::all_closed}) {
      fs::remove(dir / log_name);
      fs::remove(dir / "out.qel");
      const Result r = run({input.name, "-t", "out"}, closed);
      EXPECT_EQ(r.status, input.status) << input.name << r.err;
      EXPECT_EQ(read_file(dir / log_name), log) << input.name;
      EXPECT_EQ(read_file(dir / "out.qel"), target) << input.name;
    }
    fs::remove(dir / log_name);
    fs::remove(dir / "out.qel");
    fs::remove(dir / (String(input.name) + ".qel"));
  }
}

// Names that the reader reads back as words: each target is read again by
// torvane itself, with its module name (the guards over the new bool inputs
// then stop that second run, as any guard naming a bool input does).
TEST_F(Torvane, TargetsReadBack) {
  fixture("gate");
  for (const String target : {"Out_2", "x9", "Name", "Transition", "basic_model"}) {
    Result r = run({"gate", "-t", target});
    ASSERT_EQ(r.status, 0) << target << r.err;
    r = run({target, "-t", "again"});
    EXPECT_EQ(r.err.find("ERROR about loading file"), String::npos) << target << r.err;
    const String log = read_file(dir / (target + ".qel.log"));
    EXPECT_EQ(log.substr(0, 9 + target.size()), "9 --> " + target + "\n3,") << target;
    EXPECT_NE(log.find("\n1 --> synccharts cree\n"), String::npos) << target;
  }
}

}  // namespace

// An automaton of one state over the int inputs x0 .. x<inputs - 1>, whose
// transitions have these guards, one a line from line 29 on.
static String guard_automaton(int inputs, const std::vector<String>& guards) {
  String text = "Name: guards : basic_model:;\nType:\n;\nInput:\n";
  for (int i = 0; i < inputs; ++i)
    text += "x" + std::to_string(i) + ": int" + (i + 1 < inputs ? ",\n" : "\n");
  text += ";\nSensor:\n;\nOutput:\n;\nLocal:\n;\nVariable:\n;\nRun:\n;\nFunction:\n;\n"
          "Constant:\n;\nPre:\n;\nAction:\n;\nStar:\nNS: \"S\" 10 10 : -1 :\n;\nTransition:\n";
  for (size_t t = 0; t < guards.size(); ++t)
    text += String(t ? ",\n" : "") + "From: 0 To: 0 By: : 5 5 0 \"" + guards[t] + "\" / ";
  return text + "\n;\n";
}

// The guard written for the first transition of the target out.qel.
static String written_guard(const fs::path& target) {
  const String text = read_file(target);
  const size_t start = text.find("By: : 5 5 0 \"");
  if (start == String::npos) return "<none>";
  const size_t from = start + 13;
  return text.substr(from, text.find('"', from) - from);
}

// The guard "( x0 < 0 and ( x1 < 1 or ( x2 < 2 and ... ) ) )" nested that
// many levels over the inputs x0 .. x9.
static String nested_guard(int levels) {
  String guard;
  for (int i = levels - 1; i >= 0; --i) {
    const String comparison = "x" + std::to_string(i % 10) + " < " + std::to_string(i);
    guard = guard.empty() ? comparison
                          : "( " + comparison + (i % 2 ? " or " : " and ") + guard + " )";
  }
  return guard;
}

// Guards whose cover is small although the process that gives it makes
// many cubes: each is written as it always was. Nested 120 levels deep, the
// guard has 327,000 disjoint cubes for 60 written ones (60 levels under the
// address sanitizer, whose checks make that many cubes take a minute).
TEST_F(Torvane, SmallCoverOfADeeplyNestedGuard) {
#if defined(__SANITIZE_ADDRESS__)
  const int levels = 60;
  const String expected_file = "nested_guard_cover_60.txt";
#else
  const int levels = 120;
  const String expected_file = "nested_guard_cover.txt";
#endif
  String cover = read_file(fs::path(TEST_DATA_DIR) / "abstraction" / expected_file);
  while (!cover.empty() && cover.back() == '\n') cover.pop_back();
  std::ofstream(dir / "guards.qel") << guard_automaton(10, {nested_guard(levels)});
  const Result r = run({"guards", "-t", "out"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(written_guard(dir / "out.qel"), cover);
}

// A flat or of 10,000 comparisons of one input, whose disjoint cubes hold
// 50 million literals, each comparison written alone (3,000 of them under
// the address sanitizer, where that many literals take a minute); and a
// conjunction of 10,000, whose diagram is a chain deeper than the call
// stack, written as its one cube in table order. Both as they always were.
TEST_F(Torvane, SmallCoversOfFlatGuards) {
#if defined(__SANITIZE_ADDRESS__)
  const int disjunction = 3000;
#else
  const int disjunction = 10000;
#endif
  const int conjunction = 10000;
  String flat_or, or_cover, flat_and, and_cover;
  for (int i = 0; i < disjunction; ++i) {
    flat_or += String(i ? " or " : "") + "x0 < " + std::to_string(i);
    or_cover += String(i ? " or " : "") + "constrainT_" + std::to_string(i);
  }
  // each comparison sorts first: constrainT_0 is x0 < 9999, the last one
  for (int i = 0; i < conjunction; ++i) {
    flat_and += String(i ? " and " : "") + "x0 < " + std::to_string(conjunction - 1 - i);
    and_cover += String(i ? " and " : "") + "constrainT_" + std::to_string(conjunction - 1 - i);
  }
  const struct {
    String guard;
    String cover;
  } cases[] = {{flat_or, or_cover}, {flat_and, and_cover}};
  for (const auto& c : cases) {
    std::ofstream(dir / "guards.qel") << guard_automaton(1, {c.guard});
    const Result r = run({"guards", "-t", "out"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(written_guard(dir / "out.qel"), c.cover);
    fs::remove(dir / "out.qel");
  }
}

// A guard whose cover has more cubes than any run can write (the xor of 200
// comparisons has 2^199 disjoint cubes) is refused at once, naming its
// transition; nothing is written.
TEST_F(Torvane, CoverTooLargeIsRefused) {
  String xor_guard;
  for (int i = 0; i < 200; ++i) xor_guard += String(i ? " xor " : "") + "x0 < " + std::to_string(i);
  std::ofstream(dir / "guards.qel") << guard_automaton(1, {"x0 < 3", xor_guard});
  const Result r = run({"guards", "-t", "out"});
  expect_guard_refused(r, 30);
}

// Guards over one input, or over pairs of inputs, whose disjoint covers
// hold tens of thousands to billions of cubes: sums of products over
// distinct inputs, intervals of one input, and/or nested to the left, chains
// of ==, and comparisons nested with and, or and xor. Each is refused with
// its transition named, nothing written (where listing the disjoint cubes
// alone passes the cover's step bound, before any is listed; the 40
// comparisons with k by 17 once comparing the distinct widened cubes met so
// far with each other is sure to pass it, well before its 20,478 are all
// met, which makes it quick under the address sanitizer too); the chain of
// 50 == passes a node bound of 262,144 while its diagram is built (the
// constraints -x < -k all come before the constraints x < k, and the diagram
// keeps apart every set of values k that x may still take). The chain of
// 14 == (114,688 disjoint cubes, nearly all in a cube of the cover met just
// before) is written, its 14 products as the process always gave them; so
// are the smaller ones (their texts are checked by z3_guard_equivalence.py).
TEST_F(Torvane, GuardsWhoseDisjointCoversAreHuge) {
  auto sums = [](int products) {
    String guard;
    for (int i = 0; i < products; ++i)
      guard += String(i ? " or " : "") + "x" + std::to_string(2 * i) + " < 1 and x" +
               std::to_string(2 * i + 1) + " < 1";
    return guard;
  };
  auto intervals = [](int n) {
    String guard;
    for (int i = 0; i < n; ++i)
      guard += String(i ? " or " : "") + "x0 >= " + std::to_string(2 * i) + " and x0 < " +
               std::to_string(2 * i + 1);
    return guard;
  };
  auto left_nested = [](int levels, int inputs) {
    String guard = "x0 < 0";
    for (int i = 1; i < levels; ++i)
      guard = "( " + guard + (i % 2 ? " or " : " and ") + "x" + std::to_string(i % inputs) +
              " < " + std::to_string(i) + " )";
    return guard;
  };
  auto equalities = [](int n) {
    String guard;
    for (int i = 0; i < n; ++i) guard += String(i ? " or " : "") + "x0 == " + std::to_string(i);
    return guard;
  };
  auto mixed = [](int n, int step) {
    static const char* const connectives[] = {" and ", " or ", " xor "};
    String guard = "x0 < 0";
    for (int i = 1; i < n; ++i)
      guard = "( x0 < " + std::to_string(i * step % n) + connectives[i % 3] + guard + " )";
    return guard;
  };
  enum outcome { written, refused, past_node_bound };
  struct Case {
    const char* what;
    int inputs;
    String guard;
    outcome expected;
    const char* node_bound;  // or none
    String cover = "";       // the guard written, when known
  };
  String chain_cover;  // x == 13 first: -x < -13 and x < 13 come last
  for (int k = 13; k >= 0; --k)
    chain_cover += String(k < 13 ? " or " : "") + "not constrainT_" + std::to_string(2 * k + 1) +
                   " and not constrainT_" + std::to_string(2 * k);
  const Case cases[] = {
      {"25 products", 50, sums(25), refused, nullptr},
      {"25 intervals", 1, intervals(25), refused, nullptr},
      {"left-nested 50 levels", 1, left_nested(50, 1), refused, nullptr},
      {"40 comparisons nested, k rising", 1, mixed(40, 1), refused, nullptr},
      {"40 comparisons nested, k by 17", 1, mixed(40, 17), refused, nullptr},
      {"14 ==", 1, equalities(14), written, nullptr, chain_cover},
      {"50 ==", 1, equalities(50), past_node_bound, "262144"},
      {"left-nested 50 levels, 10 inputs", 10, left_nested(50, 10), written, nullptr},
      {"6 products", 12, sums(6), written, nullptr},
      {"6 intervals", 1, intervals(6), written, nullptr},
      {"left-nested 12 levels", 1, left_nested(12, 1), written, nullptr},
      {"6 ==", 1, equalities(6), written, nullptr},
      {"12 comparisons nested, k by 5", 1, mixed(12, 5), written, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dir / "guards.qel") << guard_automaton(c.inputs, {c.guard});
    if (c.node_bound) setenv("TORVANE_MESQUEL_NODE_BOUND", c.node_bound, 1);
    const Result r = run({"guards", "-t", "out"});
    unsetenv("TORVANE_MESQUEL_NODE_BOUND");
    const String transition =
        "the guard of the transition from \"S\" to \"S\" (line " + std::to_string(28 + c.inputs) + ")";
    if (c.expected == written) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      if (c.cover.empty())
        EXPECT_NE(written_guard(dir / "out.qel").find("constrainT_"), String::npos);
      else
        EXPECT_EQ(written_guard(dir / "out.qel"), c.cover);
    } else if (c.expected == refused) {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "torvane: " + transition + " has a sum of products too large to write\n");
      EXPECT_FALSE(fs::exists(dir / "out.qel"));
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, transition + " needs more than " + c.node_bound +
                           " BDD nodes, more than one function may keep: run stopped!\n");
      EXPECT_FALSE(fs::exists(dir / "out.qel"));
    }
    fs::remove(dir / "out.qel");
  }
}

// A guard of 100 comparisons of one input joined by or, with xor in place
// of every tenth or: its diagram is small, but each of its disjoint cubes
// takes a walk over much of it while it is widened. Every step of those
// walks counts against the cover's bound, and the steps pass it: the guard
// is refused with its transition named, nothing written. (The count of
// steps decides, not the time they take, so it is the same on any machine.)
TEST_F(Torvane, CoverOfAXorOfDisjunctionsEnds) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a billion steps of the cover take minutes under the address sanitizer";
#else
  String guard;
  for (int i = 0; i < 100; ++i)
    guard += String(i == 0 ? "" : i % 10 ? " or " : " xor ") + "x0 < " +
             std::to_string(i * 37 % 100);
  std::ofstream(dir / "guards.qel") << guard_automaton(1, {guard});
  const Result r = run({"guards", "-t", "out"});
  expect_guard_refused(r, 29);
#endif
}

// The standard error text without the line in which the address sanitizer
// says, once a run, that it follows stack switches only in part: the deep
// walks go on on stacks of their own.
static String Without_sanitizer_notes(const String& err) {
  const std::string note = "ASan doesn't fully support makecontext/swapcontext";
  String rest;
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);)
    if (line.find(note) == std::string::npos) rest += line + "\n";
  return rest;
}

// Guards whose comparisons each add a level below all the others: the
// conjunction and the disjunction that read them go down one level per
// comparison before they come back. Run with a main stack of 256 KB, which
// holds some 1,500 such levels, the runs go through as with any stack.
TEST_F(Torvane, GuardsDeeperThanTheStack) {
  struct Case {
    const char* connective;
    int comparisons;
  };
  for (const Case c : {Case{"and", 3000}, Case{"or", 1500}}) {
    SCOPED_TRACE(c.connective);
    String inputs, guard;
    for (int k = 0; k < 50; ++k) inputs += String(k ? ",\n" : "") + "x" + std::to_string(k) + ": int";
    for (int k = 0; k < c.comparisons; ++k)
      guard += String(k ? " " + String(c.connective) + " " : "") + "x" + std::to_string(k % 50) +
               " < " + std::to_string(k);
    std::ofstream(dir / "deep.qel")
        << "Name: deep : basic_model:;\nType:\n;\nInput:\n" << inputs
        << "\n;\nSensor:\n;\nOutput:\n;\nLocal:\n;\nVariable:\n;\nRun:\n;\n"
           "Function:\n;\nConstant:\n;\nPre:\n;\nAction:\n;\nStar:\n"
           "NS: \"S\" 10 10 : -1 :\n;\nTransition:\nFrom: 0 To: 0 By: : 5 5 0 \""
        << guard << "\" / \n;\n";
    const Result r = run_limited({"deep", "-t", "out"}, rlim_t(256) << 10, RLIMIT_STACK);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Without_sanitizer_notes(r.err), "");
    const String written = read_file(dir / "out.qel");
    EXPECT_NE(written.find("From: 0 To: 0 By: : 5 5 0 \"constrainT_0 " + String(c.connective)),
              String::npos)
        << written.substr(0, 2000);
    fs::remove(dir / "out.qel");
  }
}

// Memory that runs out while the automaton is read (100,000 transitions in
// an address space of 30 MB) ends the run with its message, and the new
// file of the log goes with it.
TEST_F(Torvane, OutOfMemoryLeavesNoNewFile) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "no address space limit under the address sanitizer";
#else
  std::vector<String> guards;
  for (int t = 0; t < 100000; ++t)
    guards.push_back("x" + std::to_string(t % 10) + " < " + std::to_string(t % 50) + " and x" +
                     std::to_string((t / 10) % 10) + " < " + std::to_string(t % 7));
  std::ofstream(dir / "big.qel") << guard_automaton(10, guards);
  const Result r = run_limited({"big", "-t", "out"}, rlim_t(30) << 20);
  EXPECT_EQ(r.status, 1);
  const String message = "torvane: out of memory, run stopped!\n";
  ASSERT_GE(r.err.size(), message.size()) << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - message.size()), message) << r.err;
  EXPECT_EQ(files(), "big.qel");
#endif
}
