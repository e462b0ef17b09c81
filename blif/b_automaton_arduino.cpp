// The automaton as an Arduino sketch: setup() sets the initial state,
// loop() reads the inputs through user functions, evaluates the equations,
// drives the outputs through user functions and moves to the next state.
#include <iostream>

#include "b_automaton.h"
#include "list_templates.h"

namespace {

// "  int " then the names, separated by "," and a line end with `indent`
// blanks, then ";" and an empty line.
void Put_int_declaration(std::ostream& out, const std::vector<String>& names, int indent) {
    // The first name follows "  int " directly, and each later name comes after a comma, a line
    // end and `indent` blanks; with indent 6 every name lines up under the first, since "  int "
    // is six characters wide.
    out << "  int ";
    for (size_t k = 0; k < names.size(); ++k) {
        if (k)
            out << "," << std::endl << String(static_cast<size_t>(indent), ' ');
        out << names[k];
    }
    out << ";" << std::endl << std::endl;
}

}  // namespace

void b_automaton::INO_put_grafcet(std::ostream& out, int, const String& B,
                                  std::list<String>& single_call) {
    const String p = B + "_";
    out << "extern void my_setup(void);" << std::endl
        << "extern void my_before(void);" << std::endl
        << "extern void my_after(void);" << std::endl;
    for (int i = 0; i < ni; ++i)
        out << "extern int " << input_names[i] << "(void);" << std::endl;
    for (int i = 0; i < no; ++i) {
        // An output named in single_call is declared as one void function, and every other output
        // as a pair of functions with the suffixes _true and _false.
        if (item_in(single_call, output_names[i]))
            out << "extern void " << output_names[i] << "(void);" << std::endl;
        else
            out << "extern void " << output_names[i] << "_true(void);" << std::endl
                << "extern void " << output_names[i] << "_false(void);" << std::endl;
    }
    out << std::endl;

    // The state variables are globals, named with the prefix B + "_", so they keep their values
    // from one loop() call to the next; setup() gives each one "!0" when its initial value is 1
    // and "0" for any other value.
    if (ns > 0) {
        out << "int ";
        for (int i = 0; i < ns; ++i) {
            if (i)
                out << "," << std::endl << "    ";
            out << p << state_names[i];
        }
        out << ";" << std::endl << std::endl;
    }

    out << "void setup()" << std::endl << "{" << std::endl << "  my_setup();" << std::endl;
    for (int i = 0; i < ns; ++i)
        out << "  " << p << state_names[i] << "= " << (initial_values[i] == 1 ? "!0" : "0") << ";"
            << std::endl;
    out << "}" << std::endl << std::endl;

    out << "void loop()" << std::endl << "{" << std::endl;
    // The next-state variables under their own names, which the equations
    // assign.
    if (ns > 0) {
        std::vector<String> next;
        for (int i = 0; i < ns; ++i)
            next.push_back(p + next_state_names[i]);
        Put_int_declaration(out, next, 6);
    }
    if (nl > 0 || ni > 0) {
        std::vector<String> names;
        for (int i = 0; i < nl; ++i)
            names.push_back(p + local_names[i]);
        for (int i = 0; i < ni; ++i)
            names.push_back(p + input_names[i]);
        Put_int_declaration(out, names, 6);
    }
    bddpp_manager* m = manager_associe();
    const String nodes = B + "_def_node";
    // The node array is sized by the manager's total BDD size, or 0 when the automaton has no
    // manager.
    out << "  int " << nodes << "[" << (m ? m->Bdd_total_size() : 0) << "];" << std::endl
        << std::endl;
    out << "  /* user before() function call */" << std::endl
        << "  my_before();" << std::endl
        << std::endl;
    out << "  /* inputs reading */" << std::endl;
    for (int i = 0; i < ni; ++i)
        out << "  " << p << input_names[i] << "=" << input_names[i] << "();" << std::endl;
    out << std::endl;

    if (forest && forest->exp_number() > 0) {
        out << "  /* internal definitions */" << std::endl;
        // calls has one entry per variable, in the layout states, next states, inputs, outputs,
        // locals. Each entry is 1 by default and 0 for a variable named in single_call, found by
        // its manager index. A name the manager does not know (index -1) or an index past the end
        // is skipped.
        std::vector<int> calls(static_cast<size_t>(2 * ns + ni + no + nl), 1);
        for (const String& name : single_call) {
            const int32_t i = m->Index_var_by_name(name);
            if (i >= 0 && i < static_cast<int32_t>(calls.size()))
                calls[static_cast<size_t>(i)] = 0;
        }
        std::list<String> outputs = outputs_list();
        forest->Put_ino_grafcet(out, nodes, outputs, p, "", calls.data());
        out << std::endl;
    }
    // The states are copied from the next-state variables only after all the equations have run,
    // so every equation in this pass reads the current state.
    if (ns > 0) {
        out << "  /* internal transitions */" << std::endl;
        for (int i = 0; i < ns; ++i)
            out << "  " << p << state_names[i] << "= " << p << next_state_names[i] << ";"
                << std::endl;
        out << std::endl;
    }
    out << "  /* user after() function call */" << std::endl
        << "  my_after();" << std::endl
        << "}" << std::endl
        << std::endl;
}
