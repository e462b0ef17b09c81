// Sum-of-products covers: the examples of each mode, the fixed covers of
// mode 3, and semantic checks of every mode on random small functions.

#include "bddpp_internal.h"
#include "bdd_testing.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// A manager holding the variables a, b, c, ... in that order.
class Cover : public ::testing::Test {
protected:
    bddpp_manager m;
    std::vector<bdd> v;

    void make_vars(int count) {
        for (int i = 0; i < count; ++i) v.push_back(m.New_var_last(String(1, char('a' + i))));
    }
    bdd lit(char name, bool positive = true) {
        bdd x = m.Bdd_var_by_name(String(1, name));
        return positive ? x : m.Bdd_not(x);
    }
    // The cover of f as "a !b + c": literals blank-separated, cubes by " + ".
    String cover(const bdd& f, int mode) {
        std::list<bdd> cubes;
        m.Bdd_sop(f, cubes, mode);
        String text;
        for (const bdd& c : cubes) {
            if (!text.empty()) text += " + ";
            text += m.Print_product_to_String(" ", "!", "", c);
        }
        return text;
    }
    // The function of a cover text such as "a !b + c".
    bdd parse(const String& text) {
        bdd sum = m.Bdd_zero(), cube = m.Bdd_one();
        bool negated = false;
        for (char ch : text + "+") {
            if (ch == '!') {
                negated = true;
            } else if (ch >= 'a' && ch <= 'z') {
                cube = m.Bdd_and(cube, lit(ch, !negated));
                negated = false;
            } else if (ch == '+') {
                sum = m.Bdd_or(sum, cube);
                cube = m.Bdd_one();
            }
        }
        return sum;
    }
};

TEST_F(Cover, ExamplesOfTwoVariables) {
    make_vars(2);
    bdd a_or_b = m.Bdd_or(lit('a'), lit('b'));
    EXPECT_EQ(cover(a_or_b, 0), "a + !a b");
    EXPECT_EQ(cover(a_or_b, 1), "a + b");
    EXPECT_EQ(cover(a_or_b, 2), "a + b");
    for (int mode : {0, 1, 2}) EXPECT_EQ(cover(lit('a', false), mode), "!a") << mode;
}

TEST_F(Cover, NodesMadeByTheCoverOfAOrB) {
    // a = 2, b = 3, a or b = 4. Mode 0 makes !a b (5) for the remainder;
    // mode 1 then makes a !b (6), while comparing b with f.
    make_vars(2);
    bdd f = m.Bdd_or(v[0], v[1]);
    ASSERT_EQ(m.Bdd_total_size(), 5);
    std::list<bdd> cubes;
    m.Bdd_sop(f, cubes, 0);
    EXPECT_EQ(m.Bdd_total_size(), 6);
    EXPECT_EQ(cubes.back().node()->global_id, 5);
    m.Bdd_sop(f, cubes, 1);
    EXPECT_EQ(m.Bdd_total_size(), 7);
    EXPECT_EQ(m.Bdd_and(v[0], m.Bdd_not(v[1])).node()->global_id, 6);
}

TEST_F(Cover, ExamplesOfThreeVariables) {
    make_vars(3);
    bdd mux = m.Bdd_or(m.Bdd_and(lit('a'), lit('b')), m.Bdd_and(lit('a', false), lit('c')));
    EXPECT_EQ(cover(mux, 0), "a b + !a c");
    EXPECT_EQ(cover(mux, 1), "a b + !a c");
    bdd any = m.Bdd_or(m.Bdd_or(lit('a'), lit('b')), lit('c'));
    EXPECT_EQ(cover(any, 0), "a + !a b + !a !b c");
    EXPECT_EQ(cover(any, 1), "a + b + c");
}

TEST_F(Cover, ConstantsInEveryMode) {
    make_vars(4);
    std::list<bdd> cubes;
    for (int mode : {0, 2, -1, 7}) {
        m.Bdd_sop(m.Bdd_zero(), cubes, mode);
        EXPECT_TRUE(cubes.empty()) << mode;
    }
    m.Bdd_sop(m.Bdd_zero(), cubes, 1);
    ASSERT_EQ(cubes.size(), 1u);
    EXPECT_TRUE(m.Bdd_is_zero_tautologic(cubes.front()));
    for (int mode : {0, 1, 2, 3, -1}) {
        m.Bdd_sop(m.Bdd_one(), cubes, mode);
        ASSERT_EQ(cubes.size(), 1u) << mode;
        EXPECT_TRUE(m.Bdd_is_one_tautologic(cubes.front())) << mode;
    }
}

