// The synchronous product of Boolean automata: prefixed state, next-state
// and local variables, shared inputs and outputs by name, connected outputs
// feeding connected inputs through local copies.
#include <iostream>
#include <memory>

#include "b_automaton.h"
#include "list_templates.h"

// Writes one line of the form "from_automaton:from_output --> to_automaton:to_input".
std::ostream& operator<<(std::ostream& s, const b_automaton_connector& c) {
    s << c.from_automaton << ":" << c.from_output << " --> " << c.to_automaton << ":"
      << c.to_input << std::endl;
    return s;
}

// maps[k] translates each variable index of automaton k, in its layout states, next states,
// inputs, outputs, locals, to an index of the composite in the same layout; every entry is -1
// until assigned. The total ns is summed first because every later offset (2*ns, 2*ns + ni, ...)
// depends on it.
b_automaton::b_automaton(int n, b_automaton** automata, String* prefixes, int nc,
                         b_automaton_connector* connectors)
    : ns(0), ni(0), no(0), nl(0), nb_levels(0), forest(nullptr) {
    std::vector<std::vector<int>> maps(static_cast<size_t>(n));
    auto prefixed = [&](int k, const String& name) { return prefixes[k] + "_" + name; };
    for (int k = 0; k < n; ++k) {
        b_automaton* a = automata[k];
        maps[static_cast<size_t>(k)].assign(
            static_cast<size_t>(2 * a->ns + a->ni + a->no + a->nl), -1);
        ns += a->ns;
    }
    // States and next states.
    int q = 0;
    for (int k = 0; k < n; ++k) {
        b_automaton* a = automata[k];
        // States of all automata come first, in automaton order. Example: with 2 and 3 states, ns
        // = 5; the second automaton's state 1 gets q = 3, and its next state gets 5 + 3 = 8.
        for (int i = 0; i < a->ns; ++i, ++q) {
            state_names.push_back(prefixed(k, a->state_names[static_cast<size_t>(i)]));
            next_state_names.push_back(prefixed(k, a->next_state_names[static_cast<size_t>(i)]));
            maps[static_cast<size_t>(k)][static_cast<size_t>(i)] = q;
            maps[static_cast<size_t>(k)][static_cast<size_t>(a->ns + i)] = ns + q;
        }
    }
    // Inputs: the connected ones become locals, the others are shared by
    // name.
    std::list<String> inputs, outputs, locals;
    std::vector<std::pair<int, int>> connected_inputs, connected_outputs;
    for (int k = 0; k < n; ++k) {
        b_automaton* a = automata[k];
        for (int j = 0; j < a->ni; ++j) {
            bool connected = false;
            for (int c = 0; c < nc && !connected; ++c)
                connected = connectors[c].to_automaton == k && connectors[c].to_input == j;
            const String& name = a->input_names[static_cast<size_t>(j)];
            // A connected input gets its automaton's prefix and becomes a local; its index is
            // filled in only once the locals are numbered.
            if (connected) {
                locals.push_back(prefixed(k, name));
                connected_inputs.emplace_back(k, j);
                continue;
            }
            // item_where's result is used as a position counted from 1, with 0 for absent, hence p
            // - 1. An unconnected input with the same name in two automata maps to one shared
            // composite input.
            const int p = item_where(inputs, name);
            if (p > 0) {
                maps[static_cast<size_t>(k)][static_cast<size_t>(2 * a->ns + j)] = 2 * ns + p - 1;
            } else {
                maps[static_cast<size_t>(k)][static_cast<size_t>(2 * a->ns + j)] =
                    2 * ns + static_cast<int>(inputs.size());
                inputs.push_back(name);
            }
        }
    }
    ni = static_cast<int>(inputs.size());
    input_names.assign(inputs.begin(), inputs.end());
    // Outputs, the same way.
    for (int k = 0; k < n; ++k) {
        b_automaton* a = automata[k];
        for (int o = 0; o < a->no; ++o) {
            bool connected = false;
            for (int c = 0; c < nc && !connected; ++c)
                connected = connectors[c].from_automaton == k && connectors[c].from_output == o;
            const String& name = a->output_names[static_cast<size_t>(o)];
            const size_t at = static_cast<size_t>(2 * a->ns + a->ni + o);
            if (connected) {
                locals.push_back(prefixed(k, name));
                connected_outputs.emplace_back(k, o);
                continue;
            }
            // Unconnected outputs with the same name are shared the same way, at indexes after the
            // 2*ns + ni states and inputs.
            const int p = item_where(outputs, name);
            if (p > 0) {
                maps[static_cast<size_t>(k)][at] = 2 * ns + ni + p - 1;
            } else {
                maps[static_cast<size_t>(k)][at] = 2 * ns + ni + static_cast<int>(outputs.size());
                outputs.push_back(name);
            }
        }
    }
    no = static_cast<int>(outputs.size());
    output_names.assign(outputs.begin(), outputs.end());
    // Locals: the connected inputs and outputs, then every automaton's own.
    local_names.assign(locals.begin(), locals.end());
    for (int k = 0; k < n; ++k) {
        b_automaton* a = automata[k];
        // Each automaton's own locals are numbered after the connected ones and carry its prefix,
        // so locals from automata with different prefixes stay apart.
        for (int l = 0; l < a->nl; ++l) {
            maps[static_cast<size_t>(k)][static_cast<size_t>(2 * a->ns + a->ni + a->no + l)] =
                2 * ns + ni + no + static_cast<int>(local_names.size());
            local_names.push_back(prefixed(k, a->local_names[static_cast<size_t>(l)]));
        }
    }
    nl = static_cast<int>(local_names.size());
    // Returns the position of the last local with this name, or -1 when none has it.
    auto local_position = [&](const String& name) {
        int m = -1;
        for (int i = 0; i < nl; ++i)
            if (local_names[static_cast<size_t>(i)] == name)
                m = i;
        return m;
    };
    // Connected inputs and outputs are mapped only now, because their positions in local_names are
    // known only after all locals are listed.
    for (const auto& c : connected_inputs) {
        b_automaton* a = automata[c.first];
        maps[static_cast<size_t>(c.first)][static_cast<size_t>(2 * a->ns + c.second)] =
            2 * ns + ni + no +
            local_position(prefixed(c.first, a->input_names[static_cast<size_t>(c.second)]));
    }
    for (const auto& c : connected_outputs) {
        b_automaton* a = automata[c.first];
        maps[static_cast<size_t>(c.first)][static_cast<size_t>(2 * a->ns + a->ni + c.second)] =
            2 * ns + ni + no +
            local_position(prefixed(c.first, a->output_names[static_cast<size_t>(c.second)]));
    }

    // The manager and the forest, the variables in the order of the maps.
    std::unique_ptr<bddpp_manager> made(new bddpp_manager());
    // The unique_ptr frees the manager if building the forest fails; it gives up ownership only
    // after the forest exists.
    forest = new Bddexpressionwood(made.get());
    bddpp_manager* m = made.release();
    // Until the construction ends, a failure frees the forest and its
    // manager, after the functions that live in it.
    struct release_on_failure {
        b_automaton* a;
        ~release_on_failure() {
            if (!a)
                return;
            a->assertion = bdd();
            a->invariant = bdd();
            delete a->forest;
            a->forest = nullptr;
        }
    } guard{this};
    // The variables are created in the layout order, so each manager index equals the variable's
    // position in that layout and agrees with maps.
    for (const std::vector<String>* table :
         {&state_names, &next_state_names, &input_names, &output_names, &local_names})
        for (const String& name : *table)
            forest->New_var_last(name);

    // Entries beyond the states stay 0.
    initial_values.assign(static_cast<size_t>(m->Nb_vars()), 0);
    q = 0;
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < automata[k]->ns; ++i)
            initial_values[static_cast<size_t>(q++)] = automata[k]->valeur_initiale_state_var(i);

    // The equations, translated; two definitions of one variable are
    // joined by a disjunction.
    for (int k = 0; k < n; ++k) {
        b_automaton* a = automata[k];
        if (!a->forest)
            continue;
        int* map = maps[static_cast<size_t>(k)].data();
        for (int32_t e = 0; e < a->forest->exp_number(); ++e) {
            Bddexpression* x = a->forest->exp(e);
            // Both sides of the equation are rebuilt in the composite manager, with every variable
            // index translated through map.
            bdd L = a->bdd_isomorphe(m, x->BddVar, map);
            bdd R = a->bdd_isomorphe(m, x->BddExp, map);
            // The equation of the same variable, found at its index.
            Bddexpression* found = L.node() ? forest->exp_by_bdd(L) : nullptr;
            if (found) {
                bdd joined = m->Bdd_or(found->BddExp, R);
                found->setBddExp(joined);
            } else {
                new Bddexpression(forest, L, R, 0, 0);
            }
        }
    }
    // The connections: each connected input copies its output.
    for (int c = 0; c < nc; ++c) {
        const b_automaton_connector& k = connectors[c];
        b_automaton* to = automata[k.to_automaton];
        b_automaton* from = automata[k.from_automaton];
        bdd x = m->Bdd_var_by_index(
            maps[static_cast<size_t>(k.to_automaton)][static_cast<size_t>(2 * to->ns + k.to_input)]);
        bdd y = m->Bdd_var_by_index(maps[static_cast<size_t>(k.from_automaton)][static_cast<size_t>(
            2 * from->ns + from->ni + k.from_output)]);
        // Adds the equation input-local = output-local, so the connected input reads its source
        // output within the same step.
        new Bddexpression(forest, x, y, 0, 0);
    }
    // Assertions and invariants, conjoined.
    for (int k = 0; k < n; ++k) {
        b_automaton* a = automata[k];
        int* map = maps[static_cast<size_t>(k)].data();
        if (a->assertion.node()) {
            bdd c = a->bdd_isomorphe(m, a->assertion, map);
            // The first assertion found is taken as it is; each later one is conjoined to it.
            // Invariants are treated the same way.
            assertion = assertion.node() ? m->Bdd_and(c, assertion) : c;
        }
        if (a->invariant.node()) {
            bdd c = a->bdd_isomorphe(m, a->invariant, map);
            invariant = invariant.node() ? m->Bdd_and(c, invariant) : c;
        }
    }
    keep_outputs_registers_equations();
    // Clearing the pointer keeps the guard from freeing the finished forest.
    guard.a = nullptr;
}

// Connects every input of either automaton whose name is an output of the other, with a numbered 0
// and b numbered 1, and positions counted from 0. Returns nullptr when either automaton is null.
// The connector vector need only last through the constructor, which reads it only there.
b_automaton* merge(b_automaton* a, b_automaton* b) {
    if (!a || !b)
        return nullptr;
    const std::list<String> outputs_a = a->outputs_list();
    const std::list<String> outputs_b = b->outputs_list();
    std::vector<b_automaton_connector> connectors;
    for (int i = 0; i < a->ni; ++i) {
        const int p = item_where(outputs_b, a->input_names[static_cast<size_t>(i)]);
        if (p > 0)
            connectors.emplace_back(1, p - 1, 0, i);
    }
    for (int i = 0; i < b->ni; ++i) {
        const int p = item_where(outputs_a, b->input_names[static_cast<size_t>(i)]);
        if (p > 0)
            connectors.emplace_back(0, p - 1, 1, i);
    }
    b_automaton* automata[2] = {a, b};
    String prefixes[2] = {"inst0", "inst1"};
    return new b_automaton(2, automata, prefixes, static_cast<int>(connectors.size()),
                           connectors.data());
}
