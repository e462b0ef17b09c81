// Editing of a qel file object: appending, removing and replacing states,
// transitions, declarations and actions while keeping every index that
// refers into a table consistent, and three layout operations.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "qel_norm.h"

// ---------------------------------------------------------------------------
// Appending

void qel_tpen_fichier::add_fin_etat(const qel_tpen_etat& state) {
    change_modif_signature();
    const int n = nbr_etats();
    // the state's component is made first, then joins the list
    std::list<std::list<int>> component;
    component.push_back(std::list<int>{n});
    states_.push_back(state);
    components_.splice(components_.end(), component);
}

void qel_tpen_fichier::add_fin_transition(const qel_tpen_transition& transition) {
    change_modif_signature();
    const int n = nbr_transitions();
    const int s = transition.mon_ident_etat_amont(), d = transition.mon_ident_etat_aval();
    int32_t capacity = transition_capacity_;
    if (n >= capacity) {
        const int64_t doubled = 2 * static_cast<int64_t>(std::max<int32_t>(capacity, 1));
        capacity = static_cast<int32_t>(std::min<int64_t>(doubled, INT32_MAX));
        // The transition may be one of the table's own: copy it before the
        // table moves.
        qel_tpen_transition copy(transition);
        transitions_.reserve(static_cast<size_t>(capacity));
        transitions_.push_back(std::move(copy));
    } else {
        transitions_.push_back(transition);
    }
    // what follows the new entry is put back when a step of it throws
    const bool post = is_state(s), pre = is_state(d);
    bool post_added = false, pre_added = false;
    try {
        if (post) {
            states_[static_cast<size_t>(s)].add_post_transition(n);
            post_added = true;
        }
        if (pre) {
            states_[static_cast<size_t>(d)].add_pre_transition(n);
            pre_added = true;
        }
        if (model_ != 0 && model_ != -1) {
            std::list<std::list<int>> components = connected_components();
            components_.swap(components);
        }
    } catch (...) {
        if (pre_added)
            states_[static_cast<size_t>(d)].sup_pre_transition(n);
        if (post_added)
            states_[static_cast<size_t>(s)].sup_post_transition(n);
        transitions_.pop_back();
        throw;
    }
    transition_capacity_ = capacity;
}

void qel_tpen_fichier::add_fin_input(const qel_declaration_variables& d) {
    change_modif_signature();
    inputs_.push_back(d);
}

void qel_tpen_fichier::add_fin_local(const qel_declaration_variables& d) {
    change_modif_signature();
    locals_.push_back(d);
}

void qel_tpen_fichier::add_fin_output(const qel_declaration_variables& d) {
    change_modif_signature();
    outputs_.push_back(d);
}

void qel_tpen_fichier::add_fin_pre(const qel_declaration_pres& p) {
    change_modif_signature();
    pres_.push_back(p);
}

void qel_tpen_fichier::add_fin_action(const String& text) {
    change_modif_signature();
    actions_.push_back(text);
}

void qel_tpen_fichier::add_fin_progs_externes(const qel_declaration_progs& p) {
    change_modif_signature();
    runs_.push_back(p);
}

// Puts a state "bootstate" before the initial transitions, with a transition
// guarded by "1" to the target of the last initial transition. Ends the
// process on a model that is not basic or a file without initial transition.
void qel_tpen_fichier::add_bootstate() {
    if (model_ != 0) {
        std::cerr << "ERROR: adding a boot state is not implemented about this model ..."
                  << std::endl;
        std::exit(1);
    }
    all_or_nothing([](qel_tpen_fichier& f) {
        qel_tpen_etat boot;
        f.change_modif_signature();
        boot.replace_nom("bootstate");
        f.add_fin_etat(boot);
        const int b = f.nbr_etats() - 1;
        int target = -1;
        bool found = false;
        for (auto& t : f.transitions_)
            if (t.mon_ident_etat_amont() == -1) {
                target = t.mon_ident_etat_aval();
                t.modif_ident_etat_aval(b);
                found = true;
            }
        if (!found) {
            std::cerr << "ERROR: no initial state found !" << std::endl;
            std::exit(1);
        }
        qel_tpen_transition start(b, target, 0.0, 0.0);
        start.modif_receptivite("1");
        f.add_fin_transition(start);
        f.internal_raj_pre_post_transitions();
    });
}

void qel_tpen_fichier::internal_raj_pre_post_transitions() {
    for (auto& s : states_)
        s.clear_pre_post_transitions();
    for (size_t j = 0; j < transitions_.size(); ++j) {
        const int s = transitions_[j].mon_ident_etat_amont(), d = transitions_[j].mon_ident_etat_aval();
        if (is_state(s))
            states_[static_cast<size_t>(s)].add_post_transition(static_cast<int>(j));
        if (is_state(d))
            states_[static_cast<size_t>(d)].add_pre_transition(static_cast<int>(j));
    }
}