TEST_F(Cover, ListIsClearedFirstAndOtherModesMeanModeZero) {
    make_vars(2);
    bdd a_or_b = m.Bdd_or(lit('a'), lit('b'));
    std::list<bdd> cubes{m.Bdd_one(), m.Bdd_one(), m.Bdd_one()};
    m.Bdd_sop(a_or_b, cubes, 1);
    EXPECT_EQ(cubes.size(), 2u);
    for (int mode : {-1, 4, 7}) EXPECT_EQ(cover(a_or_b, mode), "a + !a b") << mode;
}

TEST_F(Cover, ExpandedCubesKeepTheLaterOfTwoEqualCubes) {
    // f = a b + !c: the disjoint cubes a !b !c and !a !c both widen to !c.
    make_vars(3);
    bdd f = m.Bdd_or(m.Bdd_and(lit('a'), lit('b')), lit('c', false));
    EXPECT_EQ(cover(f, 0), "a b + a !b !c + !a !c");
    EXPECT_EQ(cover(f, 1), "a b + !c");
}

// The 34 fixed covers of mode 3, with the truth table of each function (bit
// m: the value when a, b, c and d take bits 0 to 3 of m).
struct FixedCover {
    uint32_t mask;
    const char* cover;
};
const FixedCover fixed_covers[] = {
    {0xf7bc, "!b c + !b d + a c + !a d + b !c !d"},
    {0xbfd2, "a !b !c + !c d + a b c + !a c !d + !b d"},
    {0xdff2, "b c + a !b !d + !c d + !a c"},
    {0xf77e, "c d + b !c !d + a !b + !a c + !a d"},
    {0xfd7a, "!a c + !a d + !b c + b d + a !c !d"},
    {0xdfb6, "!a b !c + a !b !d + !a !b c + b d + !c d + a b c"},
    {0xbdf6, "a !b !d + a b d + !a b !c + !a !b d + a c + c !d"},
    {0x7efc, "b !d + !b c + a !c d + !a b"},
    {0xbcf6, "!b c + a c + a !b !d + !a b !d + b !c d"},
    {0xb7be, "a c + !b c + !a b !c + a !d + !b d"},
    {0xd7f6, "b c + !a b + !a c + a !b !d + !b !c d"},
    {0xf7ee, "!a d + b !d + a c + a !b"},
    {0x9bfa, "a b + a !c + c !d + !a !b d"},
    {0xf96e, "c d + !a b !d + !a !b d + a !b !d + a b !c"},
    {0xf7be, "!b c + !b d + !a b !c + c d + a !d"},
    {0xbff6, "!c d + !b c + a c + a !b + !a b !d"},
    {0xdffe, "b + a !d + !c d + !a c"},
    {0xbfde, "!a !b c + b !d + a d + !c d + a !c"},
    {0xbcde, "!a !b c + b !d + b !c + a !c !d + a c d"},
    {0x3ffe, "a !b + !b d + c !d + b !c"},
    {0xf7ae, "!a d + b !c !d + a !b + a c"},
    {0xdfbe, "!c d + !a !b c + b !c + b d + a !d"},
    {0xc77e, "!a b + !b !c d + !b c !d + a !c !d + b c d"},
    {0xdfe6, "!a d + !c d + !a b + b c + a !b !d"},
    {0xe57e, "!a b + a !c !d + a c d + !a !c d + !b c !d"},
    {0xbede, "a !c + b !c + !a !b c + a d + b !d"},
    {0x9f76, "a b d + a !b !d + !a b !d + !a !b c + !c d"},
    {0x57de, "b !d + !a c + a !b !c + !a d"},
    {0xdbf6, "!a b !d + a b d + !a !b d + b c + a !b !c + c !d"},
    {0xdf36, "b d + !a b !c + a !b !d + !a !b c + !c d"},
    {0x9f7e, "a b d + a !b !d + !a !b d + !a c !d + a !c + b !c"},
    {0xdebc, "a !c d + b !c + a c !d + !a !b c + b d"},
    {0xdffa, "!a d + c !d + a !c + a b"},
    {0xbd6e, "!a !b d + !a b !d + b !c + a c d + a !b !d"},
};

TEST_F(Cover, ModeThreeGivesEachFixedCoverOfItsTruthTable) {
    make_vars(4);
    for (const FixedCover& row : fixed_covers) {
        bdd f = m.Bdd_function_by_id(row.mask, 4, v.data());
        EXPECT_EQ(f, parse(row.cover)) << row.cover;  // the table is consistent
        EXPECT_EQ(cover(f, 3), row.cover);
    }
}

