// mesquel.cpp: command line and flow of the target generation tool.
#include "mesquel.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>

#include "Bddexpression.h"
#include "b_automaton.h"
#include "file_sink.h"
#include "formspp.h"
#include "heap_pages.h"
#include "out_of_memory.h"
#include "lex.blif.h"
#include "parse_blif.h"
#include "process_outputs.h"
#include "target_writers.h"
#include "writer_support.h"

const char* const mesquel_version = "1.0.1";

// The work one sum-of-products cover may take in the text targets, by
// level, in steps of the cover algorithms plus nodes made (see
// bddpp_manager::Set_cover_level_bounds; what they take in time is in the
// README's limits). A cover of level 2 or 1 past its bound steps down to
// the level below; only a disjoint cover past its bound refuses the target.
// - Level 2 (2^25): the expansion tree, kept once per distinct function,
//   and its implicants as bit sets; every random cover of 12 inputs
//   measured (10 to 1,000 rows) needs at most 2^25, and one of 40 rows
//   some 2^18.
// - Level 1 (2^25): the disjoint cubes read from the diagram, then a walk
//   of the function per literal tried and one per cube in the redundancy
//   pass; 1,000 random rows over 24 inputs (94,000 to 99,000 disjoint
//   cubes) need some 2^23, 500 rows over 49 inputs (70,000 cubes) 2^23.3,
//   the parity of 17 inputs (65,536 cubes) 2^21.8. A literal's walk
//   starts where the literals above it lead while that is one part of the
//   function, not from the top again: the or of 1,500 one-literal rows
//   (1,125,750 literals) is one short walk per literal.
// - Level 0 (2^22): what is printed, a unit a cube and a literal, the
//   cubes read from the diagram with no node made: some 4 million literals,
//   30 to 40 MB of text, 100,000 cubes of 40 literals; a cube of 20,000
//   literals is some 20,000 units. The size of the disjoint cover is read
//   from the diagram first (bddpp Disjoint_cube_walk): a cover that passes
//   the bound is refused before its first cube.
const int64_t mesquel_cover_bound[3] = {int64_t(1) << 22, int64_t(1) << 25, int64_t(1) << 25};
// The nodes one cover may keep alive besides the automaton's (2^20 nodes):
// the consensus functions of the expansion tree of level 2, the running
// ORs of levels 1 and 2; a level stepped down to counts them from where the
// level asked began, as when it is asked.
const int64_t mesquel_cover_nodes = int64_t(1) << 20;

