// target_checks.cpp: compile and run the C, C#, VHDL and SystemC targets,
// and compile the LaTeX one.
#include "target_checks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

using harness::run;
using harness::run_result;
using harness::trace;

namespace checks {

namespace {

std::string inputs_text(const trace& inputs) {
  std::string text;
  for (const std::string& cycle : inputs) text += cycle + "\n";
  return text;
}

trace lines_of(const std::string& text, std::size_t width, std::string* error) {
  trace t;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() != width || line.find_first_not_of("01") != std::string::npos) {
      *error = "unexpected output line \"" + line + "\"";
      return {};
    }
    t.push_back(line);
  }
  return t;
}

std::string failure(const std::string& what, const run_result& r) {
  return what + " failed (status " + std::to_string(r.status) + "):\n" + r.out.substr(0, 4000) +
         r.err.substr(0, 4000);
}

// The SystemC header, precompiled once for all the test programs of the
// build (reading it is most of the time of each SystemC build): the header
// to pass to -include, or "" when there is none. The precompiled form is
// made under a name of its own and renamed, so that programs running side
// by side never read half of it; gcc reads the plain header instead when
// the precompiled one was made with other settings.
std::string precompiled_systemc_header() {
#ifdef SYSTEMC_PCH_DIR
  namespace fs = std::filesystem;
  const std::string dir = SYSTEMC_PCH_DIR;
  const std::string header = dir + "/systemc_all.h";
  if (fs::exists(header + ".gch")) return header;
  std::error_code ignored;
  fs::create_directories(dir, ignored);
  const std::string mine = "." + std::to_string(getpid());
  if (!fs::exists(header)) {
    harness::write_file(header + mine, "#include <systemc.h>\n");
    fs::rename(header + mine, header, ignored);
  }
  const run_result made =
      run({"g++", "-O0", "-x", "c++-header", header, "-o", header + ".gch" + mine}, dir);
  if (made.status == 0) fs::rename(header + ".gch" + mine, header + ".gch", ignored);
  fs::remove(header + ".gch" + mine, ignored);
  if (fs::exists(header + ".gch")) return header;
#endif
  return "";
}

// pdflatex's format, made once for all the test programs of the build: the
// path to pass to -fmt, or "" to use the installed one. A pdflatex that
// finds no installed format (or one being remade) makes it itself, and as
// root it writes it where every other pdflatex reads it, so that runs side
// by side read half a format and fail. This one is made by one program at a
// time (the others wait for it) under a name of its own and renamed; its
// name holds the version of pdfTeX, so that an upgrade makes a new one.
std::string latex_format() {
#ifdef LATEX_FORMAT_DIR
  namespace fs = std::filesystem;
  const std::string dir = LATEX_FORMAT_DIR;
  const run_result version = run({"pdftex", "--version"}, ".");
  if (version.status != 0) return "";
  const std::string first_line = version.out.substr(0, version.out.find('\n'));
  const std::string name =
      dir + "/pdflatex-" + std::to_string(std::hash<std::string>()(first_line));
  if (fs::exists(name + ".fmt")) return name;
  std::error_code ignored;
  fs::create_directories(dir, ignored);
  const int lock = open((dir + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock >= 0) flock(lock, LOCK_EX);
  if (!fs::exists(name + ".fmt")) {
    harness::scratch work("latex_format");
    const run_result made =
        run({"env", "TEXMFVAR=" + work.file("texmf-var"), "pdftex", "-ini",
             "-interaction=nonstopmode", "-halt-on-error", "-jobname=pdflatex",
             "-progname=pdflatex", "-translate-file=cp227.tcx", "*pdflatex.ini"},
            work.path());
    const std::string mine = name + ".fmt." + std::to_string(getpid());
    if (made.status == 0) {
      fs::copy_file(work.file("pdflatex.fmt"), mine, ignored);
      fs::rename(mine, name + ".fmt", ignored);
    }
    fs::remove(mine, ignored);
  }
  if (lock >= 0) close(lock);
  if (fs::exists(name + ".fmt")) return name;
#endif
  return "";
}

// Whether a source begins by including the SystemC header: including it
// ahead on the command line then changes nothing.
bool starts_with_systemc(const std::string& text) {
  return text.rfind("#include <systemc.h>\n", 0) == 0;
}

}  // namespace

