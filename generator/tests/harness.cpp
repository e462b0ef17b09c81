// harness.cpp: programs, folders, the netlist oracle and trace comparison.
#include "harness.h"

#include "tool_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace harness {

// Copies every environment entry except those starting with DISPLAY= into the null-terminated
// array that posix_spawnp and execve expect; the pointers are taken only once text_ is complete,
// since growing it could move the strings.
environment_without_display::environment_without_display() {
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("DISPLAY=", 0) != 0) text_.push_back(*e);
  for (std::string& e : text_) pointers_.push_back(e.data());
  pointers_.push_back(nullptr);
}

// Names are sorted, so listings compare regardless of directory order; .stderr is skipped because
// run_mesquel_limited writes it into the folder it runs in.
std::vector<std::string> files_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().filename() != ".stderr") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs a program found on PATH inside dir, feeding input on stdin, and returns its status and both
// outputs; the streams go through temporary files, so no output can fill a pipe while this process
// waits.
run_result run(const std::vector<std::string>& argv, const std::string& dir,
               const std::string& input) {
  run_result result;
  char out_name[] = "/tmp/mesquel_test_outXXXXXX";
  char err_name[] = "/tmp/mesquel_test_errXXXXXX";
  char in_name[] = "/tmp/mesquel_test_inXXXXXX";
  const int out_fd = mkstemp(out_name);
  const int err_fd = mkstemp(err_name);
  const int in_fd = mkstemp(in_name);
  // If a temporary file cannot be made, nothing runs and the result keeps its default values.
  if (out_fd < 0 || err_fd < 0 || in_fd < 0) return result;
  if (!input.empty() && write(in_fd, input.data(), input.size()) < 0) return result;
  lseek(in_fd, 0, SEEK_SET);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_fd, 0);
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  // the child starts in the working folder through a small shell-free trick:
  // the program runs with the folder as its current directory set here
  const std::string old_dir = std::filesystem::current_path().string();
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  environment_without_display env;

  pid_t pid = -1;
  // The directory change is process-wide, so it is undone right after the spawn, whether or not
  // the spawn succeeded.
  std::filesystem::current_path(dir);
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.get());
  std::filesystem::current_path(old_dir);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal gives status -1 and the signal number in signal; a normal exit
    // gives signal 0.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  close(out_fd);
  close(err_fd);
  close(in_fd);
  result.out = read_file(out_name);
  result.err = read_file(err_name);
  std::filesystem::remove(out_name);
  std::filesystem::remove(err_name);
  std::filesystem::remove(in_name);
  return result;
}

// Runs mesquel in dir under one resource limit, stdout discarded and stderr kept in dir/.stderr;
// the hard limit is bytes, and the soft one is soft if given, else bytes.
run_result run_mesquel_limited(const std::vector<std::string>& args, const std::string& dir,
                               int resource, uint64_t bytes, sigxcpu_start xcpu,
                               std::optional<uint64_t> soft) {
  std::vector<std::string> words = {MESQUEL_PATH};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  environment_without_display env;
  const std::string err_path = dir + "/.stderr";
  run_result result;
  const pid_t pid = fork();
  if (pid == 0) {  // only calls that are safe after a fork
    const struct rlimit limit = {static_cast<rlim_t>(soft ? *soft : bytes),
                                 static_cast<rlim_t>(bytes)};
    // A failed setup step exits with 126; 127 means execve itself failed, as a wrong MESQUEL_PATH
    // would make it, since execve does not search PATH.
    if (!test_support::start_with_sigxcpu(xcpu)) _exit(126);
    const int null = open("/dev/null", O_WRONLY);
    const int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (null < 0 || e < 0 || dup2(null, 1) < 0 || dup2(e, 2) < 0 || chdir(dir.c_str()) != 0 ||
        setrlimit(static_cast<__rlimit_resource_t>(resource), &limit) != 0)
      _exit(126);
    execve(argv[0], argv.data(), env.get());
    _exit(127);
  }
  int wait_status = 0;
  // A signal is reported as 128 plus its number, unlike run; if fork or waitpid fails, status
  // keeps its default.
  if (pid > 0 && waitpid(pid, &wait_status, 0) == pid)
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status)
                                           : 128 + WTERMSIG(wait_status);
  result.err = read_file(err_path);
  return result;
}

