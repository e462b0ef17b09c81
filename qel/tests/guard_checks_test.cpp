// The guard checks: well-formedness of one guard, completeness and
// determinism of the guards of every state, against a brute-force
// enumeration of the inputs.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "bddpp.h"
#include "qel_test_util.h"

namespace {

using qel_test::read_text;

// Runs f with stderr captured; returns what was written there.
template <class F>
String stderr_of(F f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}

// ---------------------------------------------------------------------------
// expression_valide

TEST(GuardCheck, WellFormedGuards) {
    const auto r = read_text("Name: m : synccharts_model:; Type: ; Input: a: bool, b: bool, "
                             "c: bool, x: int, cmp_0: bool; Sensor: ; Output: ; Local: l: bool; "
                             "Variable: ; Run: ; Function: ; Constant: ; Pre: pa a ---; Action: ; "
                             "Star: ; Transition: ;");
    ASSERT_TRUE(r.file) << r.err;
    const struct {
        const char* guard;
        bool valid;
    } cases[] = {
        {"a and not [b or c]", true},
        {"a and 12", true},
        {"a and x", true},  // a name declared nowhere passes: a check of structure
        {"l or pa or tick or 1 or 0", true},
        {"a b", false},
        {"(a or b", false},
        {"a and", false},
        {"", false},
        // Every comparison operator of the guards, with or without blanks.
        {"x > 3", true},
        {"x >= 3", true},
        {"x>=3 and x<=10", true},
        {"x == 3 or x != 4", true},
        {"a and (x + 2 >= 3 * x)", true},
        {"x < 3", true},
        {"x >= >= 3", false},
        {"x = 3", false},
        {"x >== 3", false},
        {"x ! = 3", false},
        {"x >= cmp_0", true},  // a declared name that looks like the stand-in
        {"x >= ", false},
    };
    for (const auto& c : cases) {
        bool valid = false;
        stderr_of([&] { valid = r.file->expression_valide(c.guard); });
        EXPECT_EQ(valid, c.valid) << c.guard;
    }
}

// ---------------------------------------------------------------------------
// Brute-force reference

// A guard as a truth table over n Boolean inputs: bit x of `table` is the
// value under the assignment x (bit i of x is input i).
struct Guard {
    uint32_t table;
    int priority;  // 0 none, -1 lowest, n > 0 rank
};

const char* const input_names[] = {"b", "a", "d", "c"};  // creation order, not sorted

// The guard's text: its minterms joined by " or ", or "0" / "1".
String guard_text(uint32_t table, int n) {
    const uint32_t all = (1u << (1u << n)) - 1;
    if ((table & all) == 0)
        return "0";
    if ((table & all) == all)
        return "1";
    String text;
    for (uint32_t x = 0; x < (1u << n); ++x) {
        if (!((table >> x) & 1))
            continue;
        if (!text.empty())
            text += " or ";
        for (int i = 0; i < n; ++i) {
            if (i)
                text += " and ";
            if (!((x >> i) & 1))
                text += "not ";
            text += input_names[i];
        }
    }
    return text;
}

// The truth table of a sum of products written by the checks (" or ",
// " and ", "not "); checks that the literals of each product follow the
// order of the inputs. -1 when the text is not of that form.
int64_t sop_table(const String& text, int n) {
    const uint32_t all = (1u << (1u << n)) - 1;
    if (text == "0")
        return 0;
    if (text == "1")
        return all;
    uint32_t table = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find(" or ", pos);
        if (end == String::npos)
            end = text.size();
        const String product = text.substr(pos, end - pos);
        uint32_t cube = all;
        int last = -1;
        size_t q = 0;
        while (q <= product.size()) {
            size_t e = product.find(" and ", q);
            if (e == String::npos)
                e = product.size();
            String literal = product.substr(q, e - q);
            const bool negative = literal.rfind("not ", 0) == 0;
            if (negative)
                literal = literal.substr(4);
            int var = -1;
            for (int i = 0; i < n; ++i)
                if (literal == input_names[i])
                    var = i;
            if (var <= last)
                return -1;
            last = var;
            uint32_t lit = 0;
            for (uint32_t x = 0; x < (1u << n); ++x)
                if ((((x >> var) & 1) != 0) != negative)
                    lit |= 1u << x;
            cube &= lit;
            q = e + 5;
        }
        table |= cube;
        pos = end + 4;
    }
    return table;
}

// The effective priorities: -1 becomes one more than the largest (at least 0).
std::vector<int> effective(const std::vector<Guard>& guards) {
    int largest = 0;
    for (const Guard& g : guards)
        largest = std::max(largest, g.priority);
    std::vector<int> p;
    for (const Guard& g : guards)
        p.push_back(g.priority == -1 ? largest + 1 : g.priority);
    return p;
}