TEST_F(Cover, ModeThreeFallsBackToModeTwoElsewhere) {
    // The first fixed function, over the variables at order indexes 1 to 4.
    make_vars(5);
    bdd shifted[4] = {v[1], v[2], v[3], v[4]};
    bdd f = m.Bdd_function_by_id(0xf7bc, 4, shifted);
    EXPECT_EQ(cover(f, 3), cover(f, 2));
    // and a function of a, b, c, d that is not in the table
    bdd g = m.Bdd_and(v[0], v[1]);
    EXPECT_EQ(cover(g, 3), "a b");
}

// A manager of fewer than four variables holds none of the fixed functions
// of mode 3: every function of it gets its mode-2 cover, the same cubes.
TEST_F(Cover, ModeThreeBelowFourVariablesIsModeTwo) {
    for (int vars = 0; vars <= 3; ++vars) {
        bddpp_manager small;
        for (int i = 0; i < vars; ++i) small.New_var_last(String(1, char('a' + i)));
        for (uint64_t table = 0; table < (uint64_t(1) << (1u << vars)); ++table) {
            SCOPED_TRACE(::testing::Message() << vars << " variables, truth table " << table);
            bdd f = bdd_testing::From_truth(small, table, vars);
            std::list<bdd> two, three;
            small.Bdd_sop(f, two, 2);
            small.Bdd_sop(f, three, 3);
            EXPECT_EQ(three, two);
            bdd sum = small.Bdd_zero();
            for (const bdd& cube : three) sum = small.Bdd_or(sum, cube);
            EXPECT_EQ(sum, f);
        }
    }
}

TEST_F(Cover, ForeignHandleEndsTheProgram) {
    make_vars(2);
    bddpp_manager other;
    bdd x = other.New_var_last("x");
    std::list<bdd> cubes;
    EXPECT_EXIT(m.Bdd_sop(x, cubes, 0), ::testing::ExitedWithCode(1),
                "ERROR in bddpp_manager::Bdd_sop\\(\\):\n   bdd : .*, is not allocated or "
                "associated with a bad BDD manager...\n");
    EXPECT_EXIT(m.Bdd_sop(bdd(), cubes, 1), ::testing::ExitedWithCode(1),
                "ERROR in bddpp_manager::Bdd_sop");
}

TEST_F(Cover, PrimeAndEssentialImplicants) {
    // f = a b + !a c + b c: primes a b, !a c and the consensus b c, which
    // the other two cover.
    make_vars(3);
    bdd f = parse("a b + !a c");
    std::list<bdd> primes, essentials, others;
    m.Bdd_prime_implicants(f, primes);
    std::vector<bdd> p(primes.begin(), primes.end());
    ASSERT_EQ(p.size(), 3u);
    m.Bdd_essential_implicants(f, essentials, others);
    ASSERT_EQ(essentials.size(), 2u);
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others.front(), parse("b c"));
    EXPECT_EQ(cover(f, 2), "a b + !a c");

    m.Bdd_essential_implicants(m.Bdd_zero(), essentials, others);
    EXPECT_TRUE(essentials.empty());
    ASSERT_EQ(others.size(), 1u);
    EXPECT_TRUE(m.Bdd_is_zero_tautologic(others.front()));
    m.Bdd_prime_implicants(m.Bdd_one(), primes);
    ASSERT_EQ(primes.size(), 1u);
    EXPECT_TRUE(m.Bdd_is_one_tautologic(primes.front()));
}

TEST_F(Cover, ModeTwoTakesModeOneOnlyWhenStrictlyShorter) {
    make_vars(4);
    struct Case {
        uint32_t mask;
        const char* mode1;
        const char* mode2;
    };
    const Case cases[] = {
        // same count: the prime cover (essential primes first) stays
        {0x002f, "a !b !d + !c !d", "!c !d + a !b !d"},
        // the prime cover has four cubes: mode 1 has three
        {0x05e7, "a !b !d + b c !d + !a !c", "a !b !d + b c !d + !a !c"},
    };
    for (const Case& k : cases) {
        bdd f = m.Bdd_function_by_id(k.mask, 4, v.data());
        EXPECT_EQ(cover(f, 1), k.mode1);
        EXPECT_EQ(cover(f, 2), k.mode2);
    }
}

TEST_F(Cover, ExpansionTreeText) {
    make_vars(2);
    Tdd tree(&m, m.Bdd_and(lit('a'), lit('b')));
    std::ostringstream out;
    tree.Print_bdd_structure(out);
    EXPECT_EQ(out.str(),
              "if a\n  if b\n    1\n  else if !b\n    0\n  dont care b\n    0\n"
              "else if !a\n  0\n"
              "dont care a\n  0\n");
    std::list<bdd> primes;
    tree.Bdd_prime_implicants(primes);
    ASSERT_EQ(primes.size(), 1u);
    EXPECT_EQ(primes.front(), m.Bdd_and(lit('a'), lit('b')));
}

