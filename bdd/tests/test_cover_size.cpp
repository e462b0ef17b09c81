// The size of a disjoint cover worked out from the diagram, against the
// cover itself.

#include "bddpp_internal.h"
#include "bddpp_tables.h"

#include "bdd_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <random>
#include <sstream>
#include <vector>

namespace {

// The literals of a cube: the nodes of its chain.
uint64_t width(const bdd& cube) {
    uint64_t literals = 0;
    for (const bdd_node* n = cube.top_node; n->var_id >= 0; ++literals)
        n = n->then_node->var_id >= 0 || n->else_node->var_id < 0 ? n->then_node : n->else_node;
    return literals;
}

// The size of a disjoint cover, from its cubes.
Disjoint_cover_size taken_size(const std::list<bdd>& cubes) {
    Disjoint_cover_size size;
    for (const bdd& cube : cubes) {
        const uint64_t k = width(cube);
        ++size.cubes;
        size.literals += k;
        size.squares += k * k;
    }
    return size;
}

// The cubes of f's disjoint cover read from its diagram by the walk, each
// as its literals; none when the walk cannot start.
std::vector<std::vector<std::pair<int32_t, int>>> walked_cubes(bddpp_manager& m, const bdd& f) {
    std::vector<std::vector<std::pair<int32_t, int>>> cubes;
    Disjoint_cube_walk walk(m, f);
    if (!walk.Start(int64_t(1) << 30)) return cubes;
    std::vector<std::pair<int32_t, int>> literals;
    while (walk.Next(literals)) cubes.push_back(literals);
    EXPECT_EQ(cubes.size(), walk.Cubes());
    return cubes;
}

// The measure and the walk of f's disjoint cover against the cubes that
// Bdd_sop takes: the same counts, the same cubes in the same order, and
// no node made by either.
void expect_measured(bddpp_manager& m, const bdd& f, const char* what) {
    const int made = m.Bdd_total_size();
    Disjoint_cover_size measured;
    ASSERT_TRUE(Measure_disjoint_cover(m, f, int64_t(1) << 30, measured)) << what;
    const auto walked = walked_cubes(m, f);
    EXPECT_EQ(m.Bdd_total_size(), made) << what << ": the measure and the walk make no node";
    std::list<bdd> cubes;
    m.Bdd_sop(f, cubes, 0);
    const Disjoint_cover_size taken = taken_size(cubes);
    EXPECT_EQ(measured.cubes, taken.cubes) << what;
    EXPECT_EQ(measured.literals, taken.literals) << what;
    EXPECT_EQ(measured.squares, taken.squares) << what;
    ASSERT_EQ(walked.size(), cubes.size()) << what;
    size_t k = 0;
    std::vector<std::pair<int32_t, int>> literals;
    for (const bdd& cube : cubes) {
        literals.clear();  // none for the cube one
        if (cube.node() != m.constant_node)
            bdd_cube_literal_list(&m, cube.link_type(), cube.node(), literals);
        EXPECT_EQ(walked[k], literals) << what << ", cube " << k;
        ++k;
    }
}

// Every function of four variables, and random ones of six, each with its
// complement: the cubes that drop a variable when a then cofactor's
// remainders reach the else cofactor are where a count of paths goes wrong.
TEST(DisjointCoverSize, EveryFunctionOfFourVariables) {
    bddpp_manager m;
    for (int i = 0; i < 6; ++i) m.New_var_last("v" + std::to_string(i));
    for (uint64_t table = 0; table < (uint64_t(1) << 16); ++table) {
        const bdd f = bdd_testing::From_truth(m, table, 4);
        expect_measured(m, f, ("table " + std::to_string(table)).c_str());
        if (HasFailure()) return;
    }
    std::mt19937_64 random(11);
    for (int k = 0; k < 2000 && !HasFailure(); ++k) {
        const uint64_t table = random();
        const bdd f = bdd_testing::From_truth(m, table, 6);
        expect_measured(m, f, "six variables");
    }
}

// Covers of many variables, sums of random cubes and their exclusive ors
// (complemented links all over), against the cubes the cover takes.
TEST(DisjointCoverSize, RandomCoversOfManyVariables) {
    bddpp_manager m;
    std::vector<bdd> x;
    for (int i = 0; i < 14; ++i) x.push_back(m.New_var_last("x" + std::to_string(i)));
    std::mt19937 random(3);
    auto random_cover = [&](int rows) { return bdd_testing::Random_cover(m, x, rows, random); };
    for (int k = 0; k < 40 && !HasFailure(); ++k) {
        const bdd f = random_cover(1 + k % 12);
        const bdd g = random_cover(3);
        expect_measured(m, f, "cover");
        expect_measured(m, m.Bdd_not(f), "its complement");
        expect_measured(m, m.Bdd_xor(f, g), "an exclusive or");
    }
}

// Constants, a cover past any count worth taking (the parity of 200
// variables: 2^199 cubes, capped, which the walk of the cubes refuses), a
// measure out of work, and a cover of 50,000 cubes whose walk goes down
// one level a variable (its cubes read on a shorter one).
TEST(DisjointCoverSize, ConstantsCapsWorkAndDepth) {
    bddpp_manager m;
    Disjoint_cover_size size;
    ASSERT_TRUE(Measure_disjoint_cover(m, m.Bdd_one(), 1, size));
    EXPECT_EQ(size.cubes, 1u);
    EXPECT_EQ(size.literals, 0u);
    ASSERT_TRUE(Measure_disjoint_cover(m, m.Bdd_zero(), 1, size));
    EXPECT_EQ(size.cubes, 0u);

    bdd parity = m.Bdd_zero();
    for (int i = 0; i < 200; ++i) parity = m.Bdd_xor(parity, m.New_var_last("p" + std::to_string(i)));
    ASSERT_TRUE(Measure_disjoint_cover(m, parity, int64_t(1) << 20, size));
    EXPECT_EQ(size.cubes, uint64_t(1) << 60);
    EXPECT_EQ(size.literals, uint64_t(1) << 60);
    EXPECT_FALSE(Measure_disjoint_cover(m, parity, 50, size));
    EXPECT_EQ(size.cubes, 0u);

    bddpp_manager wide;
    const int32_t n = 50000;
    for (int32_t i = 0; i < n; ++i) wide.New_var_last("w" + std::to_string(i));
    // x(first) and ... and x(n-2), or x(n-1), built node by node from the
    // bottom: the cube, then for each of its literals the first one false
    // and the last variable
    auto chain_from = [&](int32_t first) {
        bdd_node* last = wide.var_nodes[wide.index_to_id[n - 1]];
        int32_t link = 1;
        bdd_node* chain = wide.Find_or_create_bdd_node(n - 2, 1, 1, wide.constant_node, last, link);
        for (int32_t i = n - 3; i >= first; --i) {
            link = 1;
            chain = wide.Find_or_create_bdd_node(i, 1, 1, chain, last, link);
        }
        return bdd(&wide, 1, chain);
    };
    const bdd f = chain_from(0);
    ASSERT_TRUE(Measure_disjoint_cover(wide, f, int64_t(1) << 20, size));
    EXPECT_EQ(size.cubes, uint64_t(n));
    // the walk of a shorter chain, whose cubes have some n^2/2 literals in
    // all: the first cube sets x(first) .. x(n-2); cube k > 0 sets x(first)
    // .. x(n-2-k), clears x(n-1-k) and sets the last variable
    const int32_t first = n - 3000;
    const auto walked = walked_cubes(wide, chain_from(first));
    ASSERT_EQ(walked.size(), size_t(3000));
    EXPECT_EQ(walked[0].size(), size_t(2999));
    EXPECT_EQ(walked[0].front(), std::make_pair(first, 1));
    EXPECT_EQ(walked[0].back(), std::make_pair(n - 2, 1));
    EXPECT_EQ(walked[1].size(), size_t(3000));
    EXPECT_EQ(walked[1][2998], std::make_pair(n - 2, 0));
    EXPECT_EQ(walked[2999], (std::vector<std::pair<int32_t, int>>{{first, 0}, {n - 1, 1}}));

    // nor does the walk of the parity of 200 start: its counts are capped
    Disjoint_cube_walk capped(m, parity);
    EXPECT_FALSE(capped.Start(int64_t(1) << 20));
    std::vector<std::pair<int32_t, int>> literals;
    EXPECT_FALSE(capped.Next(literals));
}

}  // namespace