// Each guard restricted by the guards of a smaller priority not below
// `lowest_ranked`, evaluated point by point.
std::vector<uint32_t> restricted(const std::vector<Guard>& guards, int lowest_ranked, int n) {
    const std::vector<int> p = effective(guards);
    std::vector<uint32_t> r;
    for (size_t k = 0; k < guards.size(); ++k) {
        uint32_t t = 0;
        for (uint32_t x = 0; x < (1u << n); ++x) {
            bool fires = (guards[k].table >> x) & 1;
            for (size_t q = 0; q < guards.size(); ++q)
                if (q != k && p[q] >= lowest_ranked && p[q] < p[k] && ((guards[q].table >> x) & 1))
                    fires = false;
            if (fires)
                t |= 1u << x;
        }
        r.push_back(t);
    }
    return r;
}

// One finding expected in a report: a state, a kind and the set of inputs.
struct Finding {
    String state;
    bool several;  // "several behaviors possible" (else "behavior not defined")
    uint32_t set;
};

// Reads the findings of a report; fails the test on any text that is not one.
std::vector<Finding> read_findings(const String& report, int n) {
    std::vector<Finding> out;
    size_t pos = 0;
    const String head = "ERROR: in state ";
    while (pos < report.size()) {
        EXPECT_EQ(report.compare(pos, head.size(), head), 0) << report.substr(pos);
        if (report.compare(pos, head.size(), head) != 0)
            return out;
        pos += head.size();
        const size_t colon = report.find(" :\n", pos);
        Finding f;
        f.state = report.substr(pos, colon - pos);
        pos = colon + 3;
        const String missing = "  behavior not defined when ";
        const String several = "  several behaviors possible when ";
        if (report.compare(pos, missing.size(), missing) == 0) {
            f.several = false;
            pos += missing.size();
        } else {
            EXPECT_EQ(report.compare(pos, several.size(), several), 0) << report.substr(pos);
            f.several = true;
            pos += several.size();
        }
        const size_t end = report.find('\n', pos);
        const int64_t set = sop_table(report.substr(pos, end - pos), n);
        EXPECT_GE(set, 0) << report.substr(pos, end - pos);
        f.set = static_cast<uint32_t>(set);
        pos = end + 1;
        if (f.several) {
            EXPECT_EQ(report[pos], '\n');
            ++pos;
        }
        out.push_back(f);
    }
    return out;
}

// A file object of that model with inputs b, a, d, c (the first n) and
// states S0, S1, ... each with its guards as outgoing transitions to state
// 0. With `prefixes`, the priorities are written at the head of the guard
// texts ("<other> ", "<n> ") and the priority fields are 0.
std::unique_ptr<qel_tpen_fichier> automaton(int model, int n,
                                            const std::vector<std::vector<Guard>>& states,
                                            bool prefixes) {
    auto f = std::make_unique<qel_tpen_fichier>();
    f->def_modele(model);
    for (int i = 0; i < n; ++i)
        f->add_fin_input(qel_declaration_variables("bool", input_names[i]));
    for (size_t s = 0; s < states.size(); ++s) {
        const String name = "S" + std::to_string(s);
        f->add_fin_etat(qel_tpen_etat(1, &name, 0, 0, qel_run_instance(), nullptr));
    }
    f->add_fin_transition(qel_tpen_transition(-1, 0, 1, 0, 0, 0, "1", {}));
    for (size_t s = 0; s < states.size(); ++s)
        for (const Guard& g : states[s]) {
            String text = guard_text(g.table, n);
            int field = g.priority;
            if (prefixes) {
                field = 0;
                if (g.priority == -1)
                    text = "<other> " + text;
                else if (g.priority > 0)
                    text = "<" + std::to_string(g.priority) + "> " + text;
            }
            f->add_fin_transition(
                qel_tpen_transition(static_cast<int>(s), 0, 1, 0, 0, field, text, {}));
        }
    return f;
}

// Random states: up to 4 guards each, priorities among 0, -1, 1, 2, 3, and
// now and then a constant guard.
std::vector<std::vector<Guard>> random_states(std::mt19937& rng, int n, int count) {
    const uint32_t all = (1u << (1u << n)) - 1;
    std::vector<std::vector<Guard>> states(static_cast<size_t>(count));
    const int priorities[] = {0, 0, -1, 1, 2, 3};
    for (auto& s : states) {
        const int guards = static_cast<int>(rng() % 5);
        for (int k = 0; k < guards; ++k) {
            uint32_t table = rng() & all;
            if (rng() % 8 == 0)
                table = (rng() % 2) ? all : 0;
            s.push_back({table, priorities[rng() % 6]});
        }
    }
    return states;
}