TEST(Tdd, WithoutManager) {
    testing::internal::CaptureStderr();
    Tdd tree(nullptr, bdd());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "in Tdd::Tdd() : error: bdd manager not yet created !\n");
    std::list<bdd> primes{bdd()};
    tree.Bdd_prime_implicants(primes);
    EXPECT_TRUE(primes.empty());
}

TEST_F(Cover, SimplifyByPrimeImplicants) {
    make_vars(3);
    // f = a b: the prime a b widens to a (dropping b) as long as a stays
    // disjoint from g = !a c.
    bdd f = parse("a b");
    EXPECT_EQ(m.Bdd_simplify3(f, parse("!a c")), lit('a'));
    EXPECT_EQ(m.Bdd_simplify3(f, parse("a !b")), lit('b'));
    EXPECT_EQ(m.Bdd_simplify3(m.Bdd_one(), lit('a')), m.Bdd_one());
    EXPECT_EQ(m.Bdd_simplify3(m.Bdd_zero(), lit('a')), m.Bdd_zero());
}

// ---- semantic checks on random functions ----

// All 3^n cubes over the manager's variables, as literal arrays.
std::vector<std::vector<int>> all_cubes(int n) {
    std::vector<std::vector<int>> cubes{{}};
    for (int i = 0; i < n; ++i) {
        std::vector<std::vector<int>> longer;
        for (const auto& c : cubes)
            for (int value : {0, 1, 2}) {
                longer.push_back(c);
                longer.back().push_back(value);
            }
        cubes.swap(longer);
    }
    return cubes;
}

class RandomCover : public Cover {
protected:
    // True when the cube implies f and no literal can be dropped.
    bool is_prime(const bdd& cube, const bdd& f) {
        if (!m.Bdd_imply(cube, f)) return false;
        if (m.Bdd_is_tautology(cube)) return true;
        for (int32_t index : m.set_of_index_depend_on(cube)) {
            bdd wider = m.Bdd_exist(cube, m.Bdd_var_by_index(index));
            if (m.Bdd_imply(wider, f)) return false;
        }
        return true;
    }
    bdd sum(const std::list<bdd>& cubes) {
        bdd s = m.Bdd_zero();
        for (const bdd& c : cubes) s = m.Bdd_or(s, c);
        return s;
    }
};

TEST_F(RandomCover, EveryModeCoversTheFunction) {
    const int n = 4;
    make_vars(n);
    auto cubes_of_space = all_cubes(n);
    std::mt19937 random(12345);
    for (int round = 0; round < 120; ++round) {
        uint32_t mask = random() & 0xffff;
        if (round == 0) mask = 0;
        if (round == 1) mask = 0xffff;
        bdd f = m.Bdd_function_by_id(mask, n, v.data());
        SCOPED_TRACE(testing::Message() << "mask " << std::hex << mask);
        std::list<bdd> c0, c1, c2, c3, primes;
        m.Bdd_sop(f, c0, 0);
        m.Bdd_sop(f, c1, 1);
        m.Bdd_sop(f, c2, 2);
        m.Bdd_sop(f, c3, 3);
        for (auto* c : {&c0, &c1, &c2, &c3}) {
            EXPECT_EQ(sum(*c), f);
            for (const bdd& cube : *c) EXPECT_TRUE(m.Bdd_is_cube(cube));
        }
        // mode 0: pairwise disjoint
        for (auto i = c0.begin(); i != c0.end(); ++i)
            for (auto j = std::next(i); j != c0.end(); ++j) EXPECT_TRUE(m.Bdds_excl(*i, *j));
        // modes 1 and 2: primes; mode 1 irredundant; mode 2 no longer than mode 1
        if (!m.Bdd_is_zero_tautologic(f)) {
            for (const bdd& cube : c1) EXPECT_TRUE(is_prime(cube, f));
            for (const bdd& cube : c2) EXPECT_TRUE(is_prime(cube, f));
        }
        for (auto k = c1.begin(); k != c1.end() && !m.Bdd_is_tautology(f); ++k) {
            std::list<bdd> rest;
            for (auto j = c1.begin(); j != c1.end(); ++j)
                if (j != k) rest.push_back(*j);
            EXPECT_NE(sum(rest), f);
        }
        EXPECT_LE(c2.size(), c1.size());
        // the prime implicants are exactly the primes of f
        m.Bdd_prime_implicants(f, primes);
        if (!m.Bdd_is_tautology(f)) {
            size_t expected = 0;
            for (const auto& literals : cubes_of_space)
                if (is_prime(m.Literals_to_bdd(literals.data()), f)) ++expected;
            EXPECT_EQ(primes.size(), expected);
            for (const bdd& p : primes) EXPECT_TRUE(is_prime(p, f));
        }
    }
}