bool on_path(const std::string& program) { return test_support::on_path(program); }

// mkdtemp makes a fresh mesquel_<tag>_ folder under the temporary directory; on failure path_
// stays empty.
scratch::scratch(const std::string& tag) {
  std::string pattern = (std::filesystem::temp_directory_path() / ("mesquel_" + tag + "_XXXXXX")).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const char* made = mkdtemp(buffer.data());
  path_ = made ? made : "";
}

// Setting MESQUEL_KEEP_SCRATCH to any value keeps the folder; removal errors go to an error code,
// so destruction does not throw.
scratch::~scratch() {
  std::error_code ignored;
  if (!path_.empty() && !std::getenv("MESQUEL_KEEP_SCRATCH")) std::filesystem::remove_all(path_, ignored);
}

open_copies::open_copies() : maker_(getpid()) {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  // a folder of mode 0755 is of no use below one that others cannot enter
  for (std::filesystem::path p = std::filesystem::absolute(base);; p = p.parent_path()) {
    struct stat st;
    if (stat(p.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH))
      throw std::runtime_error("other users cannot enter " + p.string() +
                               ", where the copies for them would be made");
    if (p == p.root_path()) break;
  }
  std::string pattern = (base / "mesquel_copies_XXXXXX").string();
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("cannot make a folder " + pattern + ": " + strerror(errno));
  folder_ = pattern;
  // mkdtemp makes the folder 0700; 0755 lets other users enter and list it.
  std::filesystem::permissions(folder_, std::filesystem::perms(0755));
}

open_copies::~open_copies() {
  std::error_code ignored;
  // Only the process that made the folder removes it, so a forked child that runs this destructor
  // leaves it in place.
  if (getpid() == maker_) std::filesystem::remove_all(folder_, ignored);
}

// Copies by file name: asking again for the same path returns the earlier copy, while another path
// with the same file name throws, since the two would collide. Copies get mode 0755 so others can
// read and run them.
std::string open_copies::copy(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  const std::string to = folder_ + "/" + name;
  const auto found = copied_.find(name);
  if (found != copied_.end()) {
    if (found->second != path)
      throw std::runtime_error("cannot copy " + path + " beside " + found->second +
                               ", of the same name");
    return to;
  }
  std::error_code error;
  std::filesystem::copy_file(path, to, error);
  if (!error) std::filesystem::permissions(to, std::filesystem::perms(0755), error);
  if (error) throw std::runtime_error("cannot copy " + path + " to " + to + ": " + error.message());
  copied_[name] = path;
  return to;
}

std::string copy_for_other_users(const std::string& path) {
  static open_copies copies;
  return copies.copy(path);
}

// A file that cannot be opened reads as an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

// Reads the model name and the names on .inputs and .outputs lines, following backslash
// continuations and dropping text after #. The names pass through sets, so duplicates merge and
// both lists come back sorted as strings: pi10 before pi2.
netlist_interface read_interface(const std::string& blif_path) {
  netlist_interface io;
  std::ifstream in(blif_path);
  std::string line;
  std::set<std::string> inputs, outputs;
  std::set<std::string>* current = nullptr;
  while (std::getline(in, line)) {
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::stringstream words(line);
    std::string w;
    bool first = true;
    while (words >> w) {
      if (first) {
        first = false;
        if (w == ".model") { words >> io.model; current = nullptr; continue; }
        if (w == ".inputs") { current = &inputs; continue; }
        if (w == ".outputs") { current = &outputs; continue; }
        // Any other keyword ends the list and skips the rest of its line; an ordinary first word
        // is read only while a list continues.
        if (w[0] == '.') { current = nullptr; break; }
        if (!current) break;
      }
      if (w == "\\") continue;
      current->insert(w);
    }
    // a line that does not end with a backslash closes the list
    if (line.find('\\') == std::string::npos) current = nullptr;
  }
  io.inputs.assign(inputs.begin(), inputs.end());
  io.outputs.assign(outputs.begin(), outputs.end());
  return io;
}