TEST(Determinism, AgreesWithEnumerationOfTheInputs) {
    std::mt19937 rng(20261212);
    for (int round = 0; round < 300; ++round) {
        const int n = 1 + static_cast<int>(rng() % 4);
        const int model = static_cast<int>(rng() % 4);
        const auto states = random_states(rng, n, 1 + static_cast<int>(rng() % 3));
        const auto f = automaton(model, n, states, false);
        const uint32_t all = (1u << (1u << n)) - 1;

        std::vector<Finding> expected;
        for (size_t s = 0; s < states.size(); ++s) {
            if (states[s].empty())
                continue;
            const auto r = restricted(states[s], 0, n);
            uint32_t covered = 0;
            for (uint32_t t : r)
                covered |= t;
            const String name = "S" + std::to_string(s);
            if ((model == 0 || model == 1) && covered != all)
                expected.push_back({name, false, all & ~covered});
            for (size_t k = 0; k < r.size(); ++k)
                for (size_t p = k + 1; p < r.size(); ++p)
                    if (r[k] & r[p])
                        expected.push_back({name, true, r[k] & r[p]});
        }

        String report;
        int result = -1;
        stderr_of([&] { result = f->test_determinisme(report); });
        EXPECT_EQ(result, expected.empty() ? 1 : 0);
        const auto found = read_findings(report, n);
        ASSERT_EQ(found.size(), expected.size()) << report;
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].state, expected[i].state) << report;
            EXPECT_EQ(found[i].several, expected[i].several) << report;
            EXPECT_EQ(found[i].set, expected[i].set) << report;
        }
    }
}

TEST(Determinism, AutoCompletionAgreesWithEnumerationOfTheInputs) {
    std::mt19937 rng(1212);
    for (int round = 0; round < 300; ++round) {
        const int n = 1 + static_cast<int>(rng() % 4);
        const int model = static_cast<int>(rng() % 4);
        const auto states = random_states(rng, n, 1 + static_cast<int>(rng() % 3));
        const auto f = automaton(model, n, states, true);
        const uint32_t all = (1u << (1u << n)) - 1;
        const int before = f->nbr_transitions();

        std::vector<Finding> several;
        std::vector<std::pair<int, uint32_t>> completions;  // state, missing set
        for (size_t s = 0; s < states.size(); ++s) {
            if (states[s].empty())
                continue;
            const auto r = restricted(states[s], 1, n);
            uint32_t covered = 0;
            for (uint32_t t : r)
                covered |= t;
            if (covered != all)
                completions.push_back({static_cast<int>(s), all & ~covered});
            for (size_t k = 0; k < r.size(); ++k)
                for (size_t p = k + 1; p < r.size(); ++p)
                    if (r[k] & r[p])
                        several.push_back({"S" + std::to_string(s), true, r[k] & r[p]});
        }

        int result = -1;
        const String err = stderr_of([&] { result = f->test_determinisme_avec_auto_completion(); });
        EXPECT_EQ(result, several.empty() ? 1 : 0);
        const auto found = read_findings(err, n);
        ASSERT_EQ(found.size(), several.size()) << err;
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].state, several[i].state);
            EXPECT_EQ(found[i].set, several[i].set);
        }
        // One self-loop per incomplete state, strong, priority 0, no action,
        // guarded by what is missing.
        ASSERT_EQ(f->nbr_transitions(), before + static_cast<int>(completions.size()));
        for (size_t i = 0; i < completions.size(); ++i) {
            const qel_tpen_transition& t = f->ma_table_transitions()[before + static_cast<int>(i)];
            EXPECT_EQ(t.mon_ident_etat_amont(), completions[i].first);
            EXPECT_EQ(t.mon_ident_etat_aval(), completions[i].first);
            EXPECT_EQ(t.mon_type_trans(), 1);
            EXPECT_EQ(t.ma_priorite(), 0);
            EXPECT_TRUE(t.mes_actions().empty());
            EXPECT_EQ(sop_table(t.ma_receptivite(), n), completions[i].second)
                << t.ma_receptivite();
        }
        // Completed states stay complete: a second run adds nothing.
        const int after = f->nbr_transitions();
        stderr_of([&] { f->test_determinisme_avec_auto_completion(); });
        EXPECT_EQ(f->nbr_transitions(), after);
    }
}

// ---------------------------------------------------------------------------
// Report texts

// A file of that model with inputs b, a and one state named `name` with
// the guards (text, priority field).
std::unique_ptr<qel_tpen_fichier> one_state(int model, const String& name,
                                            const std::vector<std::pair<String, int>>& guards) {
    auto f = std::make_unique<qel_tpen_fichier>();
    f->def_modele(model);
    f->add_fin_input(qel_declaration_variables("bool", "b"));
    f->add_fin_input(qel_declaration_variables("bool", "a"));
    f->add_fin_etat(qel_tpen_etat(1, &name, 0, 0, qel_run_instance(), nullptr));
    for (const auto& g : guards)
        f->add_fin_transition(qel_tpen_transition(0, 0, 1, 0, 0, g.second, g.first, {}));
    return f;
}

