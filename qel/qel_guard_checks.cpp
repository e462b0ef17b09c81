// Guard checks of a qel file object: the well-formedness of one guard text,
// and the completeness and determinism of the guards of every state, worked
// out with BDDs.
#include <iostream>
#include <set>
#include <vector>

#include "Stringexp.h"
#include "bddpp.h"
#include "qel_norm.h"

namespace {

// The comparison operators of two characters. The tokenizer of the checker
// cuts them in two, so each is replaced, before the check, by one word that
// stands for all of them and that the guard does not hold.
const char* const two_character_operators[] = {">=", "<=", "==", "!="};

// A word of the form "cmp_" followed by digits that is neither part of the
// text nor one of the declared names.
String comparison_stand_in(const String& text, const std::set<String>& names) {
    String word = "cmp_0";
    for (int n = 1; contains(text, word) || names.count(word); ++n)
        word = "cmp_" + std::to_string(n);
    return word;
}

}  // namespace

bool qel_tpen_fichier::expression_valide(const String& guard) const {
    expressions_checker checker;
    checker.accept_numbers();
    static const std::pair<const char*, int> operators[] = {
        {"+", 2},  {"or", 2}, {"OR", 2}, {"*", 2},  {"and", 2}, {"AND", 2}, {"!", 1}, {"not", 1},
        {"NOT", 1}, {">", 2}, {">=", 2}, {"<", 2},  {"<=", 2},  {"==", 2},  {"!=", 2}};
    for (const auto& o : operators)
        checker.add_operator(o.first, o.second);
    checker.add_factor("(", ")");
    checker.add_factor("[", "]");
    std::set<String> names;
    for (const auto& v : inputs_) {
        checker.add_variable(v.nom());
        names.insert(v.nom());
    }
    for (const auto& v : locals_) {
        checker.add_variable(v.nom());
        names.insert(v.nom());
    }
    for (const auto& p : pres_) {
        checker.add_variable(p.prename());
        names.insert(p.prename());
    }
    checker.add_variable("1");
    checker.add_variable("0");
    checker.add_variable("tick");

    String text = guard;
    bool has_comparison = false;
    for (const char* op : two_character_operators)
        has_comparison = has_comparison || contains(text, op);
    if (has_comparison) {
        const String stand_in = comparison_stand_in(text, names);
        checker.add_operator(stand_in, 2);
        for (const char* op : two_character_operators)
            text = substitute_string(text, op, " " + stand_in + " ");
    }
    return checker.check(text) == 0;
}

// ---------------------------------------------------------------------------
// Completeness and determinism

namespace {

// The guards of one state that parsed, with their priorities.
struct StateGuards {
    std::vector<bdd> guards;
    std::vector<int> priorities;
};

// A manager with one variable per input, local and pre name, in that order.
void create_variables(bddpp_manager& manager, const std::vector<qel_declaration_variables>& inputs,
                      const std::vector<qel_declaration_variables>& locals,
                      const std::vector<qel_declaration_pres>& pres) {
    for (const auto& v : inputs)
        manager.New_var_last(v.nom());
    for (const auto& v : locals)
        manager.New_var_last(v.nom());
    for (const auto& p : pres)
        manager.New_var_last(p.prename());
}

// Priority -1 (the lowest) becomes one more than the largest priority of
// the state (the largest being at least 0).
void effective_priorities(std::vector<int>& priorities) {
    int largest = 0;
    for (int p : priorities)
        if (p > largest)
            largest = p;
    for (int& p : priorities)
        if (p == -1)
            p = largest + 1;
}

// Each guard without the guards that take precedence over it: those of a
// smaller priority not below `lowest_ranked` (0 or 1).
std::vector<bdd> restricted_guards(bddpp_manager& manager, const StateGuards& s,
                                   int lowest_ranked) {
    std::vector<bdd> restricted;
    const size_t n = s.guards.size();
    for (size_t k = 0; k < n; ++k) {
        bdd r = s.guards[k];
        for (size_t p = 0; p < n; ++p)
            if (p != k && s.priorities[p] >= lowest_ranked && s.priorities[p] < s.priorities[k]) {
                const bdd not_p = manager.Bdd_not(s.guards[p]);
                r = manager.Bdd_and(r, not_p);
            }
        restricted.push_back(r);
    }
    return restricted;
}

// The disjunction of the functions, from zero, in list order.
bdd disjunction(bddpp_manager& manager, const std::vector<bdd>& functions) {
    bdd d = manager.Bdd_zero();
    for (const bdd& f : functions)
        d = manager.Bdd_or(d, f);
    return d;
}

// The text of a function in the findings: products joined by " or ",
// literals by " and ", "not " before a negated variable.
String finding_text(bddpp_manager& manager, const bdd& f, int mode) {
    return manager.Print_sop_to_String(" or ", " and ", "not ", "", f, mode);
}

}  // namespace

