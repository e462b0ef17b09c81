// target_writers.h: the writers that frame each target file of mesquel around
// the equation bodies of the automaton's forest.
//
// Each writer takes the automaton, the open stream (two for the targets made
// of an implementation and a header), the optimisation level that selects the
// sum-of-products covers of the bodies, and the base name B of the netlist.
// B may be a path: the files keep it, the identifiers use its last component.
// Signal names that a target cannot take as they are are written under the
// identifiers of target_names.h, in the framing and in the bodies alike.
#ifndef TARGET_WRITERS_H
#define TARGET_WRITERS_H

#include <ostream>

#include "Stringpp.h"
#include "b_automaton.h"

struct automaton_view;

// Part of the reminders of the options whose targets do not exist yet.
void ZUV_put(b_automaton& a, std::ostream& s, int level, const String& B);
void export_awaited_inputs(b_automaton& a);

void LUSTRE_put(b_automaton& a, std::ostream& s, int level, const String& B);
void ESTEREL_put(b_automaton& a, std::ostream& s, int level, const String& B);
void QV_put(b_automaton& a, std::ostream& s, int level, const String& B);
void DOC_put(b_automaton& a, std::ostream& s, int level, const String& B);
void LATEX_put(b_automaton& a, std::ostream& s, int level, const String& B);
void C_put(b_automaton& a, std::ostream& c, std::ostream& h, int level, const String& B);
void CSHARP_put(b_automaton& a, std::ostream& s, int level, const String& B);
void VHDL_put(b_automaton& a, std::ostream& s, int std_logic_type, const String& B);
void SYSTEMC_put(b_automaton& a, std::ostream& cc, std::ostream& h, int level, const String& B);

// The same writers over the automaton's tables read once (writer_support.h),
// which a run that writes several targets shares.
void LUSTRE_put(const automaton_view& v, std::ostream& s, int level, const String& B);
void ESTEREL_put(const automaton_view& v, std::ostream& s, int level, const String& B);
void QV_put(const automaton_view& v, std::ostream& s, int level, const String& B);
void DOC_put(const automaton_view& v, std::ostream& s, int level, const String& B);
void LATEX_put(const automaton_view& v, std::ostream& s, int level, const String& B);
void C_put(const automaton_view& v, std::ostream& c, std::ostream& h, int level, const String& B);
void CSHARP_put(const automaton_view& v, std::ostream& s, int level, const String& B);
void VHDL_put(const automaton_view& v, std::ostream& s, int std_logic_type, const String& B);
void SYSTEMC_put(const automaton_view& v, std::ostream& cc, std::ostream& h, int level,
                 const String& B);

// The name under which the SystemC implementation includes its header, and
// whether a C++ include can name it at all (a double quote or a control
// character cannot stand in a quoted include).
String systemc_header_include(const String& B);
bool systemc_header_includable(const String& B);

#endif