TEST(Determinism, ReportTexts) {
    const struct {
        int model;
        String name;
        std::vector<std::pair<String, int>> guards;
        int result;
        String report;
    } cases[] = {
        {0, "S", {{"a", 0}, {"not a", 0}}, 1, ""},
        // b is restricted to "b and not a": no overlap, but "not a and not
        // b" is missing; literals follow the order of the inputs (b, a).
        {0, "S", {{"a", 1}, {"b", 2}}, 0,
         "ERROR: in state S :\n  behavior not defined when not b and not a\n"},
        {0, "S", {{"a", 0}, {"b", 0}}, 0,
         "ERROR: in state S :\n  behavior not defined when not b and not a\n"
         "ERROR: in state S :\n  several behaviors possible when b and a\n\n"},
        {2, "S", {{"a", 0}, {"b", 0}}, 0,
         "ERROR: in state S :\n  several behaviors possible when b and a\n\n"},
        {3, "", {{"a", 0}, {"b", 0}}, 0,
         "ERROR: in state  :\n  several behaviors possible when b and a\n\n"},
        // Two of the lowest priority restrict neither each other.
        {1, "S", {{"a", -1}, {"1", -1}}, 0,
         "ERROR: in state S :\n  several behaviors possible when a\n\n"},
        // Priority 0 takes precedence over priority 3.
        {0, "S", {{"a", 3}, {"a", 0}, {"not a", 5}}, 1, ""},
        // The lowest rank stays below the largest priority a field holds.
        {0, "S", {{"a", 2147483647}, {"b", 2147483647}, {"1", -1}}, 0,
         "ERROR: in state S :\n  several behaviors possible when b and a\n\n"},
        // Guards that do not parse are left out; the others are checked.
        {0, "S", {{"a and", 0}, {"", 0}, {"a / b", 0}, {"(a", 0}, {"z", 0}, {"a", 0}}, 0,
         "PARSING ERROR about transition :a and\n"
         "PARSING ERROR about transition :\n"
         "PARSING ERROR about transition :a / b\n"
         "PARSING ERROR about transition :(a\n"
         "PARSING ERROR about transition :z\n"
         "ERROR: in state S :\n  behavior not defined when not a\n"},
    };
    for (const auto& c : cases) {
        const auto f = one_state(c.model, c.name, c.guards);
        String report;
        int result = -1;
        stderr_of([&] { result = f->test_determinisme(report); });
        EXPECT_EQ(result, c.result) << c.report;
        EXPECT_EQ(report, c.report);
    }

    qel_tpen_fichier undefined;
    String report;
    EXPECT_EQ(undefined.test_determinisme(report), 0);
    EXPECT_EQ(report, "Automaton Model undefined ...");
}

TEST(Determinism, VariablesAreInputsLocalsThenPres) {
    const auto r = read_text("Name: m : pallido_model:; Type: ; Input: z: bool; Sensor: ; "
                             "Output: ; Local: y: bool, z: bool; Variable: ; Run: ; Function: ; "
                             "Constant: ; Pre: x y ---; Action: ; "
                             "Star: NS: \"S\" 0 0; Transition: From: 0 To: 0 Type: 1 By: : 0 0 0 "
                             "\"x and y\" / , From: 0 To: 0 Type: 1 By: : 0 0 0 \"z and x\" / ;");
    ASSERT_TRUE(r.file) << r.err;
    String report;
    stderr_of([&] { r.file->test_determinisme(report); });
    EXPECT_EQ(report, "ERROR: in state S :\n  several behaviors possible when z and y and x\n\n");
}