namespace {

String usage_text() {
  return "missing input filename in parameter !\n\nsyntax :\n\n   mesquel <filename> [-awaited] "
         "[-zuv] [-lustre] [-esterel] [-qv] [-c] [-cs] [-systemc] [-vhdl] [-doc] [-latex]\n\n\n"
         "   or mesquel -v\n\n   or mesquel -h";
}

String help_text() {
  return String("        mesquel: target generation from blif\n") +
         "        author the mesquel developers, version " + mesquel_version +
         "\n\n   syntax:\n\n         mesquel <filename> [-awaited] [-zuv] [-lustre] [-esterel] "
         "[-c] [-cs] [-vhdl] [-systemc] [-doc] [-latex]\n\n\n         or mesquel -v\n\n"
         "         or mesquel -h\n\n   options:\n\n      -h : this help\n\n      -v : version\n\n"
         "      -Ox : optimisation level of the genereted code (x=0: no, x=2: better)\n\n"
         "      -awaited : export the awaited inputs\n\n"
         "      -zuv : generate a ba file of boolean equations for the ZUV analyser\n\n"
         "      -lustre : generate a LUSTRE node with an equivalent behavior\n\n"
         "      -esterel : genere an ESTEREL module with an equivalent behavior\n\n"
         "      -qv : generate a PALLIDO module with an equivalent behavior\n\n"
         "      -c : generate a c function with include\n\n"
         "      -cs : generate a CSharp file\n\n"
         "      -vhdl : generate a vhdl file\n\n"
         "      -systemc : generate a SystemC file with include\n\n"
         "      -doc : generate an human readable file\n\n"
         "      -latex : generate a doc file in latex format";
}

// The laps of one run, appended to `times` (nothing when it is null).
class phase_clock {
public:
  explicit phase_clock(mesquel_phase_times* times)
      : times_(times), last_(std::chrono::steady_clock::now()) {}
  void lap(const char* name) {
    if (!times_) return;
    const auto now = std::chrono::steady_clock::now();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    times_->phases.push_back(
        {name, std::chrono::duration<double>(now - last_).count(), usage.ru_maxrss});
    last_ = now;
  }

private:
  mesquel_phase_times* times_;
  std::chrono::steady_clock::time_point last_;
};

// One target: its files and the call that writes them into streams.
struct target_job {
  const char* name;
  bool selected;
  std::vector<String> files;
  std::function<void(std::vector<std::unique_ptr<file_sink>>&)> write;
};

// Says that the file `name` leads to `lock`, a folder's lock file, which no
// run writes.
void leads_to_lock_message(const String& name, const String& lock) {
  std::cerr << "cannot write file " << name << ": it leads to " << lock << ", a folder's lock file"
            << std::endl;
}

// The files of one target, each written to a new file beside it; the new
// files replace the old ones together once the whole target is written
// (see file_sink.h): a pair of files (.c and .h) is new or old as a whole.
// A file that cannot be opened or written is named on the standard error
// stream with the reason and the target's new files are removed, so that
// no half-written target stays: its old files stay as they were. An old
// file that cannot be kept aside while a pair is replaced leaves the old
// pair (and says so); one that cannot be removed once the new pair is in
// place is named, and the run fails.
class target_files {
public:
  explicit target_files(const std::vector<String>& names) : names_(names) {}
  ~target_files() { remove_opened(); }

  // Opens every file; false (after the message) when one cannot be opened.
  bool open() {
    for (const String& name : names_) {
      auto out = std::make_unique<file_sink>();
      if (!out->open(name)) {
        if (out->commit_fault() == file_sink_buffer::fault::lock_file_target) {
          leads_to_lock_message(name, out->lock_file());
          remove_opened();
          return false;
        }
        return failed(name, out->error());
      }
      streams_.push_back(std::move(out));
    }
    return true;
  }
  std::vector<std::unique_ptr<file_sink>>& streams() { return streams_; }
  // Closes every file, then puts them in place together; false (after the
  // message) when one was not written whole or could not be put in place.
  bool close() {
    for (std::size_t i = 0; i < streams_.size(); ++i)
      if (!streams_[i]->finish()) return failed(names_[i], streams_[i]->error());
    std::vector<file_sink*> sinks;
    for (const auto& stream : streams_) sinks.push_back(stream.get());
    std::size_t at = 0;
    if (!commit_together(sinks, &at)) {
      const file_sink& sink = *streams_[at];
      if (sink.commit_fault() == file_sink_buffer::fault::old_not_removed) {
        std::cerr << "file " << names_[at] << " written, but its old text stays in "
                  << sink.leftover_path() << error_reason(sink.error()) << std::endl;
        remove_opened();
        return false;
      }
      if (sink.commit_fault() == file_sink_buffer::fault::old_not_kept) {
        std::cerr << "cannot write file " << names_[at]
                  << ": its old text cannot be kept aside until every file of the target is in "
                     "place"
                  << error_reason(sink.error()) << "; the old files stay" << std::endl;
        remove_opened();
        return false;
      }
      if (sink.commit_fault() == file_sink_buffer::fault::folder_busy) {
        std::cerr << "cannot write file " << names_[at] << ": another run held the lock of folder "
                  << sink.locked_folder() << " for " << folder_lock_wait_seconds
                  << " s; the old files stay" << std::endl;
        remove_opened();
        return false;
      }
      if (sink.commit_fault() == file_sink_buffer::fault::not_a_lock_file) {
        // the entry is named, with what it is: the user removes or renames it
        std::cerr << "cannot write file " << names_[at] << ": the lock of folder "
                  << sink.locked_folder() << " cannot be taken: " << sink.lock_file();
        if (sink.found_at_lock() == file_sink_buffer::lock_entry::unopenable)
          std::cerr << " cannot be opened" << error_reason(sink.error());
        else
          std::cerr << " is " << lock_entry_text(sink.found_at_lock()) << ", not a lock file";
        std::cerr << "; the old files stay" << std::endl;
        remove_opened();
        return false;
      }
      if (sink.commit_fault() == file_sink_buffer::fault::folder_not_locked) {
        std::cerr << "cannot write file " << names_[at] << ": the lock of folder "
                  << sink.locked_folder() << " cannot be taken" << error_reason(sink.error())
                  << "; the old files stay" << std::endl;
        remove_opened();
        return false;
      }
      return failed(names_[at], sink.error());
    }
    streams_.clear();
    return true;
  }

private:
  bool failed(const String& name, int error) {
    std::cerr << "cannot write file " << name << error_reason(error) << std::endl;
    remove_opened();
    return false;
  }
  void remove_opened() {
    streams_.clear();  // removes their new files, the old ones stay
  }

