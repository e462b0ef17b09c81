// Equivalence observers: an automaton that reads the outputs of the same
// name of two automata and raises "equiv" while every pair agrees, and the
// composite of the two automata with their observer.
#include "b_automaton.h"
#include "list_templates.h"

b_automaton* equiv_observer(std::list<String>& outputs1, std::list<String>& outputs2,
                            int* count, b_automaton_connector** connectors) {
    *count = 0;
    b_automaton_connector* links =
        new b_automaton_connector[outputs1.size() + outputs2.size()];
    *connectors = links;
    std::list<String> common, inputs;
    int k = 0, p = 0;
    for (const String& x : outputs1) {
        const int q = item_where(outputs2, x);
        if (q > 0) {
            common.push_back(x);
            inputs.push_back("equiv_observer_autom1_" + x);
            links[k] = b_automaton_connector(0, p, 2, k);
            inputs.push_back("equiv_observer_autom2_" + x);
            links[k + 1] = b_automaton_connector(1, q - 1, 2, k + 1);
            k += 2;
        }
        ++p;
    }
    *count = k;
    b_autom_dec d(std::list<String>(), std::list<String>(), inputs, std::list<String>{"equiv"},
                  std::list<String>());
    bddpp_manager* m = d.manager_associe();
    bdd all = m->Bdd_one();
    for (const String& x : common) {
        bdd a = m->Bdd_var_by_name("equiv_observer_autom1_" + x);
        bdd b = m->Bdd_var_by_name("equiv_observer_autom2_" + x);
        bdd same = m->Bdd_eq(a, b);
        all = m->Bdd_and(all, same);
    }
    bdd equiv = m->Bdd_var_by_index(2 * static_cast<int32_t>(common.size()));
    new Bddexpression("equiv", d.wood_associee(), equiv, all, 0, 0, 1);
    // The observer constrains no input: its assertion is true (the
    // composite's assertion is then the two automata's own); its invariant
    // is false, as the reader gives it.
    return new b_automaton(&d, nullptr, m->Bdd_one(), m->Bdd_zero());
}

b_automaton* observateur_equivalence(b_automaton* a, b_automaton* b) {
    if (!a || !b)
        return nullptr;
    std::list<String> outputs_a = a->outputs_list();
    std::list<String> outputs_b = b->outputs_list();
    int count = 0;
    b_automaton_connector* connectors = nullptr;
    b_automaton* observer = equiv_observer(outputs_a, outputs_b, &count, &connectors);
    b_automaton* automata[3] = {a, b, observer};
    String prefixes[3] = {"autom1", "autom2", "observer"};
    b_automaton* composite = new b_automaton(3, automata, prefixes, observer->ni, connectors);
    delete[] connectors;
    delete observer;
    return composite;
}
