// target_checks.h: each generated target, compiled by its language's real
// tool (or read by a small evaluator of the subset the writer emits) and run
// on an input trace. Every check returns the output trace it computed, or an
// error text in *error (a compiler message, an undeclared name, a value that
// is neither 0 nor 1).
#ifndef MESQUEL_TARGET_CHECKS_H
#define MESQUEL_TARGET_CHECKS_H

#include <string>

#include "harness.h"

namespace checks {

// B is the base name given to mesquel in the folder dir (the files are
// dir/B.c and so on); ni and no are the numbers of inputs and outputs.
harness::trace run_c(const std::string& dir, const std::string& B, std::size_t ni, std::size_t no,
                     const harness::trace& inputs, std::string* error);
harness::trace run_csharp(const std::string& dir, const std::string& B, std::size_t ni,
                          std::size_t no, const harness::trace& inputs, std::string* error);
// std: "93c" or "08".
harness::trace run_vhdl(const std::string& dir, const std::string& B, const std::string& std,
                        std::size_t ni, std::size_t no, const harness::trace& inputs,
                        std::string* error);
harness::trace run_systemc(const std::string& dir, const std::string& B, std::size_t ni,
                           std::size_t no, const harness::trace& inputs, std::string* error);
harness::trace run_lustre(const std::string& dir, const std::string& B, std::size_t ni,
                          std::size_t no, const harness::trace& inputs, std::string* error);
harness::trace run_esterel(const std::string& dir, const std::string& B, std::size_t ni,
                           std::size_t no, const harness::trace& inputs, std::string* error);
harness::trace run_qv(const std::string& dir, const std::string& B, std::size_t ni, std::size_t no,
                      const harness::trace& inputs, std::string* error);
// pdflatex -halt-on-error on B.tex; empty when it compiles.
std::string compile_latex(const std::string& dir, const std::string& B);

// The identifier that follows `before` in the text, up to one of `ends`.
std::string word_after(const std::string& text, const std::string& before, const std::string& ends);

}  // namespace checks

#endif