  const std::vector<String>& names_;
  std::vector<std::unique_ptr<file_sink>> streams_;
};

// Removes the files of a refused target; a folder of that name is no file
// of ours and stays.
void Remove_old_files(const std::vector<String>& names) {
  for (const String& name : names) {
    std::error_code error;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(name, error)))
      std::filesystem::remove(name, error);
  }
}

// The files that a run writes: the log, then the files of each target
// selected, as the targets' jobs in mesquel_main name them.
std::vector<String> Files_written(const String& B, const mesquel_options& o) {
  const std::pair<bool, std::vector<String>> targets[] = {
      {o.zuv, {B + ".ba"}},        {o.lustre, {B + ".lus"}},
      {o.esterel, {B + ".strl"}},  {o.qv, {B + ".qv"}},
      {o.c, {B + ".c", B + ".h"}}, {o.cs, {B + ".cs"}},
      {o.vhdl, {B + ".vhd"}},      {o.systemc, {B + "_sc.cc", B + "_sc.h"}},
      {o.doc, {B + ".doc"}},       {o.latex, {B + ".tex"}},
  };
  std::vector<String> files = {B + ".log"};
  for (const auto& [selected, names] : targets)
    if (selected) files.insert(files.end(), names.begin(), names.end());
  return files;
}

// The automaton of the last run that wrote its targets. Its forest and BDD
// manager hold millions of small blocks: freeing them one by one takes
// longer than some targets do, and the process ends right after the run,
// which gives the memory back at once. A new run frees the previous one.
b_automaton* last_automaton = nullptr;

}  // namespace

namespace {

void out_of_memory() { mesquel_out_of_memory(); }

// The bytes of the netlist the run reads; 0 when unknown.
std::size_t Input_bytes(int argc, char** argv) {
  if (argc <= 1) return 0;
  std::error_code error;
  const auto bytes = std::filesystem::file_size(std::string(argv[1]) + ".blif", error);
  return error ? 0 : static_cast<std::size_t>(bytes);
}

}  // namespace