namespace {

// A cover sure to pass the bound of its level is given up before its first
// cube, having made no node, by the writer and by Bdd_sop alike; one within
// reach is written as without a bound. Parities of n variables have 2^(n-1)
// cubes of n literals: 16 pass 2^16 units through their chains (4.5 million
// nodes walked), 18 through their cubes too.
TEST(DisjointCoverSize, CoverSurePastItsBoundIsGivenUpBeforeItsCubes) {
    struct bound_case {
        int vars;
        bool given_up;
    };
    const int64_t bound = int64_t(1) << 16;
    for (const bound_case& c : {bound_case{16, true}, bound_case{18, true}, bound_case{6, false}}) {
        bddpp_manager m;
        bdd parity = m.Bdd_zero();
        for (int i = 0; i < c.vars; ++i)
            parity = m.Bdd_xor(parity, m.New_var_last("p" + std::to_string(i)));
        std::ostringstream free_text;
        if (!c.given_up) m.Write_sop(free_text, " | ", " & ", "!", "", parity, "", "", 0);

        m.Set_cover_level_bounds(bound, bound, bound);
        const int32_t made = m.Bdd_total_size();
        std::ostringstream out;
        m.Write_sop(out, " | ", " & ", "!", "", parity, "", "", 0);
        EXPECT_EQ(m.Cover_given_up(), c.given_up) << c.vars;
        if (c.given_up) {
            EXPECT_EQ(m.Bdd_total_size(), made) << c.vars;
            EXPECT_EQ(out.str(), "") << c.vars;
            m.Set_cover_bound(bound);
            std::list<bdd> cubes;
            m.Bdd_sop(parity, cubes, 0);
            EXPECT_TRUE(m.Cover_given_up());
            EXPECT_TRUE(cubes.empty());
            EXPECT_EQ(m.Bdd_total_size(), made) << c.vars;
        } else {
            EXPECT_EQ(out.str(), free_text.str());
        }
    }
}

// Levels 1 and 2 end with the expanded cover, a step at least for each
// disjoint cube and each of its literals: a cover whose cubes plus literals
// pass its bound is given up before that work. The parity of 10 has 512
// cubes of 10 literals, 5,632 in all, past a bound of 4,096 that its cubes
// alone stay within. Level 1 goes straight to its cubes (its work as
// written passes its share) and makes no node; level 2 makes at most the
// few its share as written allows.
TEST(DisjointCoverSize, ExpandedCoverPastItsBoundIsGivenUpBeforeItsCubes) {
    for (int mode : {1, 2}) {
        bddpp_manager m;
        bdd parity = m.Bdd_zero();
        for (int i = 0; i < 10; ++i)
            parity = m.Bdd_xor(parity, m.New_var_last("p" + std::to_string(i)));
        m.Set_cover_bound(4096);
        const int32_t made = m.Bdd_total_size();
        std::list<bdd> cubes;
        m.Bdd_sop(parity, cubes, mode);
        EXPECT_TRUE(m.Cover_given_up()) << mode;
        EXPECT_LE(m.Bdd_total_size() - made, mode == 1 ? 0 : 8) << mode;
    }
}

}  // namespace

