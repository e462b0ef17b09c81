// Clean-up of the equations the outputs do not need, and removal of the
// combinational cycles by expansion on the inputs.
#include <iostream>

#include "b_automaton.h"

// Marks, depth first, every variable that the equation of `index` reads, directly or through other
// equations; marks must hold Nb_bdd_vars entries. Returns 1 when this equation newly marked at
// least one variable itself. Returns 0 when index is out of range, when it has no equation, or
// when all of its variables were already marked.
int internal_use_detection(Bddexpressionwood* w, int* marks, int index) {
    if (index < 0 || index >= w->Nb_bdd_vars())
        return 0;
    Bddexpression* e = w->exp_by_index(index);
    if (!e)
        return 0;
    int marked = 0;
    for (int32_t v : e->set_of_index_used_variables()) {
        if (v < 0 || v >= w->Nb_bdd_vars() || marks[v] != 0)
            continue;
        marks[v] = 1;
        internal_use_detection(w, marks, v);
        marked = 1;
    }
    return marked;
}

// Returns an array the caller owns (allocated with new[]), one entry per BDD variable: 1 for a
// variable that is kept, 0 for one whose equation was forgotten. Returns nullptr when there is no
// forest or the forest has no variables.
int* b_automaton::useless_clean() {
    std::cerr << "b_automaton::useless_clean() A CONTROLER ..." << std::endl;
    const int32_t n = forest ? forest->Nb_bdd_vars() : 0;
    if (n <= 0)
        return nullptr;
    int* marks = new int[static_cast<size_t>(n)]();
    bddpp_manager* m = manager_associe();
    for (int i = 0; i < no; ++i) {
        std::cerr << i << std::endl;
        const int32_t x = m->Index_var_by_name(output_names[static_cast<size_t>(i)]);
        if (x >= 0 && x < n) {
            marks[x] = 1;
            internal_use_detection(forest, marks, x);
        }
    }
    // Whole passes until nothing new is marked. A needed state variable
    // needs its register: its next-state variable is marked with it, so
    // that the register's equation and what it reads stay.
    for (bool more = true; more;) {
        more = false;
        for (int32_t j = 0; j < n; ++j) {
            if (marks[j] != 1)
                continue;
            // The next-state variable of state j is at index ns + j. For example, with ns = 3,
            // marking state 1 also marks index 4, and another pass follows so that index 4's own
            // equation is traced.
            if (j < ns && marks[ns + j] == 0) {
                marks[ns + j] = 1;
                more = true;
            }
            if (internal_use_detection(forest, marks, j))
                more = true;
        }
    }
    std::cout << "useless_clean report:" << std::endl;
    int useless = 0, latches = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (marks[i] != 0)
            continue;
        ++useless;
        std::cout << " variable: " << m->Name_var_by_index(i) << std::endl;
        forest->absolute_forget_expression_by_bddid(i);
        std::cerr << "en particulier ici ..." << std::endl;
        // Indexes ns to 2*ns - 1 are next-state variables, so an unmarked one is counted as a
        // useless latch; the rest of the count is reported as plain variables.
        if (i >= ns && i < 2 * ns)
            ++latches;
    }
    std::cout << std::endl
              << useless - latches << " useless variables identified ... cancelling" << std::endl
              << latches << " useless latches identified ... cancelling" << std::endl;
    return marks;
}

// Resets the early date of every equation and the late date of every defined variable, then
// recomputes the levels. loop_breaking then cuts the cycles, with the input indexes 2*ns to 2*ns +
// ni - 1 as the variables to expand on. Each variable it creates is appended to local_names and nl
// is updated. Returns the status that loop_breaking sets.
int b_automaton::make_sortable(int trace, int dump, std::fstream& out) {
    if (trace)
        std::cout << "call make_sortable process " << std::endl;
    std::set<int32_t> candidates;
    for (int i = 0; i < ni; ++i)
        candidates.insert(2 * ns + i);
    for (int32_t k = 0; k < forest->exp_number(); ++k) {
        Bddexpression* e = forest->exp(k);
        e->EarlyDate = 0;
        if (!e->wood) {
            std::cerr << "internal error in Bddexpression::setLateDate(): no wood found!"
                      << std::endl;
            continue;
        }
        if (e->BddVar.node()) {
            const int32_t x = forest->manager->Bdd_if_index(e->BddVar);
            if (x >= 0 && x < forest->Nb_bdd_vars())
                forest->LateDate[static_cast<size_t>(x)] = 0;
        }
    }
    forest->update_nb_level(0);
    int status = 0;
    const std::set<int32_t> created = forest->loop_breaking(candidates, status);
    for (int32_t x : created)
        local_names.push_back(forest->manager->Name_var_by_index(x));
    nl = static_cast<int>(local_names.size());
    if (trace)
        std::cout << "   terminated ..." << std::endl;
    if (dump)
        out << "sorted and expanded wood:" << std::endl << *forest << std::endl;
    return status;
}