int mesquel_process_main(int argc, char** argv, mesquel_phase_times* times) {
  // no output takes a standard stream's descriptor; a signal, a file size
  // limit or the memory running out leaves no new file behind
  prepare_process_outputs();
  phase_clock clock(times);
  // operator new calls the handler instead of throwing; the BDD tables,
  // which map their large blocks themselves, throw std::bad_alloc.
  std::set_new_handler(out_of_memory);
  // The targets are built one after the other, each in texts of several
  // megabytes: blocks that one target frees stay with the process for the
  // next one, instead of going back to the system and being paged in again,
  // and the heap they come from lies on huge pages, in one arena.
  // The huge pages hold the heap that reading and the writers fill, some
  // 35 bytes a byte of netlist (the forest, the names, the reader's tables,
  // the targets' texts): on a virtual machine a page fault may cost as much
  // as zeroing a whole huge page, and the writers' blocks on small pages
  // took hundreds of them. The part of the pad that nothing writes costs
  // address space only.
#if defined(M_ARENA_MAX) && defined(M_MMAP_THRESHOLD)  // the GNU C library's allocator
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
  const std::size_t input_bytes = Input_bytes(argc, argv);
  Prepare_heap_on_huge_pages(
      std::clamp(48 * input_bytes, std::size_t(8) << 20, std::size_t(128) << 20));
  clock.lap("set-up");
  int status = 1;
  try {
    status = mesquel_main(argc, argv, times);
  } catch (const std::bad_alloc&) {
    mesquel_out_of_memory();
  } catch (const std::exception& error) {
    // the files being written went with the stack
    std::cout.flush();
    std::cerr << "mesquel: " << error.what() << ", run stopped!" << std::endl;
  } catch (...) {
    std::cout.flush();
    std::cerr << "mesquel: unexpected error, run stopped!" << std::endl;
  }
  // what the run said on its standard streams is part of its result
  if (!standard_streams_written("mesquel")) status = 1;
  return status;
}

void mesquel_out_of_memory() { end_run_out_of_memory("mesquel: out of memory, run stopped!\n"); }

bool read_mesquel_options(int argc, char** argv, mesquel_options* o, String* unknown) {
  for (int i = 2; i < argc; ++i) {
    const String a = argv[i];
    if (a == "-awaited") o->awaited = true;
    else if (a == "-zuv") o->zuv = true;
    else if (a == "-lustre") o->lustre = true;
    else if (a == "-esterel") o->esterel = true;
    else if (a == "-qv") o->qv = true;
    else if (a == "-c") o->c = true;
    else if (a == "-cs") o->cs = true;
    else if (a == "-vhdl") o->vhdl = true;
    else if (a == "-systemc") o->systemc = true;
    else if (a == "-doc") o->doc = true;
    else if (a == "-latex") o->latex = true;
    else if (a == "-O0") o->level = 0;
    else if (a == "-O1") o->level = 1;
    else if (a == "-O2") o->level = 2;
    else {
      *unknown = a;
      return false;
    }
  }
  return true;
}

bdd filtre_sorties(bddpp_manager* m, bdd f, std::list<String>& names) {
  std::vector<int> values(static_cast<std::size_t>(m->Nb_vars()) + 1, 2);
  m->Bdd_to_literals(f, values.data());
  bdd result = m->Bdd_one();
  bool any = false;
  for (int32_t i = 0; i < m->Nb_vars(); ++i) {
    if (values[i] != 1) continue;
    const String name = m->Name_var_by_index(i);
    bool listed = false;
    for (const String& n : names) listed = listed || n == name;
    if (!listed) continue;
    const bdd var = m->Bdd_var_by_index(i);
    result = m->Bdd_and(result, var);
    any = true;
  }
  return any ? result : m->Bdd_zero();
}