namespace {

// The work the disjoint cover of f takes as the writer takes it: its cubes
// plus the nodes made, in a manager of its own (none of the cover's nodes
// made before).
struct written_cover {
    std::string text;
    int64_t work = 0;
    bool given_up = false;
    int32_t nodes_made = 0;
};

written_cover write_disjoint(int vars, int rows, unsigned seed, int64_t bound) {
    bddpp_manager m;
    std::vector<bdd> x;
    for (int i = 0; i < vars; ++i) x.push_back(m.New_var_last("x" + std::to_string(i)));
    std::mt19937 random(seed);
    const bdd f = bdd_testing::Random_cover(m, x, rows, random);
    if (bound > 0) m.Set_cover_level_bounds(bound, bound, bound);
    const int32_t before = m.Bdd_total_size();
    std::ostringstream out;
    m.Write_sop(out, " | ", " & ", "!", "", f, "", "", 0);
    written_cover w;
    w.text = out.str();
    w.given_up = m.Cover_given_up();
    w.nodes_made = m.Bdd_total_size() - before;
    w.work = int64_t(std::count(w.text.begin(), w.text.end(), '|')) + 1 + w.nodes_made;
    return w;
}

Disjoint_cover_size measure_of(int vars, int rows, unsigned seed) {
    bddpp_manager m;
    std::vector<bdd> x;
    for (int i = 0; i < vars; ++i) x.push_back(m.New_var_last("x" + std::to_string(i)));
    std::mt19937 random(seed);
    const bdd f = bdd_testing::Random_cover(m, x, rows, random);
    Disjoint_cover_size size;
    EXPECT_TRUE(Measure_disjoint_cover(m, f, int64_t(1) << 30, size));
    return size;
}

// The chain nodes tell the covers that level 0 can take as Bdd_sop_0 takes
// them from those it reads from the diagram: under a bound its chain nodes
// pass kChainNodesMargin times (which taking its cubes would pass), a
// random cover is read with no node made, its text the same, since what is
// printed (a unit a cube and a literal) stays within the bound; under a
// bound below that, it is given up before its first cube, no node made;
// under a bound of its chain nodes, it is taken as Bdd_sop_0 takes it, its
// nodes made as without a bound.
TEST(DisjointCoverSize, ChainNodesSeparateTheCoversTakenFromThoseRead) {
    struct cover_case {
        int vars, rows;
        unsigned seed;
    };
    for (const cover_case& c : {cover_case{24, 60, 1}, cover_case{30, 40, 2}, cover_case{40, 30, 3}}) {
        const std::string what = std::to_string(c.vars) + " inputs, " + std::to_string(c.rows) + " rows";
        const written_cover free = write_disjoint(c.vars, c.rows, c.seed, 0);
        ASSERT_FALSE(free.given_up) << what;
        const Disjoint_cover_size size = measure_of(c.vars, c.rows, c.seed);
        const uint64_t chain_nodes = size.cubes + size.chain_nodes;
        const uint64_t printed = size.cubes + size.literals;

        const int64_t tight = int64_t(chain_nodes / kChainNodesMargin) - 1;
        ASSERT_LE(printed, uint64_t(tight)) << what;
        EXPECT_GT(free.work, tight) << what << ": taking the cubes would pass the bound";
        const written_cover read = write_disjoint(c.vars, c.rows, c.seed, tight);
        EXPECT_FALSE(read.given_up) << what;
        EXPECT_EQ(read.nodes_made, 0) << what;
        EXPECT_TRUE(read.text == free.text) << what;

        const written_cover refused = write_disjoint(c.vars, c.rows, c.seed, int64_t(printed) - 1);
        EXPECT_TRUE(refused.given_up) << what;
        EXPECT_EQ(refused.nodes_made, 0) << what;
        EXPECT_EQ(refused.text, "") << what;

        const written_cover taken = write_disjoint(c.vars, c.rows, c.seed, int64_t(chain_nodes));
        EXPECT_FALSE(taken.given_up) << what;
        EXPECT_TRUE(taken.text == free.text) << what;
        EXPECT_EQ(taken.nodes_made, free.nodes_made) << what;
    }
}

}  // namespace