// ---------------------------------------------------------------------------
// Removing

void qel_tpen_fichier::sup_etat(int s) {
    if (!is_state(s)) {
        std::cerr << "ERROR in qel_tpen_fichier::sup_etat: out of range" << std::endl;
        return;
    }
    change_modif_signature();
    all_or_nothing([s](qel_tpen_fichier& f) {
        if (!f.transitions_.empty()) {
            std::vector<bool> removed(f.transitions_.size(), false);
            const qel_tpen_etat& state = f.states_[static_cast<size_t>(s)];
            for (int t : state.mes_transitions_post())
                if (t >= 0 && static_cast<size_t>(t) < removed.size())
                    removed[static_cast<size_t>(t)] = true;
            for (int t : state.mes_transitions_pre())
                if (t >= 0 && static_cast<size_t>(t) < removed.size())
                    removed[static_cast<size_t>(t)] = true;
            size_t kept = 0;
            for (size_t j = 0; j < f.transitions_.size(); ++j)
                if (!removed[j]) {
                    if (kept != j)
                        f.transitions_[kept] = f.transitions_[j];
                    ++kept;
                }
            f.transitions_.erase(f.transitions_.begin() + static_cast<std::ptrdiff_t>(kept), f.transitions_.end());
        }
        f.states_.erase(f.states_.begin() + s);
        for (auto& t : f.transitions_) {
            if (t.mon_ident_etat_amont() > s)
                t.modif_ident_etat_amont(t.mon_ident_etat_amont() - 1);
            if (t.mon_ident_etat_aval() > s)
                t.modif_ident_etat_aval(t.mon_ident_etat_aval() - 1);
        }
        f.internal_raj_pre_post_transitions();
        f.update_simple_connexite();
    });
}

void qel_tpen_fichier::sup_transition(int t) {
    if (t < 0 || t >= nbr_transitions()) {
        std::cerr << "ERROR in qel_tpen_fichier::sup_transition: out of range" << std::endl;
        return;
    }
    change_modif_signature();
    all_or_nothing([t](qel_tpen_fichier& f) {
        f.transitions_.erase(f.transitions_.begin() + t);
        f.internal_raj_pre_post_transitions();
        f.update_simple_connexite();
    });
}

void qel_tpen_fichier::sup_output(int o) {
    if (o < 0 || o >= nbr_outputs())
        return;
    change_modif_signature();
    outputs_.erase(outputs_.begin() + o);
}

namespace {

// Applies to an action list what removing actions does to it: each index
// becomes new_index[index] (indices outside the map stay), and the list is
// reversed when `reverse` is set.
std::list<int> renumbered(const std::list<int>& l, const std::vector<int>& new_index, bool reverse) {
    std::list<int> out;
    for (int a : l)
        out.push_back(a >= 0 && static_cast<size_t>(a) < new_index.size()
                          ? new_index[static_cast<size_t>(a)]
                          : a);
    if (reverse)
        out.reverse();
    return out;
}

// Every state's and transition's actions renumbered.
template <class States, class Transitions>
void Renumber_actions(States& states, Transitions& transitions, const std::vector<int>& new_index,
                      bool reverse) {
    for (auto& s : states) {
        const std::list<int> l = renumbered(s.mes_actions(), new_index, reverse);
        s.efface_actions();
        for (int x : l)
            s.add_action(x);
    }
    for (auto& t : transitions)
        t.modif_actions(renumbered(t.mes_actions(), new_index, reverse));
}

}  // namespace

// Removing action a is, for every list, the chain of replacements of k + 1
// by k for k from a to the count minus 2, each reversing the list: indices
// above a decrease by one and the list is reversed once per step.
void qel_tpen_fichier::sup_action(int a) {
    if (a < 0 || a >= nbr_actions())
        return;
    change_modif_signature();
    all_or_nothing([a](qel_tpen_fichier& f) {
        const int n = f.nbr_actions();
        std::vector<int> new_index(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k)
            new_index[static_cast<size_t>(k)] = k > a ? k - 1 : k;
        const bool reverse = (n - 1 - a) % 2 == 1;
        Renumber_actions(f.states_, f.transitions_, new_index, reverse);
        f.actions_.erase(f.actions_.begin() + a);
    });
}

void qel_tpen_fichier::replace_transition(int t, const qel_tpen_transition& transition) {
    if (t < 0 || t >= nbr_transitions())
        return;
    change_modif_signature();
    qel_tpen_transition& old = transitions_[static_cast<size_t>(t)];
    if (old.mon_ident_etat_amont() != transition.mon_ident_etat_amont())
        std::cerr << "probleme interne dans qel_tpen_fichier::replace_transition() sur l'etat amont"
                  << std::endl;
    else if (old.mon_ident_etat_aval() != transition.mon_ident_etat_aval())
        std::cerr << "probleme interne dans qel_tpen_fichier::replace_transition() sur l'etat aval"
                  << std::endl;
    else
        old = transition;
}