TEST_F(RandomCover, CachesChangeNoNodeNumber) {
    // The same covers computed with and without the operation caches make the
    // same nodes in the same order.
    bddpp_manager plain;
    std::vector<bdd> w;
    plain.Set_caches(false);
    make_vars(5);
    for (int i = 0; i < 5; ++i) w.push_back(plain.New_var_last(String(1, char('a' + i))));
    std::mt19937 random(7);
    for (int round = 0; round < 30; ++round) {
        uint32_t mask = random();
        bdd f = m.Bdd_function_by_id(mask, 5, v.data());
        bdd g = plain.Bdd_function_by_id(mask, 5, w.data());
        for (int mode : {0, 1, 2, 3}) {
            std::list<bdd> a, b;
            m.Bdd_sop(f, a, mode);
            plain.Bdd_sop(g, b, mode);
            ASSERT_EQ(a.size(), b.size());
            for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
                EXPECT_EQ(i->link_type(), j->link_type());
                EXPECT_EQ(i->node()->global_id, j->node()->global_id);
            }
            ASSERT_EQ(m.Bdd_total_size(), plain.Bdd_total_size()) << "mode " << mode;
        }
    }
}

TEST(PrintedCovers, ReadBackAsWorkedOut) {
    // Printing a cover again reads it back; the texts and the node count
    // stay those of a manager that works every cover out, through
    // collections, by-hand table changes and a variable inserted at the top
    // of the order.
    bddpp_manager memo, plain;
    plain.Set_caches(false);
    std::vector<bdd> x, y;
    for (int i = 0; i < 5; ++i) {
        x.push_back(memo.New_var_last(String(1, char('a' + i))));
        y.push_back(plain.New_var_last(String(1, char('a' + i))));
    }
    // a node freed by a collection and made again for another function
    auto both_covers = [](bddpp_manager& m, const bdd& f) {
        return m.Print_sop_to_String(" + ", ".", "!", "", f, 1) + " / " +
               m.Print_sop_to_String(" + ", ".", "!", "", m.Bdd_not(f), 1);
    };
    both_covers(memo, memo.Bdd_and(x[0], x[1]));
    both_covers(plain, plain.Bdd_and(y[0], y[1]));
    memo.Bdd_gc();
    plain.Bdd_gc();
    EXPECT_EQ(both_covers(memo, memo.Bdd_or(x[0], x[2])), "a + c / !a.!c");
    EXPECT_EQ(both_covers(plain, plain.Bdd_or(y[0], y[2])), "a + c / !a.!c");
    std::mt19937 random(11);
    for (int round = 0; round < 30; ++round) {
        std::vector<bdd> fs, gs;
        for (int k = 0; k < 6; ++k) {
            const uint32_t code = random();
            fs.push_back(memo.Bdd_function_by_id(code, 5, x.data()));
            gs.push_back(plain.Bdd_function_by_id(code, 5, y.data()));
        }
        for (int again = 0; again < 2; ++again)
            for (size_t k = 0; k < fs.size(); ++k)
                for (int mode : {0, 1, 2, 3, 7}) {
                    const bdd &f = fs[k], &g = gs[k];
                    ASSERT_EQ(
                        memo.Print_sop_to_String_pref_suff(" + ", ".", "!", "", f, "<", ">", mode),
                        plain.Print_sop_to_String_pref_suff(" + ", ".", "!", "", g, "<", ">", mode));
                    ASSERT_EQ(memo.Print_sop_to_VHDL_String(memo.Bdd_not(f), mode),
                              plain.Print_sop_to_VHDL_String(plain.Bdd_not(g), mode));
                    ASSERT_EQ(memo.Bdd_total_size(), plain.Bdd_total_size()) << "round " << round;
                }
        if (round % 3 == 1) {
            memo.Map_suppress(fs[0].node());
            plain.Map_suppress(gs[0].node());
        }
        fs.clear();
        gs.clear();
        if (round % 2 == 1) {
            memo.Bdd_gc();
            plain.Bdd_gc();
        }
        if (round == 10) {
            memo.New_var_before(0, "top");
            plain.New_var_before(0, "top");
        }
    }
}

}  // namespace