int mesquel_main(int argc, char** argv, mesquel_phase_times* times) {
  phase_clock clock(times);
  if (argc <= 1) {
    fl_show_Smessages(usage_text());
    return 1;
  }
  const String first = argv[1];
  if (first == "-h") {
    fl_show_Smessages(help_text());
    return 0;
  }
  if (first == "-v") {
    fl_show_Smessages(String("mesquel : version  ") + mesquel_version);
    return 0;
  }
  const String B = first;
  mesquel_options options;
  String unknown;
  if (!read_mesquel_options(argc, argv, &options, &unknown)) {
    fl_show_Smessages("`" + unknown + "' unknown option: try mesquel -h to known the list ...");
    return 1;
  }

  const String blif_file = B + ".blif";
  const String log_file = B + ".log";
  {
    // two files of the run that are one file (a link from one to the
    // other) would leave one text in place of both: nothing is written
    const std::vector<String> written = Files_written(B, options);
    std::size_t first = 0, second = 0;
    if (names_of_one_file(written, &first, &second)) {
      std::cerr << "cannot write files " << written[first] << " and " << written[second]
                << ": they are one file" << std::endl;
      return 1;
    }
    // nor is a folder's lock file written, through a link or by its name
    for (const String& name : written) {
      String lock;
      if (leads_to_folder_lock(name, &lock)) {
        leads_to_lock_message(name, lock);
        return 1;
      }
    }
  }
  std::fstream blif(blif_file, std::ios::in);
  // the stream's C library file could not be had: no missing file
  if (!blif.is_open() && errno == ENOMEM) Run_out_of_memory();
  file_sink log;
  const bool log_opened = log.open(log_file);
  // a folder opens as a file that nothing can be read from
  std::error_code ignored;
  if (!blif || std::filesystem::is_directory(blif_file, ignored)) {
    // the log of a run that read nothing is empty
    if (log_opened) log.close();
    fl_show_Smessages("file " + blif_file + " not found");
    return 1;
  }
  if (!log_opened) {
    std::cerr << "cannot write file " << log_file << error_reason(log.error()) << std::endl;
    return 1;
  }

  std::unique_ptr<b_automaton> automaton;
  {
    // the scanner and the reader's tables go once the automaton is built:
    // the targets reuse their memory
    blifFlexLexer scanner(&blif, &log);
    class_blif_parser parser;
    parser.scanner = &scanner;
    if (times) parser.cover_seconds = &times->cover_seconds;
    parser.preparse(blif_file.c_str());
    scanner.yyrestart(&blif);
    const int parsed = parser.parse(log, 0);
    // the automaton is the run's before anything else can fail
    if (parsed == 0) {
      automaton.reset(parser.automaton);
      parser.automaton = nullptr;
    }
    // a syntax error or an exhausted parser stack; a netlist the reader
    // refuses (3) has had its own alerts
    if (parsed == 1 || parsed == 2) fl_show_Smessages("parsing error in file " + blif_file);
    // the log is whole once the netlist is read
    const bool log_written = static_cast<bool>(log.flush()) && log.close();
    if (!log_written)
      std::cerr << "cannot write file " << log_file << error_reason(log.error()) << std::endl;
    // a syntax error, an exhausted parser, a refused netlist (reported by
    // the reader) or a log that could not be written writes no target
    if (!automaton || !log_written) return 1;
  }
  clock.lap("read");
  if (options.awaited) export_awaited_inputs(*automaton);

  // A combinational cycle has no emission order: the targets would compute
  // something else than the netlist. The cycle is looked for before the
  // dating, which on a cyclic forest raises the dates around the cycle turn
  // after turn, and walks again everything downstream at each turn.
  Bddexpressionwood* forest = automaton->wood_associee();
  std::list<String> names = forest ? forest->cycle_names() : std::list<String>();
  const std::list<int32_t> looping =
      names.empty() ? automaton->sort() : std::list<int32_t>();
  if (!names.empty() || !looping.empty()) {
    for (int32_t i : looping) names.push_back(automaton->nom_associe(i));
    String text = "combinational cycle in file " + blif_file + " through:";
    for (const String& n : names) text += " " + n;
    fl_log_Salert(text);
    return 1;
  }

  clock.lap("date");

  if (forest && forest->manager)
    forest->manager->Set_cover_level_bounds(mesquel_cover_bound[0], mesquel_cover_bound[1],
                                            mesquel_cover_bound[2], mesquel_cover_nodes);

  // the automaton's tables, read once for every target
  const automaton_view a(*automaton);
  const int level = options.level;
  std::vector<target_job> jobs = {
      {"zuv", options.zuv, {B + ".ba"}, [&](auto& s) { ZUV_put(*automaton, *s[0], level, B); }},
      {"lustre", options.lustre, {B + ".lus"},
       [&](auto& s) { LUSTRE_put(a, *s[0], level, B); }},
      {"esterel", options.esterel, {B + ".strl"},
       [&](auto& s) { ESTEREL_put(a, *s[0], level, B); }},
      {"qv", options.qv, {B + ".qv"}, [&](auto& s) { QV_put(a, *s[0], level, B); }},
      {"c", options.c, {B + ".c", B + ".h"},
       [&](auto& s) { C_put(a, *s[0], *s[1], level, B); }},
      {"cs", options.cs, {B + ".cs"}, [&](auto& s) { CSHARP_put(a, *s[0], level, B); }},
      {"vhdl", options.vhdl, {B + ".vhd"}, [&](auto& s) { VHDL_put(a, *s[0], 1, B); }},
      {"systemc", options.systemc, {B + "_sc.cc", B + "_sc.h"},
       [&](auto& s) { SYSTEMC_put(a, *s[0], *s[1], level, B); }},
      {"doc", options.doc, {B + ".doc"}, [&](auto& s) { DOC_put(a, *s[0], level, B); }},
      {"latex", options.latex, {B + ".tex"},
       [&](auto& s) { LATEX_put(a, *s[0], level, B); }},
  };
  clock.lap("tables");
  // A target that cannot be written stops the run there, its old files kept.
  // A target refused for a cover too large to print has no version for this
  // input: it is named and its old files are removed, so that none stays
  // beside the new targets as if it were current, and the run goes on with
  // the next targets (those that print no cover are written; the forest
  // refuses the others at once, see the body writers in Bddexpression.h).
  int status = 0;
  for (target_job& job : jobs) {
    if (!job.selected) continue;
    // the SystemC implementation includes its header by file name: a name
    // that no include can hold would give a pair that does not compile
    if (&job == &jobs[7] && !systemc_header_includable(B)) {
      std::cerr << "cannot write file " << job.files[0] << ": its header " << job.files[1]
                << " cannot be named in an include" << std::endl;
      return 1;
    }
    bool refused = false;
    {
      target_files files(job.files);
      if (!files.open()) return 1;
      if (forest) forest->cover_given_up_for = bdd();
      job.write(files.streams());
      refused = forest && forest->cover_given_up_for.node();
      if (!refused && !files.close()) return 1;
    }  // the new files of a refused target go with `files`
    if (refused) {
      // the equation is named as the netlist names it, the writer's
      // renaming of the variables undone
      std::cerr << "cannot write file " << job.files[0] << ": the sum of products of equation \""
                << forest->manager->Name_var_by_bdd(forest->cover_given_up_for)
                << "\" is too large to print at "
                << bddpp_manager::Cover_levels_tried(level, -1) << std::endl;
      Remove_old_files(job.files);
      // the covers that stepped down on the way are written by no target
      forest->covers_stepped_down.clear();
      status = 1;
      clock.lap(job.name);
      continue;
    }
    if (forest) {
      // each equation once: the next writers print it at the level written
      for (const auto& down : forest->covers_stepped_down)
        std::cerr << "the sum of products of equation \""
                  << forest->manager->Name_var_by_bdd(down.var) << "\" is too large to print at "
                  << bddpp_manager::Cover_levels_tried(down.asked, down.written)
                  << ": written at level " << down.written << std::endl;
      forest->covers_stepped_down.clear();
    }
    clock.lap(job.name);
  }
  delete last_automaton;
  last_automaton = automaton.release();
  return status;
}
