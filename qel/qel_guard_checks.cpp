// Guard checks of a qel file object: the well-formedness of one guard text,
// and the completeness and determinism of the guards of every state, worked
// out with BDDs.
#include <atomic>
#include <cstdint>
#include <iostream>
#include <set>
#include <vector>

#include "Stringexp.h"
#include "bddpp.h"
#include "qel_norm.h"
#include "saturating.h"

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

// The guards of one state that parsed, with their priorities and the
// indices of their transitions in the table. The priorities are wider than
// those read, so that the one made for the lowest rank stays above them all.
struct StateGuards {
  std::vector<bdd> guards;
  std::vector<int64_t> priorities;
  std::vector<int> transitions;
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
void effective_priorities(std::vector<int64_t>& priorities) {
  int64_t largest = 0;
  for (int64_t p : priorities)
    if (p > largest) largest = p;
  for (int64_t& p : priorities)
    if (p == -1) p = largest + 1;
}

// The budget of the diagrams of one state: its guards restricted by those
// that take precedence over them, their disjunction and the conjunctions of
// their pairs, with the covers of its findings' texts, may hold that many
// nodes alive at once, and the restrictions, disjunction and conjunctions
// may make that many in all. The guards themselves are read before, as
// their texts say. A state past it is named as not checked, and the check
// goes on with the next state: the disjunction of guards over many
// variables, in an order that interleaves them, grows past any memory or
// takes minutes otherwise. The budget lies above what every state of the
// checks that ended without it needed, and keeps a state to some seconds
// (the README gives the figures).
constexpr int64_t default_state_node_budget = int64_t(1) << 21;
std::atomic<int64_t> state_node_budget{default_state_node_budget};

// What a state past its budget throws, besides bdd_node_limit_reached.
struct state_too_large {};

// The diagrams of one state while it lives: the manager's node limit set
// for them (a check holds no diagram from one state to the next, so the
// nodes alive when a state begins are the variables' own), and the nodes
// that its operations make counted.
class state_diagrams {
 public:
  explicit state_diagrams(bddpp_manager& manager)
      : manager_(manager), budget_(state_node_budget.load(std::memory_order_relaxed)) {
    manager_.Set_node_limit(saturating::add(manager_.Nb_vars() + 1, budget_));
  }
  ~state_diagrams() { manager_.Set_node_limit(0); }
  state_diagrams(const state_diagrams&) = delete;
  state_diagrams& operator=(const state_diagrams&) = delete;
  bddpp_manager& manager() { return manager_; }
  // f and g, and f or g, their nodes counted.
  bdd conjunction(const bdd& f, const bdd& g) {
    return counted([&] { return manager_.Bdd_and(f, g); });
  }
  bdd disjunction(const bdd& f, const bdd& g) {
    return counted([&] { return manager_.Bdd_or(f, g); });
  }