std::string word_after(const std::string& text, const std::string& before, const std::string& ends) {
  const std::size_t at = text.find(before);
  if (at == std::string::npos) return "";
  const std::size_t start = at + before.size();
  const std::size_t end = text.find_first_of(ends, start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

trace run_c(const std::string& dir, const std::string& B, std::size_t ni, std::size_t no,
            const trace& inputs, std::string* error) {
  const std::string header = harness::read_file(dir + "/" + B + ".h");
  const std::string prefix = word_after(header, "extern void ", "(");
  const std::string step = prefix.substr(0, prefix.size() - std::string("reset_automaton").size());
  std::string args;
  for (std::size_t i = 0; i < ni; ++i) args += (args.empty() ? "" : ", ") + ("in[" + std::to_string(i) + "]");
  for (std::size_t o = 0; o < no; ++o) args += (args.empty() ? "" : ", ") + ("&out[" + std::to_string(o) + "]");
  std::ostringstream driver;
  // the header and the C file under plain names: the driver's include
  // cannot name every file
  harness::write_file(dir + "/driver_c.h", header);
  harness::write_file(dir + "/driver_c_dut.c", harness::read_file(dir + "/" + B + ".c"));
  // every standard header before the generated files, with the GNU
  // extensions on, and the C file in the same unit (as a unity build or a
  // user's own include has it): none of the headers' macros, types,
  // functions or objects may meet a generated name
  driver << "#define _GNU_SOURCE\n";
  for (const char* h : {"assert", "complex", "ctype", "errno", "fenv", "float", "inttypes",
                        "iso646", "limits", "locale", "math", "setjmp", "signal", "stdalign",
                        "stdarg", "stdatomic", "stdbool", "stddef", "stdint", "stdio", "stdlib",
                        "stdnoreturn", "string", "tgmath", "threads", "time", "uchar", "wchar",
                        "wctype"})
    driver << "#include <" << h << ".h>\n";
  driver << "#include \"driver_c.h\"\n"
         << "#include \"driver_c_dut.c\"\n"
         << "static int in[" << ni + 1 << "], out[" << no + 1 << "];\n"
         << "static char line[" << ni + 16 << "];\n"
         << "int main(void) {\n  " << prefix << "(" << args << ");\n"
         << "  while (fgets(line, sizeof line, stdin)) {\n"
         << "    for (int i = 0; i < " << ni << "; ++i) in[i] = line[i] == '1';\n"
         << "    " << step << "automaton(" << args << ");\n"
         << "    for (int o = 0; o < " << no << "; ++o) putchar(out[o] ? '1' : '0');\n"
         << "    putchar('\\n');\n  }\n  return 0;\n}\n";
  harness::write_file(dir + "/driver_c.c", driver.str());
  const run_result cc = run({"gcc", "-std=c99", "-O0", "-o", "driver_c", "driver_c.c"}, dir);
  if (cc.status != 0) {
    *error = failure("gcc", cc);
    return {};
  }
  const run_result r = run({"./driver_c"}, dir, inputs_text(inputs));
  if (r.status != 0) {
    *error = failure("the C driver", r);
    return {};
  }
  return lines_of(r.out, no, error);
}

trace run_csharp(const std::string& dir, const std::string& B, std::size_t, std::size_t no,
                 const trace& inputs, std::string* error) {
  const std::string text = harness::read_file(dir + "/" + B + ".cs");
  const std::string cls = word_after(text, "public class ", "\n ");
  std::ostringstream driver;
  driver << "using System;\nusing System.Reflection;\nusing System.Collections.Generic;\n"
         << "public class MesquelDriver {\n  public static void Main() {\n"
         << "    var machine = new " << cls << "();\n"
         << "    var ins = new List<PropertyInfo>();\n    var outs = new List<PropertyInfo>();\n"
         << "    foreach (var p in typeof(" << cls << ").GetProperties()) {\n"
         << "      if (p.Name.StartsWith(\"P_\")) ins.Add(p);\n"
         << "      else if (p.Name.StartsWith(\"GS_\")) outs.Add(p);\n    }\n"
         << "    string line;\n    while ((line = Console.ReadLine()) != null) {\n"
         << "      for (int i = 0; i < ins.Count; ++i) ins[i].SetValue(machine, line[i] == '1', null);\n"
         << "      machine.Automaton();\n      var text = new System.Text.StringBuilder();\n"
         << "      foreach (var o in outs) text.Append((bool)o.GetValue(machine, null) ? '1' : '0');\n"
         << "      Console.WriteLine(text.ToString());\n    }\n  }\n}\n";
  harness::write_file(dir + "/driver_cs.cs", driver.str());
  // under a plain file name: mono cannot decode every file name
  harness::write_file(dir + "/mesquel_dut.cs", text);
  const run_result cc = run({"mcs", "-nologo", "-out:driver_cs.exe", "driver_cs.cs", "mesquel_dut.cs"}, dir);
  if (cc.status != 0) {
    *error = failure("mcs", cc);
    return {};
  }
  const run_result r = run({"mono", "driver_cs.exe"}, dir, inputs_text(inputs));
  if (r.status != 0) {
    *error = failure("mono", r);
    return {};
  }
  return lines_of(r.out, no, error);
}

trace run_vhdl(const std::string& dir, const std::string& B, const std::string& std,
               std::size_t ni, std::size_t no, const trace& inputs, std::string* error) {
  const std::string text = harness::read_file(dir + "/" + B + ".vhd");
  const std::string entity = word_after(text, "\nentity ", " ");
  std::ostringstream tb;
  tb << "library ieee;\nuse ieee.std_logic_1164.all;\nuse std.textio.all;\n\n"
     << "entity mesquel_tb is\nend mesquel_tb;\n\narchitecture sim of mesquel_tb is\n"
     << "  signal i : std_logic_vector(0 to " << static_cast<long>(ni) - 1 << ");\n"
     << "  signal o : std_logic_vector(0 to " << static_cast<long>(no) - 1 << ");\n"
     << "  signal reset, clk : std_logic := '0';\nbegin\n"
     << "  uut: entity work." << entity << " port map (";
  for (std::size_t k = 0; k < ni; ++k) tb << "i(" << k << "), ";
  tb << "reset, clk";
  for (std::size_t k = 0; k < no; ++k) tb << ", o(" << k << ")";
  tb << ");\n"
     << "  process\n    file stimuli : text open read_mode is \"inputs.txt\";\n"
     << "    variable l, w : line;\n    variable c : character;\n  begin\n"
     << "    reset <= '0';\n    wait for 1 ns;\n    reset <= '1';\n    wait for 1 ns;\n"
     << "    while not endfile(stimuli) loop\n      readline(stimuli, l);\n"
     << "      for k in 0 to " << static_cast<long>(ni) - 1 << " loop\n"
     << "        read(l, c);\n        if c = '1' then i(k) <= '1'; else i(k) <= '0'; end if;\n"
     << "      end loop;\n"
     << "      wait for 1 ns;\n      clk <= '1';\n      wait for 1 ns;\n      clk <= '0';\n"
     << "      wait for 1 ns;\n"
     << "      for k in 0 to " << static_cast<long>(no) - 1 << " loop\n"
     << "        if o(k) = '1' then write(w, character'('1'));\n"
     << "        elsif o(k) = '0' then write(w, character'('0'));\n"
     << "        else report \"output \" & integer'image(k) & \" is \" & std_logic'image(o(k)) "
        "severity failure;\n        end if;\n      end loop;\n"
     << "      writeline(output, w);\n    end loop;\n    wait;\n  end process;\nend sim;\n";
  harness::write_file(dir + "/mesquel_tb.vhd", tb.str());
  std::string input_text;
  for (const std::string& cycle : inputs) input_text += (cycle.empty() ? "-" : cycle) + "\n";
  harness::write_file(dir + "/inputs.txt", input_text);
  const std::string work = "work" + std;
  run({"mkdir", "-p", work}, dir);
  const std::string s = "--std=" + std;
  const std::string wd = "--workdir=" + work;
  // under a plain file name: ghdl's library index cannot hold every file name
  harness::write_file(dir + "/mesquel_dut.vhd", text);
  std::vector<std::string> analyse = {"ghdl", "-a", s, wd, "mesquel_dut.vhd", "mesquel_tb.vhd"};
  run_result r = run(analyse, dir);
  if (r.status != 0) {
    *error = failure("ghdl -a " + s, r);
    return {};
  }
  r = run({"ghdl", "-e", s, wd, "mesquel_tb"}, dir);
  if (r.status != 0) {
    *error = failure("ghdl -e " + s, r);
    return {};
  }
  r = run({"ghdl", "-r", s, wd, "mesquel_tb", "--assert-level=error"}, dir);
  if (r.status != 0) {
    *error = failure("ghdl -r " + s, r);
    return {};
  }
  return lines_of(r.out, no, error);
}

trace run_systemc(const std::string& dir, const std::string& B, std::size_t, std::size_t no,
                  const trace& inputs, std::string* error) {
  const std::string header = harness::read_file(dir + "/" + B + "_sc.h");
  const std::string module = word_after(header, "SC_MODULE(", ")");
  std::ostringstream main;
  main << "#include <systemc.h>\n#include <iostream>\n#include <string>\n#include <vector>\n"
       << "#include \"" << B << "_sc.h\"\n\n"
       << "int sc_main(int, char**) {\n"
       << "  sc_report_handler::set_actions(SC_INFO, SC_DO_NOTHING);\n  " << module << " machine(\"machine\");\n"
       << "  std::vector<sc_in<bool>*> ins;\n  std::vector<sc_out<bool>*> outs;\n"
       << "  for (sc_object* child : machine.get_child_objects()) {\n"
       << "    if (auto* p = dynamic_cast<sc_out<bool>*>(child)) outs.push_back(p);\n"
       << "    else if (auto* p = dynamic_cast<sc_in<bool>*>(child)) ins.push_back(p);\n  }\n"
       << "  const std::size_t ni = ins.size() - 2;\n"
       << "  std::vector<sc_signal<bool>*> in_signals, out_signals;\n"
       << "  sc_signal<bool> reset, clk;\n"
       << "  for (std::size_t k = 0; k < ni; ++k) {\n"
       << "    in_signals.push_back(new sc_signal<bool>);\n    ins[k]->bind(*in_signals[k]);\n  }\n"
       << "  ins[ni]->bind(reset);\n  ins[ni + 1]->bind(clk);\n"
       << "  for (auto* p : outs) {\n    out_signals.push_back(new sc_signal<bool>);\n"
       << "    p->bind(*out_signals.back());\n  }\n"
       << "  if (outs.size() != " << no << ") { std::cerr << \"outputs: \" << outs.size() << std::endl; return 2; }\n"
       << "  reset = true;\n  sc_start(1, SC_NS);\n  reset = false;\n  sc_start(1, SC_NS);\n"
       << "  std::string line;\n  while (std::getline(std::cin, line)) {\n"
       << "    for (std::size_t k = 0; k < ni; ++k) *in_signals[k] = line[k] == '1';\n"
       << "    sc_start(1, SC_NS);\n    clk = true;\n    sc_start(1, SC_NS);\n"
       << "    for (auto* s : out_signals) std::cout << (s->read() ? '1' : '0');\n"
       << "    std::cout << '\\n';\n    clk = false;\n    sc_start(1, SC_NS);\n  }\n"
       << "  return 0;\n}\n";
  harness::write_file(dir + "/driver_sc.cpp", main.str());
  std::vector<std::string> compile = {"g++", "-O0"};
  if (starts_with_systemc(harness::read_file(dir + "/" + B + "_sc.cc"))) {
    const std::string precompiled = precompiled_systemc_header();
    if (!precompiled.empty()) compile.insert(compile.end(), {"-include", precompiled});
  }
  compile.insert(compile.end(), {"-o", "driver_sc", "driver_sc.cpp", B + "_sc.cc", "-lsystemc"});
  const run_result cc = run(compile, dir);
  if (cc.status != 0) {
    *error = failure("g++ (SystemC)", cc);
    return {};
  }
  // no banner on the standard output
  setenv("SYSTEMC_DISABLE_COPYRIGHT_MESSAGE", "1", 1);
  const run_result r = run({"./driver_sc"}, dir, inputs_text(inputs));
  if (r.status != 0) {
    *error = failure("the SystemC driver", r);
    return {};
  }
  return lines_of(r.out, no, error);
}

std::string compile_latex(const std::string& dir, const std::string& B) {
  // the user's files that TeX makes on demand (TEXMFVAR) land in this
  // run's folder, and the format is the build's own
  std::vector<std::string> command = {"env", "TEXMFVAR=" + dir + "/texmf-var", "pdflatex"};
  const std::string format = latex_format();
  if (!format.empty()) command.push_back("-fmt=" + format);
  command.insert(command.end(), {"-halt-on-error", "-interaction=nonstopmode", B + ".tex"});
  const run_result r = run(command, dir);
  if (r.status != 0) return failure("pdflatex", r);
  return "";
}

}  // namespace checks