TEST(Determinism, AutoCompletionTexts) {
    // One transition "a": a self-loop guarded by "not a" is appended.
    auto f = one_state(0, "S", {{"a", 0}});
    int result = -1;
    String err = stderr_of([&] { result = f->test_determinisme_avec_auto_completion(); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(err, "");
    ASSERT_EQ(f->nbr_transitions(), 2);
    EXPECT_EQ(f->ma_table_transitions()[1].ma_receptivite(), "not a");
    EXPECT_EQ(f->ma_table_etats()[0].mes_transitions_post(), (std::list<int>{0, 1}));

    // The priorities come from the texts; priority 0 does not take
    // precedence here, and a priority field is not read.
    f = one_state(3, "S", {{"<3> a", 0}, {"a", 7}, {"not a", 0}});
    err = stderr_of([&] { result = f->test_determinisme_avec_auto_completion(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(err, "ERROR: in state S :\n  several behaviors possible when a\n\n");
    EXPECT_EQ(f->nbr_transitions(), 3);

    // "<other>": the lowest priority, restricted by every ranked guard.
    f = one_state(1, "S", {{"<other> 1", 0}, {"<1> a", 0}, {"<2> b", 0}});
    err = stderr_of([&] { result = f->test_determinisme_avec_auto_completion(); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(err, "");
    EXPECT_EQ(f->nbr_transitions(), 3);

    // A guard that does not parse is reported and left out.
    f = one_state(0, "S", {{"a or", 0}});
    err = stderr_of([&] { result = f->test_determinisme_avec_auto_completion(); });
    EXPECT_EQ(result, 0);
    EXPECT_NE(err.find("PARSING ERROR about transition :a or\n"), String::npos);
    EXPECT_EQ(f->nbr_transitions(), 1);

    qel_tpen_fichier undefined;
    undefined.add_fin_etat(qel_tpen_etat());
    undefined.add_fin_transition(qel_tpen_transition(0, 0, 0, 0));
    EXPECT_EQ(undefined.test_determinisme_avec_auto_completion(), 1);
    EXPECT_EQ(undefined.nbr_transitions(), 1);
}

}  // namespace

namespace {

TEST(Determinism, CompletedFileIsWrittenBack) {
    auto r = qel_test::read_text(qel_test::read_file(TEST_DATA_DIR "/qel/completion.qel"),
                                 "completion.qel");
    ASSERT_TRUE(r.file) << r.err;
    int result = -1;
    const String err = stderr_of([&] { result = r.file->test_determinisme_avec_auto_completion(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(err, "ERROR: in state Opening :\n  several behaviors possible when open and close\n\n");
    EXPECT_EQ(qel_test::qel_text(*r.file, "door"),
              qel_test::read_file(TEST_DATA_DIR "/qel/expected/completion.qel"));
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Findings too large for their covers

// A basic automaton with one state S and `loops` self-loops, loop l guarded
// by the conjunction of its own `literals` inputs x<l>_<k>; with `prefixes`,
// each guard starts with "<1> " (the auto-completion form reads it and
// lets no guard restrict another). The gap of S is the conjunction over the
// loops of "not every input of the loop": its primes, one input of each
// loop negated, number literals^loops.
std::unique_ptr<qel_tpen_fichier> loops_state(int loops, int literals, bool prefixes) {
    auto f = std::make_unique<qel_tpen_fichier>();
    f->def_modele(0);
    for (int l = 0; l < loops; ++l)
        for (int k = 0; k < literals; ++k)
            f->add_fin_input(qel_declaration_variables(
                "bool", "x" + std::to_string(l) + "_" + std::to_string(k)));
    const String name = "S";
    f->add_fin_etat(qel_tpen_etat(1, &name, 0, 0, qel_run_instance(), nullptr));
    for (int l = 0; l < loops; ++l) {
        String guard = prefixes ? "<1> " : "";
        for (int k = 0; k < literals; ++k)
            guard += String(k ? " and " : "") + "x" + std::to_string(l) + "_" + std::to_string(k);
        f->add_fin_transition(qel_tpen_transition(0, 0, 1, 0, 0, 0, guard, {}));
    }
    return f;
}

// Whether a sum of products printed by the checks is the gap of
// loops_state, read back by the guard parser.
bool is_gap(const String& text, int loops, int literals) {
    bddpp_manager m;
    bdd guards = m.Bdd_zero();
    for (int l = 0; l < loops; ++l) {
        bdd cube = m.Bdd_one();
        for (int k = 0; k < literals; ++k)
            cube = m.Bdd_and(cube, m.New_var_last("x" + std::to_string(l) + "_" + std::to_string(k)));
        guards = m.Bdd_or(guards, cube);
    }
    int error = 1;
    const bdd read = m.Parse_expression(text, &error);
    return error == 0 && read == m.Bdd_not(guards);
}

// The text of a report after `head` up to the line end.
String line_after(const String& report, const String& head) {
    const size_t at = report.find(head);
    if (at == String::npos)
        return "";
    const size_t start = at + head.size();
    return report.substr(start, report.find('\n', start) - start);
}

// The gap of S (and its overlaps, each a cube) whatever its size: printed at
// level 2 while its primes are few, at a lower level, noted on stderr, past
// the bounds, and named without a text past level 0. The check ends and
// says so instead of filling the memory.
TEST(Determinism, FindingsStepDownPastTheirBounds) {
    const struct {
        int loops;
        const char* note;  // on stderr; "" for none
        bool printed;
    } cases[] = {
        {4, "", true},  // 256 primes
        {7, "the sum of products of a finding in state \"S\" is too large to print at level 2: "
            "written at level 1\n",
         true},  // 16,384 primes
        {12, "", false},  // 16,777,216 primes, as many disjoint cubes
    };
    for (const auto& c : cases) {
        const auto f = loops_state(c.loops, 4, false);
        String report;
        int result = -1;
        const String err = stderr_of([&] { result = f->test_determinisme(report); });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(err, c.note) << c.loops;
        const String gap = line_after(report, "ERROR: in state S :\n  behavior not defined");
        if (c.printed) {
            ASSERT_EQ(gap.compare(0, 6, " when "), 0) << gap.substr(0, 200);
            EXPECT_TRUE(is_gap(gap.substr(6), c.loops, 4)) << c.loops;
        } else {
            EXPECT_EQ(gap, " in cases whose sum of products is too large to print (levels 2, 1 "
                           "and 0 tried)");
        }
        // the overlaps, one a pair of loops, each the cube of both
        const int pairs = c.loops * (c.loops - 1) / 2;
        size_t overlaps = 0;
        for (size_t at = 0; (at = report.find("  several behaviors possible when ", at)) != String::npos;
             ++at)
            ++overlaps;
        EXPECT_EQ(overlaps, static_cast<size_t>(pairs)) << c.loops;
    }
}

// The self-loop that completes S is written as the disjoint cover of the
// gap; one past the level-0 bound is not added, and the state is named
// (before the overlaps of the loops, which the check reports as ever).
TEST(Determinism, AutoCompletionAddsNoGuardPastItsBound) {
    const String refusal = "ERROR: in state S :\n  behavior not defined in cases whose sum of "
                           "products is too large to print (level 0 tried): no self-loop added\n\n";
    auto f = loops_state(4, 4, true);
    int result = -1;
    String err = stderr_of([&] { result = f->test_determinisme_avec_auto_completion(); });
    EXPECT_EQ(result, 0);  // the loops overlap
    EXPECT_EQ(err.find("too large"), String::npos);
    ASSERT_EQ(f->nbr_transitions(), 5);
    EXPECT_TRUE(is_gap(f->ma_table_transitions()[4].ma_receptivite(), 4, 4));

    f = loops_state(12, 4, true);
    err = stderr_of([&] { result = f->test_determinisme_avec_auto_completion(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(err.substr(0, refusal.size()), refusal);
    EXPECT_EQ(f->nbr_transitions(), 12);
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// The texts of a check bounded as a whole

// The guard of the transitions of state s in budget_model: that no loop of
// 4 literals holds, over inputs x<l>_<k> (4 loops), the literal of x<l>_<k>
// negated where bit 4l + k of s is set. Its sum of products has 256 primes
// (some 2 million units of cover work, 13 KB), and it differs from one
// state to the next.
String no_loop_guard(int s) {
    String guard;
    for (int l = 0; l < 4; ++l) {
        guard += String(l ? " and " : "") + "not (";
        for (int k = 0; k < 4; ++k)
            guard += String(k ? " and " : "") + ((s >> (4 * l + k)) & 1 ? "not " : "") + "x" +
                     std::to_string(l) + "_" + std::to_string(k);
        guard += ")";
    }
    return guard;
}

// A basic automaton of `states` states S0, S1, ..., each with `per_state`
// self-loops guarded by no_loop_guard of its own number (of 0 in every
// state with `one_guard`), after an initial transition: each pair of loops
// of a state overlaps on the whole guard, and the gap of a state is that
// one loop holds (4 cubes). With `prefixes`, "<1> " heads each guard.
std::unique_ptr<qel_tpen_fichier> budget_model(int states, int per_state, bool one_guard,
                                               bool prefixes) {
    auto f = std::make_unique<qel_tpen_fichier>();
    f->def_modele(0);
    for (int l = 0; l < 4; ++l)
        for (int k = 0; k < 4; ++k)
            f->add_fin_input(qel_declaration_variables(
                "bool", "x" + std::to_string(l) + "_" + std::to_string(k)));
    for (int s = 0; s < states; ++s) {
        const String name = "S" + std::to_string(s);
        f->add_fin_etat(qel_tpen_etat(1, &name, 0, 0, qel_run_instance(), nullptr));
    }
    f->add_fin_transition(qel_tpen_transition(-1, 0, 1, 0, 0, 0, "1", {}));
    for (int s = 0; s < states; ++s)
        for (int t = 0; t < per_state; ++t)
            f->add_fin_transition(qel_tpen_transition(
                s, s, 1, 0, 0, 0, (prefixes ? "<1> " : "") + no_loop_guard(one_guard ? 0 : s),
                {}));
    return f;
}

// Whether a text printed by the checks is, read back, the function of the
// guard text (both over the inputs of budget_model). A pair met again
// gives the answer it gave.
bool same_function(const String& text, const String& guard) {
    static std::map<std::pair<String, String>, bool> known;
    const auto found = known.find({text, guard});
    if (found != known.end())
        return found->second;
    bddpp_manager m;
    for (int l = 0; l < 4; ++l)
        for (int k = 0; k < 4; ++k)
            m.New_var_last("x" + std::to_string(l) + "_" + std::to_string(k));
    int error = 1;
    const bdd read = m.Parse_expression(text, &error);
    int guard_error = 1;
    const bdd expected = m.Parse_expression(guard, &guard_error);
    return known[{text, guard}] = error == 0 && guard_error == 0 && read == expected;
}

// One finding of a report or of the error stream: its state, its line and
// the text after " when " (empty when it is named without it).
struct ReportedFinding {
    String state, line, text;
};

// The findings of a text of "ERROR: in state " blocks.
std::vector<ReportedFinding> findings_of(const String& report) {
    std::vector<ReportedFinding> out;
    const String head = "ERROR: in state ";
    for (size_t at = report.find(head); at != String::npos; at = report.find(head, at + 1)) {
        const size_t colon = report.find(" :\n", at);
        const size_t end = report.find('\n', colon + 3);
        ReportedFinding f;
        f.state = report.substr(at + head.size(), colon - at - head.size());
        f.line = report.substr(colon + 3, end - colon - 3);
        const size_t when = f.line.find(" when ");
        if (when != String::npos)
            f.text = f.line.substr(when + 6);
        out.push_back(f);
    }
    return out;
}

const String budget_spent = " in cases whose sum of products is not printed (the check's budget "
                            "for sums of products is spent)";

// Many findings, each within the bounds of its text, pass the budget of the
// check's texts: by the work of their covers (each state's overlap has a
// cover of its own), or by the bytes of the texts (every overlap is the
// same function, its text read again). Every finding is still reported, in
// the same order; those asked for once the budget is spent are named
// without their text: the state, and the two transitions of an overlap.
// The findings before are printed as they were: a check of the first
// states alone, within the budget, prints what the larger one printed.
TEST(Determinism, FindingsPastTheCheckBudgetAreNamedWithoutText) {
    const struct {
        int states, per_state;
        bool one_guard;
    } cases[] = {
        {18, 2, false},  // some 2 million units a state
        {1, 72, true},   // 2,556 overlaps of 13 KB, one cover
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.states) + " states of " + std::to_string(c.per_state));
        const auto f = budget_model(c.states, c.per_state, c.one_guard, false);
        String report;
        int result = -1;
        stderr_of([&] { result = f->test_determinisme(report); });
        EXPECT_EQ(result, 0);
        const auto found = findings_of(report);
        // a gap and per_state (per_state - 1) / 2 overlaps a state, in order
        const int pairs = c.per_state * (c.per_state - 1) / 2;
        ASSERT_EQ(found.size(), static_cast<size_t>(c.states * (1 + pairs)));
        size_t first_named = found.size();
        for (size_t i = 0; i < found.size(); ++i) {
            const int s = static_cast<int>(i) / (1 + pairs);
            int n = static_cast<int>(i) % (1 + pairs) - 1;  // the overlap, -1 the gap
            int k = 0;
            while (n >= c.per_state - 1 - k)
                n -= c.per_state - 1 - k++;
            const int first = 1 + s * c.per_state + k, second = first + 1 + n;
            const String guard = no_loop_guard(c.one_guard ? 0 : s);
            EXPECT_EQ(found[i].state, "S" + std::to_string(s));
            if (first_named == found.size() && !found[i].text.empty()) {
                // printed: the gap (no loop is taken) or the whole guard
                const bool gap = n < 0 && k == 0;
                EXPECT_EQ(found[i].line.rfind(gap ? "  behavior not defined when "
                                                  : "  several behaviors possible when ",
                                              0),
                          0u);
                EXPECT_TRUE(same_function(found[i].text, gap ? "not (" + guard + ")" : guard));
                continue;
            }
            if (first_named == found.size())
                first_named = i;
            if (i == 0 || (static_cast<int>(i) % (1 + pairs)) == 0)
                EXPECT_EQ(found[i].line, "  behavior not defined" + budget_spent);
            else
                EXPECT_EQ(found[i].line, "  several behaviors possible (transitions " +
                                             std::to_string(first) + " and " +
                                             std::to_string(second) + ")" + budget_spent);
        }
        // the budget cuts in past some 15 states' texts, or 2,000 texts
        EXPECT_GT(first_named, found.size() / 2);
        EXPECT_LT(first_named, found.size());
        if (c.states > 1) {
            String within;
            stderr_of([&] { budget_model(3, c.per_state, false, false)->test_determinisme(within); });
            EXPECT_EQ(report.substr(0, within.size()), within);
        }
    }
}

// The auto-completion form: every state gets its self-loop whatever the
// budget, whose guards count against it; the overlaps past the budget are
// named without their text.
TEST(Determinism, AutoCompletionPastTheCheckBudget) {
    const int states = 18;
    auto f = budget_model(states, 2, false, true);
    const int before = f->nbr_transitions();
    int result = -1;
    const String err = stderr_of([&] { result = f->test_determinisme_avec_auto_completion(); });
    EXPECT_EQ(result, 0);  // the overlaps
    const auto found = findings_of(err);
    ASSERT_EQ(f->nbr_transitions() - before, states);
    for (int s = 0; s < states; ++s) {
        const qel_tpen_transition& loop = f->ma_table_transitions()[before + s];
        EXPECT_EQ(loop.mon_ident_etat_amont(), s);
        EXPECT_TRUE(same_function(loop.ma_receptivite(), "not (" + no_loop_guard(s) + ")"));
    }
    ASSERT_EQ(found.size(), size_t(states));  // one overlap a state
    int first_named = states;
    for (int s = 0; s < states; ++s) {
        EXPECT_EQ(found[s].state, "S" + std::to_string(s));
        const String pair = "(transitions " + std::to_string(1 + 2 * s) + " and " +
                            std::to_string(2 + 2 * s) + ")";
        if (found[s].text.empty()) {
            EXPECT_EQ(found[s].line, "  several behaviors possible " + pair + budget_spent);
            first_named = std::min(first_named, s);
        } else {
            EXPECT_TRUE(same_function(found[s].text, no_loop_guard(s)));
            EXPECT_LT(s, first_named);  // no text after the first one named
        }
    }
    EXPECT_GT(first_named, 0);
    EXPECT_LT(first_named, states);
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// The diagrams of a state bounded

// States S0, S1, S2 over inputs x0..x7 then y0..y7 (in that order), each
// with self-loops: S0 and S2 guarded by "xi and yi" for i below 8, whose
// disjunction in this order has some 2^8 nodes; S1 by "x0" twice (an
// overlap, and the gap "not x0"). With `prefixes`, "<1> " heads each guard.
std::unique_ptr<qel_tpen_fichier> pairs_model(bool prefixes) {
  auto f = std::make_unique<qel_tpen_fichier>();
  f->def_modele(0);
  for (const char* side : {"x", "y"})
    for (int i = 0; i < 8; ++i)
      f->add_fin_input(qel_declaration_variables("bool", side + std::to_string(i)));
  for (int s = 0; s < 3; ++s) {
    const String name = "S" + std::to_string(s);
    f->add_fin_etat(qel_tpen_etat(1, &name, 0, 0, qel_run_instance(), nullptr));
  }
  const String prefix = prefixes ? "<1> " : "";
  auto loop = [&](int s, const String& guard) {
    f->add_fin_transition(qel_tpen_transition(s, s, 1, 0, 0, 0, prefix + guard, {}));
  };
  for (int i = 0; i < 8; ++i) loop(0, "x" + std::to_string(i) + " and y" + std::to_string(i));
  loop(1, "x0");
  loop(1, "x0");
  for (int i = 0; i < 8; ++i) loop(2, "x" + std::to_string(i) + " and y" + std::to_string(i));
  return f;
}

// Sets the checks' node budget of a state for the life of a scope.
class state_budget {
 public:
  explicit state_budget(int64_t nodes) : before_(qel_tpen_fichier::set_state_node_budget(nodes)) {}
  ~state_budget() { qel_tpen_fichier::set_state_node_budget(before_); }

 private:
  int64_t before_;
};

// A state whose diagrams pass the budget is named as not checked, and the
// check goes on with the next state, whose findings are reported as ever;
// the auto-completion form adds no self-loop to it. With the real budget,
// the same file is checked whole.
TEST(Determinism, StatePastTheNodeBudgetIsNamedAndTheNextChecked) {
  const String not_checked = "  not checked (too large: its diagrams need more than 64 nodes)";
  const String s1 = "ERROR: in state S1 :\n  behavior not defined when not x0\n"
                    "ERROR: in state S1 :\n  several behaviors possible when x0\n\n";
  {
    const state_budget small(64);
    String report;
    int result = -1;
    const String err = stderr_of([&] { result = pairs_model(false)->test_determinisme(report); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(report, "ERROR: in state S0 :\n" + not_checked + "\n" + s1 + "ERROR: in state S2 :\n" +
                          not_checked + "\n");

    auto f = pairs_model(true);
    const int before = f->nbr_transitions();
    const String completed = stderr_of([&] { result = f->test_determinisme_avec_auto_completion(); });
    EXPECT_EQ(result, 0);
    const String refused = "ERROR: in state S0 :\n" + not_checked + ": no self-loop added\n\n";
    EXPECT_EQ(completed, refused + "ERROR: in state S1 :\n  several behaviors possible when x0\n\n" +
                             "ERROR: in state S2 :\n" + not_checked + ": no self-loop added\n\n");
    ASSERT_EQ(f->nbr_transitions(), before + 1);  // S1's self-loop alone
    EXPECT_EQ(f->ma_table_transitions()[before].mon_ident_etat_amont(), 1);
    EXPECT_EQ(f->ma_table_transitions()[before].ma_receptivite(), "not x0");
  }
  String report;
  stderr_of([&] { pairs_model(false)->test_determinisme(report); });
  EXPECT_EQ(report.find("not checked"), String::npos);
  EXPECT_NE(report.find("ERROR: in state S2 :\n  behavior not defined when "), String::npos);
}

}  // namespace