 private:
  template <class Operation>
  bdd counted(Operation operation) {
    const int64_t before = manager_.Bdd_total_size();
    bdd result = operation();
    made_ = saturating::add(made_, manager_.Bdd_total_size() - before);
    if (made_ > budget_) throw state_too_large();
    return result;
  }
  bddpp_manager& manager_;
  int64_t budget_;
  int64_t made_ = 0;
};

// Each guard without the guards that take precedence over it: those of a
// smaller priority not below `lowest_ranked` (0 or 1).
std::vector<bdd> restricted_guards(state_diagrams& work, const StateGuards& s, int lowest_ranked) {
  std::vector<bdd> restricted;
  const size_t n = s.guards.size();
  for (size_t k = 0; k < n; ++k) {
    bdd r = s.guards[k];
    for (size_t p = 0; p < n; ++p)
      if (p != k && s.priorities[p] >= lowest_ranked && s.priorities[p] < s.priorities[k]) {
        const bdd not_p = work.manager().Bdd_not(s.guards[p]);
        r = work.conjunction(r, not_p);
      }
    restricted.push_back(r);
  }
  return restricted;
}

// The disjunction of the functions, from zero, in list order.
bdd disjunction(state_diagrams& work, const std::vector<bdd>& functions) {
  bdd d = work.manager().Bdd_zero();
  for (const bdd& f : functions) d = work.disjunction(d, f);
  return d;
}

// Bounds on the work of the covers that the findings print, by level (see
// bddpp_manager::Set_cover_level_bounds; a unit takes some 0.04 to 0.3 us):
// a finding whose mode-2 cover passes the level-2 bound is printed as its
// mode-1 cover, one past the level-1 bound as its disjoint cover, and only
// one past the level-0 bound is not printed at all. A finding is a message
// to be read, and a check prints one for every gap and overlap of every
// state: the bounds are well below those of mesquel, which prints code.
// Without them the primes of the gap of a state with four self-loops of
// four literals each (four variables apiece) take a minute and a half, and
// seven such loops fill the memory; with them the first prints its mode-2
// cover in a tenth of a second, the second its mode-1 cover (16,384 cubes,
// 1.5 MB) in half a second.
// - Level 2 (2^22): the expansion tree of the primes, some seconds at most.
// - Level 1 (2^22): the disjoint cubes widened, some 20,000 of them.
// - Level 0 (2^20): the disjoint cover, some thousands of cubes; one sure
//   to pass the bound is refused before its first cube.
const int64_t finding_cover_bound[3] = {int64_t(1) << 20, int64_t(1) << 22, int64_t(1) << 22};

// The text of a function in the findings of state `state`: products joined
// by " or ", literals by " and ", "not " before a negated variable. The
// cover steps down past its bounds, which the error stream notes; empty,
// with `printed` false, when even the disjoint cover passes its bound.
String finding_text(bddpp_manager& manager, const bdd& f, int mode, const String& state,
                    bool& printed) {
    String text = manager.Print_sop_to_String(" or ", " and ", "not ", "", f, mode);
    printed = !manager.Cover_given_up();
    if (!printed)
        return "";
    if (manager.Cover_stepped_down())
        std::cerr << "the sum of products of a finding in state \"" << state
                  << "\" is too large to print at "
                  << bddpp_manager::Cover_levels_tried(mode, manager.Cover_mode_written())
                  << ": written at level " << manager.Cover_mode_written() << std::endl;
    return text;
}

// What a finding's line says in place of " when " and a text too large to
// print.
String not_printed(int mode) {
    return " in cases whose sum of products is too large to print (" +
           bddpp_manager::Cover_levels_tried(mode, -1) + " tried)";
}

// The end of a finding's line: " when " and the text, or not_printed.
String finding_end(bddpp_manager& manager, const bdd& f, int mode, const String& state) {
    bool printed = false;
    const String text = finding_text(manager, f, mode, state, printed);
    return printed ? " when " + text : not_printed(mode);
}

// The work that one check may spend on the texts it writes, all together:
// the units of the covers' work that the bounds above count
// (bddpp_manager::Cover_work_done) plus the bytes of the texts. Each text
// is bounded on its own, but a check of many states writes many of them:
// 200 states of 10 transitions each, whose guards torvane made of
// comparisons over a few numeric inputs, have some 150 gaps and 9,000
// overlaps, whose texts took some 2,000 million units and 200 MB, a minute
// of work or more. A finding asked for once the budget is spent is named
// without its text: its state and, for an overlap, its two transitions.
// The text under way when the budget runs out is written whole, so that a
// check passes the budget by one text at most (some 10 million units), and
// a check that stays within it writes what it wrote without it. The guards
// of the self-loops of the auto-completion form are what that form makes,
// not findings: each is written under its own bound whatever the budget,
// and counted against it, so that the overlaps after it are named. Some
// 2^25 units take 1 to 10 s.
const int64_t check_text_budget = int64_t(1) << 25;

// The budget of one check's texts, counted from where the manager's cover
// work stood when the check began.
class text_budget {
public:
    explicit text_budget(const bddpp_manager& manager)
        : manager_(manager), work_at_start_(manager.Cover_work_done()) {}
    // Whether the texts of the check have spent the budget.
    bool spent() const {
        return saturating::add(manager_.Cover_work_done() - work_at_start_, bytes_) >=
               check_text_budget;
    }
    // Counts the bytes of a text written.
    void count(const String& text) {
        bytes_ = saturating::add(bytes_, static_cast<int64_t>(text.size()));
    }

private:
    const bddpp_manager& manager_;
    int64_t work_at_start_;
    int64_t bytes_ = 0;
};

// What a finding's line says in place of its text once the budget is
// spent.
const char* const budget_spent =
    " in cases whose sum of products is not printed (the check's budget for sums of products is "
    "spent)";

// The two transitions of an overlap named without its text.
String transitions_pair(int first, int second) {
    return " (transitions " + std::to_string(first) + " and " + std::to_string(second) + ")";
}

// The end of a finding's line as finding_end writes it, the text counted
// against the budget; once the budget is spent, `naming` (what names the
// finding beside its state) and budget_spent.
String budgeted_end(bddpp_manager& manager, text_budget& budget, const bdd& f, int mode,
                    const String& state, const String& naming = "") {
    if (budget.spent())
        return naming + budget_spent;
    const String end = finding_end(manager, f, mode, state);
    budget.count(end);
    return end;
}

// The manager of one check, with a variable per name and the findings'
// cover bounds.
void prepare_manager(bddpp_manager& manager,
                     const std::vector<qel_declaration_variables>& inputs,
                     const std::vector<qel_declaration_variables>& locals,
                     const std::vector<qel_declaration_pres>& pres) {
    create_variables(manager, inputs, locals, pres);
    manager.Set_cover_level_bounds(finding_cover_bound[0], finding_cover_bound[1],
                                   finding_cover_bound[2]);
}

// What a check says of a state whose diagrams pass the budget, after
// "ERROR: in state <name> :" and a line end.
String not_checked() {
  return "  not checked (too large: its diagrams need more than " +
         std::to_string(state_node_budget.load(std::memory_order_relaxed)) + " nodes)";
}

}  // namespace