// Uses the low bit of each Mersenne Twister draw, so one seed always gives the same trace.
trace random_inputs(std::size_t inputs, std::size_t cycles, uint32_t seed) {
  std::mt19937 random(seed);
  trace t;
  for (std::size_t c = 0; c < cycles; ++c) {
    std::string values;
    for (std::size_t i = 0; i < inputs; ++i) values += (random() & 1) ? '1' : '0';
    t.push_back(values);
  }
  return t;
}

namespace {

// One AIGER graph as the binary format gives it.
struct aig {
  uint32_t max_var = 0, nb_inputs = 0, nb_latches = 0;
  // outputs holds the output literals followed by those of the bad-state properties, whose names
  // are placed after the outputs in output_pos.
  std::vector<uint32_t> latch_next, latch_init, outputs;
  std::vector<std::pair<uint32_t, uint32_t>> ands;  // by gate, its two literals
  std::map<std::string, std::size_t> input_pos, output_pos;
};

// Seven bits per byte, low group first, a set high bit meaning more bytes follow: 0x81 0x01 gives
// 1 + 128 = 129; reading stops at the end of data.
uint32_t read_varint(const std::string& data, std::size_t& pos) {
  uint32_t value = 0;
  int shift = 0;
  while (pos < data.size()) {
    const unsigned char byte = static_cast<unsigned char>(data[pos++]);
    value |= static_cast<uint32_t>(byte & 0x7f) << shift;
    if (!(byte & 0x80)) break;
    shift += 7;
  }
  return value;
}

// Reads the header aig M I L O A with an optional B, one line per latch (next literal, then an
// initial value defaulting to 0), O+B output literals, the gates, then the symbols.
bool parse_aig(const std::string& data, aig& g, std::string* error) {
  std::size_t pos = data.find('\n');
  if (pos == std::string::npos || data.compare(0, 4, "aig ") != 0) {
    *error = "not a binary AIGER file";
    return false;
  }
  std::stringstream header(data.substr(4, pos - 4));
  uint32_t m = 0, i = 0, l = 0, o = 0, a = 0, b = 0;
  header >> m >> i >> l >> o >> a;
  if (!(header >> b)) b = 0;
  g.max_var = m;
  g.nb_inputs = i;
  g.nb_latches = l;
  ++pos;
  auto next_line = [&]() {
    const std::size_t end = data.find('\n', pos);
    std::string text = data.substr(pos, end - pos);
    pos = end + 1;
    return text;
  };
  for (uint32_t k = 0; k < l; ++k) {
    std::stringstream line(next_line());
    uint32_t next = 0, init = 0;
    line >> next;
    if (!(line >> init)) init = 0;
    g.latch_next.push_back(next);
    g.latch_init.push_back(init);
  }
  for (uint32_t k = 0; k < o + b; ++k) g.outputs.push_back(std::stoul(next_line()));
  // Gate k defines literal 2(I+L+k+1) and stores two differences: with I=2, L=0 and differences 2
  // and 2, gate 6 reads literals 4 and 2.
  for (uint32_t k = 0; k < a; ++k) {
    const uint32_t lhs = 2 * (i + l + k + 1);
    const uint32_t rhs0 = lhs - read_varint(data, pos);
    const uint32_t rhs1 = rhs0 - read_varint(data, pos);
    g.ands.emplace_back(rhs0, rhs1);
  }
  // symbol table
  while (pos < data.size() && data[pos] != 'c') {
    const std::string line = next_line();
    if (line.empty()) continue;
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) break;
    const char kind = line[0];
    const std::size_t index = std::stoul(line.substr(1, space - 1));
    const std::string name = line.substr(space + 1);
    if (kind == 'i') g.input_pos[name] = index;
    else if (kind == 'o') g.output_pos[name] = index;
    else if (kind == 'b') g.output_pos[name] = o + index;
  }
  return true;
}

}  // namespace

