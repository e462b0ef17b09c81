// zuv.cpp: the two options whose targets do not exist yet only remind it.
#include <iostream>

#include "target_writers.h"

void ZUV_put(b_automaton&, std::ostream&, int, const String&) {
  std::cerr << "to do !" << std::endl;
}

void export_awaited_inputs(b_automaton&) { std::cerr << "A REVOIR ..." << std::endl; }