int64_t qel_tpen_fichier::set_state_node_budget(int64_t nodes) {
  return state_node_budget.exchange(nodes > 0 ? nodes : default_state_node_budget);
}

int qel_tpen_fichier::test_determinisme(String& report) const {
    report = "";
    int result = 1;
    if (model_ == -1) {
        report = "Automaton Model undefined ...";
        return 0;
    }
    bddpp_manager manager;
    prepare_manager(manager, inputs_, locals_, pres_);
    text_budget budget(manager);
    for (int j = 0; j < nbr_etats(); ++j) {
        StateGuards s;
        for (int index = 0; index < nbr_transitions(); ++index) {
            const qel_tpen_transition& t = transitions_[static_cast<size_t>(index)];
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
            s.transitions.push_back(index);
        }
        if (s.guards.empty())
            continue;
        effective_priorities(s.priorities);
        const String name = states_[static_cast<size_t>(j)].mon_nom();
        // The findings of a state given up stay reported: each holds.
        auto given_up = [&] {
            report += "ERROR: in state " + name + " :\n" + not_checked() + "\n";
            result = 0;
        };
        try {
            state_diagrams work(manager);
            const std::vector<bdd> restricted = restricted_guards(work, s, 0);
            if (model_ == 0 || model_ == 1) {
                const bdd d = disjunction(work, restricted);
                if (!manager.Bdd_is_tautology(d, 1)) {
                    const bdd missing = manager.Bdd_not(d);
                    report += "ERROR: in state " + name + " :\n" + "  behavior not defined" +
                              budgeted_end(manager, budget, missing, 2, name) + "\n";
                    result = 0;
                }
            }
            for (size_t k = 0; k < restricted.size(); ++k)
                for (size_t p = k + 1; p < restricted.size(); ++p) {
                    const bdd both = work.conjunction(restricted[k], restricted[p]);
                    if (!manager.Bdd_is_tautology(both, 0)) {
                        const String pair = transitions_pair(s.transitions[k], s.transitions[p]);
                            report += "ERROR: in state " + name + " :\n" +
                                  "  several behaviors possible" +
                                  budgeted_end(manager, budget, both, 2, name, pair) + "\n\n";
                        result = 0;
                    }
                }
        } catch (const bdd_node_limit_reached&) {
            given_up();
        } catch (const state_too_large&) {
            given_up();
        }
    }
    return result;
}

int qel_tpen_fichier::test_determinisme_avec_auto_completion() {
    int result = 1;
    if (model_ == -1)
        return 1;
    bddpp_manager manager;
    prepare_manager(manager, inputs_, locals_, pres_);
    text_budget budget(manager);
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
            s.transitions.push_back(t);
        }
        if (s.guards.empty())
            continue;
        effective_priorities(s.priorities);
        const String name = states_[static_cast<size_t>(j)].mon_nom();
        // Whether the gap of the state was worked out (and its self-loop
        // added when it has one) before the state was given up.
        bool gap_done = false;
        auto given_up = [&] {
            std::cerr << "ERROR: in state " << name << " :\n"
                      << not_checked() << (gap_done ? "" : ": no self-loop added") << "\n"
                      << std::endl;
            result = 0;
        };
        try {
            state_diagrams work(manager);
            const std::vector<bdd> restricted = restricted_guards(work, s, 1);
            const bdd d = disjunction(work, restricted);
            if (!manager.Bdd_is_tautology(d, 1)) {
                const bdd missing = manager.Bdd_not(d);
                bool printed = false;
                const String guard = finding_text(manager, missing, 0, name, printed);
                budget.count(guard);
                if (printed) {
                    qel_tpen_transition loop(j, j, 0.0, 0.0);
                    loop.modif_receptivite(guard);
                    add_fin_transition(loop);
                } else {
                    // a guard too large to write completes nothing
                    std::cerr << "ERROR: in state " << name << " :\n"
                              << "  behavior not defined" << not_printed(0)
                              << ": no self-loop added\n"
                              << std::endl;
                    result = 0;
                }
            }
            gap_done = true;
            for (size_t k = 0; k < restricted.size(); ++k)
                for (size_t p = k + 1; p < restricted.size(); ++p) {
                    const bdd both = work.conjunction(restricted[k], restricted[p]);
                    if (!manager.Bdd_is_tautology(both, 0)) {
                        const String pair = transitions_pair(s.transitions[k], s.transitions[p]);
                            const String end = budgeted_end(manager, budget, both, 2, name, pair);
                        std::cerr << "ERROR: in state " << name << " :\n"
                                  << "  several behaviors possible" << end << "\n"
                                  << std::endl;
                        result = 0;
                    }
                }
        } catch (const bdd_node_limit_reached&) {
            given_up();
        } catch (const state_too_large&) {
            given_up();
        }
    }
    return result;
}