int qel_tpen_fichier::test_determinisme(String& report) const {
    report = "";
    int result = 1;
    if (model_ == -1) {
        report = "Automaton Model undefined ...";
        return 0;
    }
    bddpp_manager manager;
    create_variables(manager, inputs_, locals_, pres_);
    for (int j = 0; j < nbr_etats(); ++j) {
        StateGuards s;
        for (const qel_tpen_transition& t : transitions_) {
            if (t.mon_ident_etat_amont() != j)
                continue;
            // A guard that the parser refuses before reading it (empty, with
            // a "/" or unbalanced parentheses) keeps the flag at 1: it is
            // always a parsing error.
            int flag = 1;
            const String guard = t.ma_receptivite();
            bdd g = manager.Parse_expression(guard, &flag);
            if (flag != 0) {
                report += "PARSING ERROR about transition :" + guard + "\n";
                result = 0;
                continue;
            }
            s.guards.push_back(g);
            s.priorities.push_back(t.ma_priorite());
        }
        if (s.guards.empty())
            continue;
        effective_priorities(s.priorities);
        const std::vector<bdd> restricted = restricted_guards(manager, s, 0);
        const String name = states_[static_cast<size_t>(j)].mon_nom();
        if (model_ == 0 || model_ == 1) {
            const bdd d = disjunction(manager, restricted);
            if (!manager.Bdd_is_tautology(d, 1)) {
                const bdd missing = manager.Bdd_not(d);
                report += "ERROR: in state " + name + " :\n" + "  behavior not defined when " +
                          finding_text(manager, missing, 2) + "\n";
                result = 0;
            }
        }
        for (size_t k = 0; k < restricted.size(); ++k)
            for (size_t p = k + 1; p < restricted.size(); ++p) {
                const bdd both = manager.Bdd_and(restricted[k], restricted[p]);
                if (!manager.Bdd_is_tautology(both, 0)) {
                    report += "ERROR: in state " + name + " :\n" +
                              "  several behaviors possible when " +
                              finding_text(manager, both, 2) + "\n\n";
                    result = 0;
                }
            }
    }
    return result;
}

int qel_tpen_fichier::test_determinisme_avec_auto_completion() {
    int result = 1;
    if (model_ == -1)
        return 1;
    bddpp_manager manager;
    create_variables(manager, inputs_, locals_, pres_);
    for (int j = 0; j < nbr_etats(); ++j) {
        StateGuards s;
        // The self-loops appended for the states before j have those states
        // as source: they are never gathered here.
        for (int t = 0; t < nbr_transitions(); ++t) {
            const qel_tpen_transition& tr = transitions_[static_cast<size_t>(t)];
            if (tr.mon_ident_etat_amont() != j)
                continue;
            int flag = 1, priority = 0;
            const String guard = tr.ma_receptivite();
            bdd g = manager.Parse_expression(guard, &priority, &flag);
            if (flag != 0) {
                std::cerr << "PARSING ERROR about transition :" << guard << std::endl;
                result = 0;
                continue;
            }
            s.guards.push_back(g);
            s.priorities.push_back(priority);
        }
        if (s.guards.empty())
            continue;
        effective_priorities(s.priorities);
        const std::vector<bdd> restricted = restricted_guards(manager, s, 1);
        const bdd d = disjunction(manager, restricted);
        if (!manager.Bdd_is_tautology(d, 1)) {
            const bdd missing = manager.Bdd_not(d);
            qel_tpen_transition loop(j, j, 0.0, 0.0);
            loop.modif_receptivite(finding_text(manager, missing, 0));
            add_fin_transition(loop);
        }
        const String name = states_[static_cast<size_t>(j)].mon_nom();
        for (size_t k = 0; k < restricted.size(); ++k)
            for (size_t p = k + 1; p < restricted.size(); ++p) {
                const bdd both = manager.Bdd_and(restricted[k], restricted[p]);
                if (!manager.Bdd_is_tautology(both, 0)) {
                    std::cerr << "ERROR: in state " << name << " :\n"
                              << "  several behaviors possible when "
                              << finding_text(manager, both, 2) << "\n"
                              << std::endl;
                    result = 0;
                }
            }
    }
    return result;
}