// Simulates a BLIF netlist: it is rewritten into a form berkeley-abc accepts, turned into an AIGER
// graph, and that graph is run cycle by cycle. On failure error, which must not be null, is set
// and an empty trace returned.
trace oracle(const std::string& blif_path, const netlist_interface& io, const trace& inputs,
             std::string* error) {
  scratch work("oracle");
  // abc refuses a cover that has inputs but no row: it is the constant 0,
  // which abc takes as a cover without inputs
  std::string netlist;
  {
    std::ifstream in(blif_path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    for (std::size_t k = 0; k < lines.size(); ++k) {
      std::stringstream words(lines[k]);
      std::string first;
      words >> first;
      bool rowless = false;
      // Rowless means the next non-blank line starts with a dot or does not exist; a .names line
      // holding a backslash is copied unchanged.
      if (first == ".names" && lines[k].find('\\') == std::string::npos) {
        std::string next;
        for (std::size_t j = k + 1; j < lines.size(); ++j) {
          std::stringstream w(lines[j]);
          if (w >> next) break;
        }
        rowless = next.empty() || next[0] == '.';
      }
      if (rowless) {
        std::string last, w;
        while (words >> w) last = w;
        netlist += ".names " + last + "\n";
      } else if (first == ".names" && lines[k].find('\\') == std::string::npos) {
        // the rows in the form abc reads: the input values together, a
        // blank, the output value (our reader takes blanks anywhere); a
        // constant cover with the row 0 is a cover without rows
        std::vector<std::string> names;
        for (std::string w; words >> w;) names.push_back(w);
        const std::size_t fanin = names.empty() ? 0 : names.size() - 1;
        std::vector<std::string> rows;
        std::size_t j = k + 1;
        for (; j < lines.size(); ++j) {
          std::string row;
          for (char c : lines[j])
            if (c != ' ' && c != '\t') row += c;
          if (row.empty() || row[0] == '.' || row[0] == '#') break;
          // a short row: don't cares in the missing input columns, output 1;
          // the output value "-" is 1
          if (row.size() < fanin + 1) row += std::string(fanin - row.size(), '-') + "1";
          if (row.back() == '-') row.back() = '1';
          rows.push_back(row);
        }
        k = j - 1;
        // abc fails an assertion on a cover that is always true: such a
        // cover becomes a constant (checked on every input value)
        bool constant = fanin == 0;
        bool value = false;
        // Each of the 2^fanin input values must match some row; covers of more than 12 inputs are
        // not checked. The constant is 0 when the first row's output is 0, else 1: rows 0 1 and 1
        // 1 give 1.
        if (fanin > 0 && fanin <= 12 && !rows.empty()) {
          const bool off_set = rows[0].back() == '0';
          bool tautology = true;
          for (uint32_t m = 0; m < (1u << fanin) && tautology; ++m) {
            bool hit = false;
            for (const std::string& r : rows) {
              bool match = true;
              for (std::size_t b = 0; b < fanin && match; ++b)
                match = r[b] == '-' || (r[b] == '1') == (((m >> b) & 1) != 0);
              hit = hit || match;
            }
            tautology = hit;
          }
          if (tautology) {
            constant = true;
            rows = {off_set ? "0" : "1"};
          }
        }
        if (constant) {
          // A constant reads 1 when any of its rows is 1; constant 0 gets no row.
          for (const std::string& r : rows) value = value || r == "1";
          netlist += ".names " + names.back() + "\n" + (value ? "1\n" : "");
          continue;
        }
        netlist += ".names";
        for (const std::string& n : names) netlist += " " + n;
        netlist += "\n";
        for (const std::string& r : rows) netlist += r.substr(0, r.size() - 1) + " " + r.back() + "\n";
      } else {
        netlist += lines[k] + "\n";
      }
    }
  }
  write_file(work.file("netlist.blif"), netlist);
  const std::string aig_file = work.file("netlist.aig");
  // write_aiger -s keeps the symbol table, which the name mapping below needs.
  const run_result abc = run({"berkeley-abc", "-c",
                              "read_blif " + work.file("netlist.blif") + "; strash; write_aiger -s " +
                                  aig_file},
                             work.path());
  aig g;
  if (abc.status != 0 || !file_exists(aig_file) || !parse_aig(read_file(aig_file), g, error)) {
    if (error->empty()) *error = "berkeley-abc failed: " + abc.out + abc.err;
    return {};
  }
  // An input abc dropped stays at -1 and is never set; a lost output is an error.
  std::vector<int> input_of(io.inputs.size(), -1), output_of(io.outputs.size(), -1);
  for (std::size_t k = 0; k < io.inputs.size(); ++k) {
    auto found = g.input_pos.find(io.inputs[k]);
    if (found != g.input_pos.end()) input_of[k] = static_cast<int>(found->second);
  }
  for (std::size_t k = 0; k < io.outputs.size(); ++k) {
    auto found = g.output_pos.find(io.outputs[k]);
    if (found == g.output_pos.end()) {
      *error = "abc lost the output " + io.outputs[k];
      return {};
    }
    output_of[k] = static_cast<int>(found->second);
  }
  std::vector<uint8_t> value(g.max_var + 1, 0);
  // Literal l is variable l>>1, negated when odd; variable 0 stays 0, so literal 1 is true and
  // literal 7 is variable 3 negated.
  auto lit = [&](uint32_t l) -> uint8_t { return value[l >> 1] ^ (l & 1); };
  // Latches are variables I+1 to I+L; an initial value of 1 starts at 1, any other value at 0.
  for (uint32_t k = 0; k < g.nb_latches; ++k) {
    const uint32_t var = g.nb_inputs + k + 1;
    const uint32_t init = g.latch_init[k];
    value[var] = init == 1 ? 1 : 0;
  }
  trace outputs;
  for (const std::string& cycle : inputs) {
    // Input position p is variable p+1.
    for (std::size_t k = 0; k < io.inputs.size(); ++k)
      if (input_of[k] >= 0) value[input_of[k] + 1] = cycle[k] == '1';
    // Evaluating the gates in order is enough, as each gate's operands are smaller literals than
    // the gate itself.
    for (std::size_t k = 0; k < g.ands.size(); ++k) {
      const uint32_t var = g.nb_inputs + g.nb_latches + k + 1;
      value[var] = lit(g.ands[k].first) & lit(g.ands[k].second);
    }
    // Outputs are read before the latches move, so they see this cycle's state and inputs.
    std::string out;
    for (std::size_t k = 0; k < io.outputs.size(); ++k) out += lit(g.outputs[output_of[k]]) ? '1' : '0';
    outputs.push_back(out);
    // All next states are computed before any is stored, so no latch sees another's new value in
    // the same cycle.
    std::vector<uint8_t> next;
    for (uint32_t k = 0; k < g.nb_latches; ++k) next.push_back(lit(g.latch_next[k]));
    for (uint32_t k = 0; k < g.nb_latches; ++k) value[g.nb_inputs + k + 1] = next[k];
  }
  return outputs;
}

// Empty when every expected cycle matches; otherwise the first differing cycle is reported, naming
// its first differing output from io.outputs. Extra cycles in got are ignored.
std::string compare(const trace& expected, const trace& got, const netlist_interface& io) {
  if (got.size() < expected.size())
    return "only " + std::to_string(got.size()) + " cycles of " + std::to_string(expected.size());
  for (std::size_t c = 0; c < expected.size(); ++c) {
    if (got[c] == expected[c]) continue;
    std::string message = "cycle " + std::to_string(c) + ": expected " + expected[c] + ", got " + got[c];
    for (std::size_t k = 0; k < expected[c].size() && k < got[c].size(); ++k)
      if (expected[c][k] != got[c][k]) {
        message += " (first difference: output " + io.outputs[k] + ")";
        break;
      }
    return message;
  }
  return "";
}

}  // namespace harness