void qel_tpen_fichier::replace_action(int old_index, int new_index) {
    change_modif_signature();
    all_or_nothing([old_index, new_index](qel_tpen_fichier& f) {
        for (auto& s : f.states_)
            s.replace_action(old_index, new_index);
        for (auto& t : f.transitions_)
            t.replace_action(old_index, new_index);
    });
}

// Removes, from the highest index down, every action that no state and no
// transition lists. Done in one pass: each kept index moves down by the
// number of removed indices below it, and each list is reversed once per
// replacement step that the removals one by one would have made.
void qel_tpen_fichier::internal_raj_actions() {
    const int n = nbr_actions();
    if (n == 0)
        return;
    std::vector<bool> used(static_cast<size_t>(n), false);
    auto mark = [&](const std::list<int>& l) {
        for (int a : l)
            if (a >= 0 && a < n)
                used[static_cast<size_t>(a)] = true;
    };
    for (const auto& s : states_)
        mark(s.mes_actions());
    for (const auto& t : transitions_)
        mark(t.mes_actions());

    std::vector<int> new_index(static_cast<size_t>(n));
    int removed_below = 0;
    for (int k = 0; k < n; ++k) {
        new_index[static_cast<size_t>(k)] = k - removed_below;
        if (!used[static_cast<size_t>(k)])
            ++removed_below;
    }
    if (removed_below == 0)
        return;
    // Removing a from a table of c actions makes c - 1 - a steps; the count
    // drops by one after each removal, highest index first.
    int64_t steps = 0;
    int count = n;
    for (int a = n - 1; a >= 0; --a)
        if (!used[static_cast<size_t>(a)]) {
            steps += count - 1 - a;
            --count;
        }
    const bool reverse = steps % 2 == 1;
    change_modif_signature();
    all_or_nothing([&](qel_tpen_fichier& f) {
        Renumber_actions(f.states_, f.transitions_, new_index, reverse);
        std::vector<String> kept;
        kept.reserve(static_cast<size_t>(n - removed_below));
        for (int k = 0; k < n; ++k)
            if (used[static_cast<size_t>(k)])
                kept.push_back(std::move(f.actions_[static_cast<size_t>(k)]));
        f.actions_ = std::move(kept);
    });
}

// ---------------------------------------------------------------------------
// Layout

void qel_tpen_fichier::normalise_diametre_etats() {
    if (model_ != 2 && model_ != 3) {
        for (auto& s : states_)
            s.change_mon_diametre(1.0);
        return;
    }
    for (auto& s : states_) {
        const int run = s.mon_ident_run();
        if (run == -1 || run < 0 || run >= nbr_progs_externes())
            continue;
        const double d = static_cast<double>(runs_[static_cast<size_t>(run)].nom_module().size()) / 3.4;
        s.change_mon_diametre(d > 1.0 ? d : 1.0);
    }
}

void qel_tpen_fichier::homogenise_boucles_etat(int s) {
    if (!is_state(s))
        return;
    std::vector<qel_tpen_transition*> loops;
    for (auto& t : transitions_)
        if (t.mon_ident_etat_amont() == s && t.mon_ident_etat_aval() == s)
            loops.push_back(&t);
    const size_t n = loops.size();
    if (n == 0)
        return;
    const qel_tpen_etat& state = states_[static_cast<size_t>(s)];
    const double X = state.ma_posx(), Y = state.ma_posy(), D = state.mon_diametre();
    const double turn = 6.283;
    if (n == 1) {
        loops[0]->modif_coords_point(0, X + D * std::cos(turn / 8), Y + D * std::sin(turn / 8));
        loops[0]->modif_coords_point(1, X + D * std::cos(-turn / 8), Y + D * std::sin(-turn / 8));
        loops[0]->modif_coords_condition(X + 1.2 * D, Y);
        return;
    }
    const double T = turn / static_cast<double>(n);
    for (size_t i = 0; i < n; ++i) {
        const double a = static_cast<double>(i);
        loops[i]->modif_coords_point(0, X + D * std::cos(T * (a - 0.2)), Y + D * std::sin(T * (a - 0.2)));
        loops[i]->modif_coords_point(1, X + D * std::cos(T * (a + 0.2)), Y + D * std::sin(T * (a + 0.2)));
        loops[i]->modif_coords_condition(X + 1.2 * D * std::cos(T * a), Y + 1.2 * D * std::sin(T * a));
    }
}
