// Handles, nodes and manager: canonical form, node numbering, variables,
// names, reference counts, collection and the fatal paths of node creation.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <sstream>

#include "bdd_testing.h"
#include "bddpp_internal.h"
#include "bddpp_tables.h"
#include "bddpp_testing.h"

using namespace bdd_testing;

TEST(Manager, NewManagerHoldsOnlyTheConstantNode) {
  bddpp_manager m;
  EXPECT_EQ(m.nb_vars, 0);
  EXPECT_EQ(m.capacity, 16);
  EXPECT_EQ(m.Bdd_total_size(), 2);
  EXPECT_EQ(m.gc_count, 0);
  ASSERT_NE(m.constant_node, nullptr);
  EXPECT_EQ(m.constant_node->global_id, 1);
  EXPECT_EQ(m.constant_node->var_id, -1);
  EXPECT_EQ(m.constant_node->signature(), -1);
  EXPECT_EQ(m.constant_node->ref_count, 1);
  EXPECT_EQ(m.Bdd_one(), bdd(&m, 1, m.constant_node));
  EXPECT_EQ(m.Bdd_zero(), bdd(&m, -1, m.constant_node));
}

TEST(Manager, VariableNodesAndSignatures) {
  bddpp_manager m;
  bdd x = m.New_var_last("x");
  bdd y = m.New_var_last("y");
  bdd_node* n = y.node();
  EXPECT_EQ(n->global_id, 3);
  EXPECT_EQ(n->var_id, 1);
  EXPECT_EQ(n->then_node, m.constant_node);
  EXPECT_EQ(n->else_node, m.constant_node);
  EXPECT_EQ(n->else_link, -1);
  // variable id 1 in bits 41.., then and else global id 1, else link -1
  EXPECT_EQ(n->signature(), (int64_t(1) << 41) | (int64_t(1) << 21) | (int64_t(1) << 1));
  EXPECT_EQ(std::vector<int32_t>(n->support().begin(), n->support().end()),
            std::vector<int32_t>{1});
  EXPECT_EQ(m.var_nodes[0], x.node());
  EXPECT_EQ(m.assoc_nodes[1], n);
}

// The numbering of nodes is part of the generated code: pin it.
TEST(Numbering, DerivedOperationsCreateTheSpecifiedNodes) {
  struct Case {
    const char* name;
    bdd (*op)(bddpp_manager&, const bdd&, const bdd&);
    int32_t total;
  };
  const Case cases[] = {
      {"and", [](bddpp_manager& m, const bdd& f, const bdd& g) { return m.Bdd_and(f, g); }, 5},
      {"or", [](bddpp_manager& m, const bdd& f, const bdd& g) { return m.Bdd_or(f, g); }, 5},
      {"nand", [](bddpp_manager& m, const bdd& f, const bdd& g) { return m.Bdd_nand(f, g); }, 5},
      {"xor", [](bddpp_manager& m, const bdd& f, const bdd& g) { return m.Bdd_xor(f, g); }, 7},
      {"xnor", [](bddpp_manager& m, const bdd& f, const bdd& g) { return m.Bdd_xnor(f, g); }, 7},
      {"eq", [](bddpp_manager& m, const bdd& f, const bdd& g) { return m.Bdd_eq(f, g); }, 7},
      {"implication",
       [](bddpp_manager& m, const bdd& f, const bdd& g) { return m.Bdd_implication(f, g); }, 5},
      {"ite x y not y",
       [](bddpp_manager& m, const bdd& f, const bdd& g) { return m.Bdd_ite(f, g, m.Bdd_not(g)); },
       7},
  };
  for (const Case& c : cases) {
    bddpp_manager m;
    bdd x = m.New_var_last("x"), y = m.New_var_last("y");
    bdd r = c.op(m, x, y);
    EXPECT_EQ(m.Bdd_total_size(), c.total) << c.name;
    // computing it again creates nothing
    bdd again = c.op(m, x, y);
    EXPECT_EQ(again, r) << c.name;
    EXPECT_EQ(m.Bdd_total_size(), c.total) << c.name;
  }
}

TEST(Numbering, XorNodesInCreationOrder) {
  bddpp_manager m;
  bdd x = m.New_var_last("x"), y = m.New_var_last("y");
  bdd f = m.Bdd_xor(x, y);
  // 4: x and not y (stored as not (x ? y : 1)), 5: not x and y, 6: the xor
  EXPECT_EQ(f.node()->global_id, 6);
  EXPECT_EQ(f.link, -1);
  EXPECT_EQ(f.node()->then_node, y.node());
  EXPECT_EQ(f.node()->else_node, y.node());
  EXPECT_EQ(f.node()->else_link, -1);
  m.Bdd_equiv(x, y);  // builds its xnor again: nothing new
  EXPECT_EQ(m.Bdd_total_size(), 7);
}

TEST(Numbering, ConjunctionShape) {
  bddpp_manager m;
  bdd x = m.New_var_last("x"), y = m.New_var_last("y");
  bdd f = m.Bdd_and(x, y);
  EXPECT_EQ(f.link, 1);
  EXPECT_EQ(f.node()->var_id, 0);
  EXPECT_EQ(f.node()->then_node, y.node());
  EXPECT_EQ(f.node()->else_node, m.constant_node);
  EXPECT_EQ(f.node()->else_link, -1);
  bdd g = m.Bdd_nand(x, y);
  EXPECT_EQ(g.node(), f.node());
  EXPECT_EQ(g.link, -1);
  bdd h = m.Bdd_or(x, y);
  EXPECT_EQ(h.link, 1);
  EXPECT_EQ(h.node()->then_node, m.constant_node);
  EXPECT_EQ(h.node()->else_node, y.node());
  EXPECT_EQ(h.node()->else_link, 1);
}

TEST(Manager, KnownNameCreatesNothing) {
  bddpp_manager m;
  bdd a = m.New_var_last("a");
  bdd again = m.New_var_last("a");
  EXPECT_EQ(again, a);
  EXPECT_EQ(m.nb_vars, 1);
  EXPECT_EQ(m.Bdd_total_size(), 3);
  bdd b = m.New_var_last("b");
  EXPECT_EQ(m.New_var_before(0, "b"), b);
  EXPECT_EQ(m.nb_vars, 2);
}

TEST(Manager, TablesDoubleAtTheSeventeenthVariable) {
  bddpp_manager m;
  for (int i = 0; i < 16; ++i) m.New_var_last("v" + std::to_string(i));
  EXPECT_EQ(m.capacity, 16);
  m.New_var_before(3, "w");
  EXPECT_EQ(m.capacity, 32);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.names[i], "v" + std::to_string(i));
  EXPECT_EQ(m.Index_var_by_name("w"), 3);
  EXPECT_EQ(m.Index_var_by_name("v3"), 4);
  EXPECT_EQ(m.Index_var_by_name("v15"), 16);
  for (int32_t i = 0; i < m.nb_vars; ++i) EXPECT_EQ(m.id_to_index[m.index_to_id[i]], i);
}

// Room reserved at once, before the variables or after some of them, for
// as many as come or fewer: the variables, their names, order and nodes
// come out as without it, and the tables grow past it as before.
TEST(Manager, ReservedVariablesComeOutAsWithout) {
  struct reservation {
    int before;   // variables made before the reservation
    int32_t count;
    size_t name_bytes;
  };
  const reservation cases[] = {{0, 3000, 5 * 3000}, {0, 1000, 0}, {20, 3000, 1},
                               {700, 500, 4000}, {0, 17, 200}};
  for (const reservation& r : cases) {
    SCOPED_TRACE("reservation of " + std::to_string(r.count) + " after " +
                 std::to_string(r.before));
    bddpp_manager plain, reserved;
    std::vector<bdd> kept_plain, kept_reserved;
    for (int i = 0; i < 3000; ++i) {
      if (i == r.before) reserved.Reserve_variables(r.count, r.name_bytes);
      const String name = "v" + std::to_string(i * 7919 % 3001);
      kept_plain.push_back(i % 5 == 4 ? plain.New_var_before(i / 2, name)
                                      : plain.New_var_last(name));
      kept_reserved.push_back(i % 5 == 4 ? reserved.New_var_before(i / 2, name)
                                         : reserved.New_var_last(name));
      if (i >= std::max(r.before, 1) && i < r.count) {
        ASSERT_GE(reserved.capacity, r.count) << "grown before the reserved count";
      }
    }
    ASSERT_EQ(reserved.nb_vars, plain.nb_vars);
    for (int32_t id = 0; id < plain.nb_vars; ++id) {
      EXPECT_EQ(reserved.names[id], plain.names[id]);
      EXPECT_EQ(reserved.Id_var_by_name(plain.names[id]), id);
      EXPECT_EQ(reserved.id_to_index[id], plain.id_to_index[id]);
      EXPECT_EQ(reserved.var_nodes[id]->global_id, plain.var_nodes[id]->global_id);
    }
    EXPECT_EQ(reserved.Id_var_by_name("v3001"), -1);
    // the nodes made afterwards are numbered alike
    const bdd f = plain.Bdd_and(kept_plain[10], plain.Bdd_or(kept_plain[2999], kept_plain[5]));
    const bdd g = reserved.Bdd_and(kept_reserved[10],
                                   reserved.Bdd_or(kept_reserved[2999], kept_reserved[5]));
    EXPECT_EQ(g.top_node->global_id, f.top_node->global_id);
    EXPECT_EQ(reserved.Bdd_total_size(), plain.Bdd_total_size());
  }
}

TEST(Manager, InsertionKeepsFunctionsAndPermutation) {
  bddpp_manager m;
  bdd a = m.New_var_last("a"), b = m.New_var_last("b");
  bdd f = m.Bdd_and(a, m.Bdd_not(b));
  bdd c = m.New_var_before(0, "c");
  EXPECT_EQ(m.Id_var_by_name("c"), 2);
  EXPECT_EQ(m.Index_var_by_name("c"), 0);
  EXPECT_EQ(m.Index_var_by_name("a"), 1);
  EXPECT_EQ(m.Index_var_by_name("b"), 2);
  EXPECT_EQ(m.Name_var_by_index(0), "c");
  // f still means a and not b: over (c, a, b) that is assignments 2 and 3
  EXPECT_EQ(Truth(m, f, 3), 0x0Cu);
  bdd g = m.Bdd_and(c, f);
  EXPECT_EQ(Truth(m, g, 3), 0x08u);
  Expect_canonical(m, g);
}

TEST(Manager, PlacingAfterAnIndex) {
  bddpp_manager empty;
  bdd first = empty.New_var_after(-1, "first");
  EXPECT_EQ(empty.Id_var_by_name("first"), 0);
  EXPECT_EQ(empty.Index_var_by_name("first"), 0);

  bddpp_manager m;
  m.New_var_last("a");
  m.New_var_last("b");
  m.New_var_after(-1, "top");
  EXPECT_EQ(m.Index_var_by_name("top"), 0);
  m.New_var_after(m.nb_vars - 1, "last");
  EXPECT_EQ(m.Index_var_by_name("last"), 3);
  bdd a = m.Bdd_var_by_name("a");
  m.New_var_after(a, "after_a");
  EXPECT_EQ(m.Index_var_by_name("after_a"), 2);
  m.New_var_before(a, "before_a");
  EXPECT_EQ(m.Index_var_by_name("before_a"), 1);
  EXPECT_EQ(m.Index_var_by_name("a"), 2);
}

TEST(Manager, RefusedPlacements) {
  bddpp_manager m;
  m.New_var_last("a");
  testing::internal::CaptureStderr();
  bdd refused = m.New_var_before(m.nb_vars, "x");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error in new_node_var_before(): abnormal index ...\n");
  EXPECT_EQ(refused.node(), nullptr);
  EXPECT_EQ(refused.manager, &m);
  EXPECT_EQ(refused.link, 1);

  testing::internal::CaptureStderr();
  bdd one_before = m.New_var_before(m.Bdd_one(), "y");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error in new_node_var_before(): abnormal index ...\n");
  EXPECT_EQ(one_before.node(), nullptr);

  testing::internal::CaptureStderr();
  bdd after = m.New_var_after(1, "z");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error in new_node_var_after(): abnormal id ...\n");
  EXPECT_EQ(after.node(), nullptr);

  testing::internal::CaptureStderr();
  m.New_var_after(-2, "w");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error in new_node_var_before(): abnormal index ...\n");
  EXPECT_EQ(m.nb_vars, 1);
  EXPECT_EQ(m.Id_var_by_name("x"), -1);
}

TEST(Manager, Names) {
  bddpp_manager m;
  bdd a = m.New_var_last("a"), b = m.New_var_last("b");
  EXPECT_EQ(m.Name_var_by_id(1), "b");
  EXPECT_EQ(m.Name_var_by_bdd(m.Bdd_not(b)), "b");
  EXPECT_EQ(m.Name_var_by_bdd(m.Bdd_and(a, b)), "a");
  EXPECT_EQ(m.Name_var_by_bdd(m.Bdd_one()), "1");
  EXPECT_EQ(m.Name_var_by_bdd(m.Bdd_zero()), "0");
  EXPECT_EQ(m.Id_var_by_name("nope"), -1);
  EXPECT_EQ(m.Index_var_by_name("nope"), -1);
  EXPECT_EQ(m.Bdd_var_by_name("nope"), m.Bdd_zero());
  EXPECT_EQ(m.Bdd_var_by_name("b"), b);
  // renaming changes the names table only
  m.names[1] = "renamed";
  EXPECT_EQ(m.Bdd_var_by_name("b"), b);
  EXPECT_EQ(m.Bdd_var_by_name("renamed"), m.Bdd_zero());
  EXPECT_EQ(m.Name_var_by_id(1), "renamed");
}

TEST(Manager, NameOfAHandleOfAnotherManagerIsFatal) {
  bddpp_manager m, other;
  other.New_var_last("a");
  bdd f = other.Bdd_var_by_index(0);
  EXPECT_EXIT(m.Name_var_by_bdd(f), testing::ExitedWithCode(1),
              "Bdd_if_id\\(\\): bad Bdd manager.*\nerror in "
              "bddpp_manager::Name_var_by_bdd\\(\\)\nbdd defined by: .*, is not correct "
              "...\n\\(typebdd = -3\\)\n");
}

TEST(Handles, ReferenceCounts) {
  bddpp_manager m;
  bdd x = m.New_var_last("x"), y = m.New_var_last("y");
  bdd_node* xn = x.node();
  int32_t before = xn->ref_count;
  {
    bdd copy(x);
    EXPECT_EQ(xn->ref_count, before + 1);
    bdd other = y;
    other = copy;
    EXPECT_EQ(xn->ref_count, before + 2);
    other = other;  // self-assignment
    EXPECT_EQ(xn->ref_count, before + 2);
    other = m.Bdd_not(x);  // same node, other link
    EXPECT_EQ(xn->ref_count, before + 2);
    EXPECT_EQ(other.link, -1);
  }
  EXPECT_EQ(xn->ref_count, before);
  bdd empty;
  EXPECT_EQ(empty.manager, nullptr);
  EXPECT_EQ(empty.link, 0);
  EXPECT_EQ(empty.node(), nullptr);
  bdd empty_copy(empty);
  empty_copy = x;
  EXPECT_EQ(xn->ref_count, before + 1);
}

TEST(Handles, PrintedForm) {
  bddpp_manager m;
  bdd x = m.New_var_last("x");
  std::ostringstream out;
  out << x;
  EXPECT_NE(out.str().find(", link type =1, adr node= "), std::string::npos);
  EXPECT_NE(out.str().find("node signature: " + std::to_string(x.node()->signature())),
            std::string::npos);
  EXPECT_EQ(out.str().rfind("adr manager= ", 0), 0u);
  std::ostringstream empty;
  empty << bdd();
  EXPECT_EQ(empty.str().find("node signature"), std::string::npos);
  EXPECT_EQ(m.Bdd_not(x).vhdl_node_name("s"), "not s(2)");
  EXPECT_EQ(x.vhdl_node_name("s"), "s(2)");
}

TEST(Collection, FreesUnreferencedNodesOnly) {
  bddpp_manager m;
  bdd x = m.New_var_last("x"), y = m.New_var_last("y"), z = m.New_var_last("z");
  m.Bdd_gc();
  EXPECT_EQ(m.gc_count, 1);
  EXPECT_EQ(m.Bdd_total_size(), 5);
  {
    bdd f = m.Bdd_and(x, y);
    bdd g = m.Bdd_and(f, z);  // x and (y and z): two more nodes
    m.Bdd_gc();
    EXPECT_EQ(Truth(m, g, 3), 0x80u);
  }
  m.Bdd_gc();
  EXPECT_EQ(m.gc_count, 3);
  EXPECT_EQ(y.node()->ref_count, 1);  // only the handle y: parents are gone
  EXPECT_EQ(x.node()->ref_count, 1);
  // collection never gives an id again; a rebuilt function is a new node
  int32_t total = m.Bdd_total_size();
  bdd again = m.Bdd_and(x, y);
  EXPECT_EQ(again.node()->global_id, total);
  EXPECT_EQ(Truth(m, again, 2), 0x8u);
}

// A caller that never collects: 24 variables, its last 8 results kept, each
// the OR of 12 random cubes of 5 literals. The manager's own collections
// keep its table within a small multiple of what is alive (or of their
// floor) while it makes a hundred times more nodes than that (with a low
// floor; with the default one, sixteen times the floor, so that the test
// stays short), and every result, read when it is let go, is still the OR
// of its cubes.
TEST(Collection, FollowsTheLiveWorkWithoutBeingAsked) {
  for (int64_t floor : {int64_t(1) << 10, bddpp_manager::kCollectionFloor}) {
    bddpp_manager m;
    if (floor != bddpp_manager::kCollectionFloor) m.Set_collection_floor(floor);
    const int vars = 24, cube_count = 12, literal_count = 5;
    std::vector<bdd> x;
    for (int i = 0; i < vars; ++i) x.push_back(m.New_var_last("x" + std::to_string(i)));
    std::mt19937 random(37);
    struct Result {
      bdd f;
      std::vector<std::pair<int, bool>> literals;  // the cubes' (order index, value)
    };
    std::vector<Result> kept;
    auto still_the_or = [&](const Result& r) {
      for (int sample = 0; sample < 8; ++sample) {
        const uint32_t a = random() & ((1u << vars) - 1);
        bool value = false;
        for (size_t c = 0; c < r.literals.size() && !value; c += literal_count) {
          bool cube = true;
          for (int l = 0; l < literal_count; ++l)
            cube = cube && (((a >> r.literals[c + l].first) & 1u) != 0) == r.literals[c + l].second;
          value = cube;
        }
        if (Value(m, r.f.link, r.f.node(), a) != (value ? 1 : 0)) return false;
      }
      return true;
    };
    const int64_t first = m.Bdd_total_size();
    size_t largest_table = 0;
    int64_t largest_live = 0;
    int64_t made = 0;
    int rounds = 0;
    for (; rounds < 40000; ++rounds) {
      Result r{m.Bdd_zero(), {}};
      for (int c = 0; c < cube_count; ++c) {
        bdd cube = m.Bdd_one();
        for (int l = 0; l < literal_count; ++l) {
          const int index = static_cast<int>(random() % vars);
          const bool value = random() & 1u;
          r.literals.emplace_back(index, value);
          cube = m.Bdd_and(cube, value ? x[index] : m.Bdd_not(x[index]));
          largest_table = std::max(largest_table, m.unique_table->Size());
        }
        r.f = m.Bdd_or(r.f, cube);
        largest_table = std::max(largest_table, m.unique_table->Size());
      }
      kept.push_back(std::move(r));
      if (kept.size() > 8) {
        ASSERT_TRUE(still_the_or(kept.front())) << "round " << rounds;
        kept.erase(kept.begin());
      }
      int64_t live = vars;
      for (const Result& k : kept) live += m.Bdd_size(k.f);
      largest_live = std::max(largest_live, live);
      made = m.Bdd_total_size() - first;
      if (floor == bddpp_manager::kCollectionFloor ? made >= 16 * floor
                                                   : made >= 100 * static_cast<int64_t>(largest_table))
        break;
    }
    for (const Result& k : kept) EXPECT_TRUE(still_the_or(k));
    EXPECT_GT(m.gc_count, 0);
    if (floor != bddpp_manager::kCollectionFloor) {
      EXPECT_GE(made, 100 * static_cast<int64_t>(largest_table));
    }
    EXPECT_GE(made, 16 * floor);
    EXPECT_LE(largest_table, static_cast<size_t>(3 * std::max(floor, largest_live)))
        << "floor " << floor << ", live " << largest_live << " after " << rounds << " rounds";
  }
}

// A large live set and a stream of results let go: the manager's own
// collections give the table room for a share of the nodes kept, not for as
// many again, so that it stays close to the live nodes (the room scales
// with them once they pass the floor), and every function still held reads
// as it did.
TEST(Collection, RoomScalesWithTheLiveNodes) {
  bddpp_manager m;
  m.Set_collection_floor(1024);
  const int vars = 30;
  std::vector<bdd> x;
  for (int i = 0; i < vars; ++i) x.push_back(m.New_var_last("x" + std::to_string(i)));
  std::mt19937 random(11);
  auto cube = [&](int literals) {
    bdd c = m.Bdd_one();
    for (int l = 0; l < literals; ++l) {
      const bdd& v = x[random() % vars];
      c = m.Bdd_and(c, random() & 1u ? v : m.Bdd_not(v));
    }
    return c;
  };
  std::vector<bdd> kept;
  int64_t live = 0;  // the distinct nodes of the functions kept
  while (live < 40000) {
    bdd f = m.Bdd_zero();
    for (int c = 0; c < 24; ++c) f = m.Bdd_or(f, cube(8));
    kept.push_back(f);
    m.Bdd_global_clear_marks();
    live = 0;
    for (const bdd& k : kept) live = m.Bdd_incremental_id(k.node(), static_cast<int32_t>(live));
  }
  std::vector<std::vector<uint32_t>> before;
  std::vector<uint32_t> samples;
  for (int k = 0; k < 64; ++k) samples.push_back(random() & ((1u << vars) - 1));
  for (const bdd& f : kept) {
    before.emplace_back();
    for (uint32_t a : samples) before.back().push_back(static_cast<uint32_t>(Value(m, f.link, f.node(), a)));
  }
  const int gcs = m.gc_count;
  size_t largest_table = 0;
  for (int round = 0; round < 400; ++round) {
    bdd restricted = m.Bdd_and(kept[random() % kept.size()], cube(3));
    bdd joined = m.Bdd_or(restricted, cube(6));
    largest_table = std::max(largest_table, m.unique_table->Size());
  }
  EXPECT_GT(m.gc_count, gcs + 2);
  EXPECT_LE(largest_table, static_cast<size_t>(live + live / 2)) << "live " << live;
  for (size_t k = 0; k < kept.size(); ++k)
    for (size_t s = 0; s < samples.size(); ++s)
      ASSERT_EQ(static_cast<uint32_t>(Value(m, kept[k].link, kept[k].node(), samples[s])), before[k][s]);
}

TEST(Collection, KeepsNodesHeldByParents) {
  bddpp_manager m;
  bdd x = m.New_var_last("x"), y = m.New_var_last("y"), z = m.New_var_last("z");
  bdd g;
  {
    bdd f = m.Bdd_or(y, z);
    g = m.Bdd_and(x, f);
  }
  m.Bdd_gc();
  Expect_canonical(m, g);
  EXPECT_EQ(Truth(m, g, 3), 0xA8u);  // assignments 3, 5 and 7
}

// Unique tables that grow by steps of 3/2 and 4/3 from that many buckets
// on (0: the default), for the scope of one test.
namespace {
struct Huge_from {
  explicit Huge_from(size_t buckets) { bdd_set_huge_table(buckets); }
  ~Huge_from() { bdd_set_huge_table(0); }
};
}  // namespace

// Many nodes over several pool chunks and table sizes, some of them let go:
// after the collection every node still reachable is the one the unique
// table gives for its key (freed nodes must not hide it), the functions are
// unchanged, and nodes made afterwards in freed storage are found too. The
// same with tables that grow by steps of 3/2 and 4/3 from their first size
// on (bucket arrays of any size, as huge tables have), where nodes are also
// taken out by hand and entered again (probe sequences that wrap around the
// end of the array) and a collection follows a removal by hand (the table
// keeps its own choice of nodes and closes its gaps in place).
TEST(Collection, SurvivorsStayFoundAfterLargeCollections) {
  for (const size_t huge : {size_t(0), size_t(256)}) {
    SCOPED_TRACE("huge tables from " + std::to_string(huge) + " buckets");
    Huge_from setting(huge);
    const bool by_hand = huge != 0;
    bddpp_manager m;
    const int vars = 6;
    std::vector<bdd> pool;
    for (int k = 0; k < 12; ++k) pool.push_back(m.New_var_last("x" + std::to_string(k)));
    uint64_t seed = 12345;
    auto next = [&seed](size_t n) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      return static_cast<size_t>(seed >> 33) % n;
    };
    auto check_found = [&m](const bdd& f) {
      std::vector<bdd_node*> todo{f.node()};
      while (!todo.empty()) {
        bdd_node* n = todo.back();
        todo.pop_back();
        if (n->var_id < 0) continue;
        int32_t p = 1;
        bdd_node* found = m.Find_or_create_bdd_node(m.id_to_index[n->var_id], 1, n->else_link,
                                                    n->then_node, n->else_node, p);
        ASSERT_EQ(found, n);
        todo.push_back(n->then_node);
        todo.push_back(n->else_node);
      }
    };
    size_t largest = 0;
    for (int round = 0; round < 6; ++round) {
      for (int i = 0; i < 2000; ++i) {
        const bdd& f = pool[next(pool.size())];
        bdd g = next(2) ? pool[next(pool.size())] : m.Bdd_not(pool[next(pool.size())]);
        pool.push_back(next(2) ? m.Bdd_and(f, g) : m.Bdd_or(f, g));
        if (by_hand && i % 7 == 0 && pool.back().node()->var_id >= 0) {
          m.Map_suppress(pool.back().node());
          m.Map_integrate(pool.back().node());
        }
      }
      largest = std::max(largest, m.unique_table->Size());
      for (size_t i = 12 + round % 3; i < pool.size(); i += 3) pool[i] = pool[i % 12];
      if (by_hand && round % 2 == 1) {
        bdd temporary = m.Bdd_xor(pool[pool.size() - 1], pool[pool.size() - 4]);
        if (temporary.node()->var_id >= 0) m.Map_suppress(temporary.node());
      }
      std::vector<uint64_t> truths;
      for (const bdd& f : pool) truths.push_back(Truth(m, f, vars));
      int32_t total = m.Bdd_total_size();
      m.Bdd_gc();
      for (size_t i = 0; i < pool.size(); ++i) {
        EXPECT_EQ(Truth(m, pool[i], vars), truths[i]);
        check_found(pool[i]);
      }
      EXPECT_EQ(m.Bdd_total_size(), total);  // every search above found its node
      bdd fresh = m.Bdd_xor(pool[pool.size() - 1], pool[pool.size() - 2]);
      check_found(fresh);
      Expect_canonical(m, fresh);
    }
    EXPECT_GT(largest, size_t(3072));  // the tables went through several sizes
  }
}

// A table filled until most of its buckets are full and many entries lie
// past their home buckets, then thinned by hand and by a collection that
// keeps the table's own choice of nodes: every node left is found under its
// key, no key taken out is found, and once every entry is taken out no
// bucket counts an entry going past it. With tables that grow fourfold and
// with tables of any size (steps of 3/2 and 4/3 from the first size on).
TEST(Collection, FullBucketsKeepEveryKeyFoundAsEntriesLeave) {
  struct Key {
    bdd_node* node;
    int32_t var_id, else_link;
    bdd_node* t;
    bdd_node* e;
  };
  for (const size_t huge : {size_t(0), size_t(256)}) {
    SCOPED_TRACE("huge tables from " + std::to_string(huge) + " buckets");
    Huge_from setting(huge);
    bddpp_manager m;
    bdd_unique_table& table = *m.unique_table;
    std::vector<bdd> x;
    for (int i = 0; i < 16; ++i) x.push_back(m.New_var_last("x" + std::to_string(i)));
    std::mt19937 random(5);
    auto literal = [&] {
      const bdd& v = x[random() % x.size()];
      return random() & 1u ? v : m.Bdd_not(v);
    };
    std::vector<bdd> held;
    // past 85% of the entries of 1024 buckets or more (a table grows past 7/8)
    while (bdd_unique_table_view::Bucket_count(table) < 1024 ||
           100 * table.Size() <= 85 * 12 * bdd_unique_table_view::Bucket_count(table)) {
      bdd f = m.Bdd_and(literal(), literal());
      for (int k = 0; k < 3; ++k) {
        held.push_back(f);
        held.push_back(m.Bdd_and(literal(), literal()));
        held.push_back(m.Bdd_and(literal(), held.back()));
        f = m.Bdd_or(f, held.back());
      }
      held.push_back(f);
    }
    ASSERT_GT(bdd_unique_table_view::Passing_total(table),
              bdd_unique_table_view::Bucket_count(table) / 4);
    auto listed = [&table] {
      std::vector<Key> keys;
      table.For_each([&keys](bdd_node* n) {
        keys.push_back(Key{n, n->var_id, n->else_link, n->then_node, n->else_node});
      });
      return keys;
    };
    // every listed node found under its key, every key taken out missed
    auto check = [&](const std::vector<Key>& in, const std::vector<Key>& out) {
      EXPECT_EQ(in.size(), table.Size());
      for (const Key& k : in) ASSERT_EQ(table.Find(k.var_id, k.else_link, k.t, k.e), k.node);
      for (const Key& k : out) ASSERT_EQ(table.Find(k.var_id, k.else_link, k.t, k.e), nullptr);
    };
    m.Map_suppress(x[0].node());  // the variables' nodes join the entries
    std::vector<Key> in = listed(), out;
    for (size_t k = 0; k < in.size(); k += 40) {
      m.Map_suppress(in[k].node);
      out.push_back(in[k]);
    }
    in = listed();
    check(in, out);
    // a collection after removals by hand keeps the table's own choice
    for (size_t k = 0; k < held.size(); k += 80)  // every handle of one function in eight
      std::fill(held.begin() + k, held.begin() + std::min(k + 10, held.size()), bdd());
    m.Bdd_gc();
    const std::vector<Key> before = in;
    in = listed();
    ASSERT_LT(in.size(), before.size());
    ASSERT_GT(bdd_unique_table_view::Passing_total(table),
              bdd_unique_table_view::Bucket_count(table) / 4);  // entries still past their homes
    for (const Key& k : before)
      if (std::none_of(in.begin(), in.end(), [&k](const Key& i) { return i.node == k.node; }))
        out.push_back(k);
    check(in, out);
    // entries taken out one by one until none is left
    for (size_t k = 0; k < in.size(); ++k) {
      m.Map_suppress(in[k].node);
      if (k % 97 == 0) check(std::vector<Key>(in.begin() + k + 1, in.end()), {in[k]});
    }
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_EQ(bdd_unique_table_view::Passing_total(table), 0u);
  }
}

// A node taken out of the unique table by hand stays out across a
// collection, and the nodes the collection keeps are still found.
TEST(Collection, KeepsTheTablesChoiceOfNodes) {
  bddpp_manager m;
  bdd x = m.New_var_last("x"), y = m.New_var_last("y"), z = m.New_var_last("z");
  bdd f = m.Bdd_and(x, y);
  bdd g = m.Bdd_or(f, z);
  {
    bdd temporary = m.Bdd_xor(x, z);
  }
  m.Map_suppress(f.node());
  m.Bdd_gc();
  Expect_canonical(m, g);
  int32_t p = 1;
  bdd_node* top = g.node();
  EXPECT_EQ(m.Find_or_create_bdd_node(m.id_to_index[top->var_id], 1, top->else_link,
                                      top->then_node, top->else_node, p),
            top);
  int32_t total = m.Bdd_total_size();
  bdd again = m.Bdd_and(x, y);  // f's key is no longer in the table
  EXPECT_NE(again.node(), f.node());
  EXPECT_EQ(again.node()->global_id, total);
}

// The unique table grows by placing the pool's nodes anew only while it
// holds every one of them: a node taken out by hand stays out as the table
// grows, until a collection frees it; after that collection the table is
// placed from the pool again.
TEST(Collection, GrowthKeepsANodeTakenOutByHandOut) {
  bddpp_manager m;
  std::vector<bdd> a, b;
  for (int k = 0; k < 12; ++k) a.push_back(m.New_var_last("a" + std::to_string(k)));
  for (int k = 0; k < 12; ++k) b.push_back(m.New_var_last("b" + std::to_string(k)));
  // sum of a_k b_k with every a before every b: some 2^12 nodes
  auto grown = [&] {
    bdd sum = m.Bdd_zero();
    for (int k = 0; k < 12; ++k) sum = m.Bdd_or(sum, m.Bdd_and(a[k], b[k]));
    return sum;
  };
  bdd f = m.Bdd_and(a[0], b[0]);
  bdd_node* const taken_out = f.node();
  m.Map_suppress(taken_out);
  const size_t buckets = bdd_unique_table_view::Bucket_count(*m.unique_table);
  bdd sum = grown();
  ASSERT_GT(bdd_unique_table_view::Bucket_count(*m.unique_table), buckets);
  Expect_canonical(m, sum);
  bdd again = m.Bdd_and(a[0], b[0]);
  EXPECT_NE(again.node(), taken_out);
  f = bdd();
  m.Bdd_gc();  // frees the node taken out
  sum = bdd();
  again = bdd();
  m.Bdd_gc();  // back to the nodes of the variables
  ASSERT_EQ(m.unique_table->Size(), 24u);
  const int32_t total = m.Bdd_total_size();
  sum = grown();
  ASSERT_GT(bdd_unique_table_view::Bucket_count(*m.unique_table), m.unique_table->Size() / 12);
  Expect_canonical(m, sum);
  size_t listed = 0;
  m.unique_table->For_each([&](bdd_node* n) {
    ++listed;
    EXPECT_EQ(m.unique_table->Find(n->var_id, n->else_link, n->then_node, n->else_node), n);
  });
  EXPECT_EQ(listed, m.unique_table->Size());
  EXPECT_EQ(static_cast<size_t>(m.Bdd_total_size() - total) + 24, listed);
}

// The variables' own nodes count in the unique table's size whether or not
// they sit in its slots, and a variable's node removed by hand leaves it.
TEST(Collection, VariableNodesCountInTheTable) {
  auto listed = [](bddpp_manager& m) {
    std::ostringstream out;
    m.Bdd_stats(out);
    const std::string text = out.str();
    size_t at = text.find("Map Nodes number: ") + 18;
    return std::stoi(text.substr(at));
  };
  bddpp_manager m;
  bdd x = m.New_var_last("x"), y = m.New_var_last("y"), z = m.New_var_last("z");
  bdd f = m.Bdd_and(x, y);
  EXPECT_EQ(m.unique_table->Size(), 4u);
  EXPECT_EQ(listed(m), 4);
  bddpp_manager copy(&m);
  EXPECT_EQ(copy.unique_table->Size(), 3u);
  x.node()->set_mark(1);
  m.Bdd_global_clear_marks();
  EXPECT_EQ(x.node()->mark(), 0u);
  m.Bdd_gc();
  EXPECT_EQ(m.unique_table->Size(), 4u);
  m.Map_suppress(y.node());
  EXPECT_EQ(m.unique_table->Size(), 3u);
  EXPECT_EQ(listed(m), 3);
  bdd w = m.New_var_last("w");
  m.Bdd_gc();
  EXPECT_EQ(m.unique_table->Size(), 4u);
  EXPECT_EQ(listed(m), 4);
  Expect_canonical(m, m.Bdd_or(f, w));
}

TEST(Manager, CopyOfTheVariables) {
  bddpp_manager m;
  bdd a = m.New_var_last("a"), b = m.New_var_last("b");
  m.New_var_before(0, "c");
  bdd f = m.Bdd_xor(a, b);
  bddpp_manager copy(&m);
  EXPECT_EQ(copy.nb_vars, 3);
  EXPECT_EQ(copy.capacity, m.capacity);
  EXPECT_EQ(copy.Bdd_total_size(), 5);
  for (int32_t id = 0; id < 3; ++id) {
    EXPECT_EQ(copy.Name_var_by_id(id), m.Name_var_by_id(id));
    EXPECT_EQ(copy.id_to_index[id], m.id_to_index[id]);
    EXPECT_EQ(copy.var_nodes[id]->global_id, id + 2);
    EXPECT_EQ(copy.assoc_nodes[id], copy.var_nodes[id]);
  }
  EXPECT_EQ(copy.Id_var_by_name("c"), 2);
  EXPECT_EQ(copy.gc_count, 0);
}

TEST(Manager, FindOrCreateOrderCheckIsFatal) {
  bddpp_manager m;
  bdd x = m.New_var_last("x"), y = m.New_var_last("y");
  int32_t p = 1;
  EXPECT_EXIT(m.Find_or_create_bdd_node(1, 1, 1, x.node(), m.constant_node, p),
              testing::ExitedWithCode(1),
              "^FATAL ERROR: Bad call of bddpp_manager::Find_or_create_bdd_node\\(\\):\n  "
              "index 1 is not less than  its then node index \\(0\\)\n$");
  EXPECT_EXIT(m.Find_or_create_bdd_node(1, 1, 1, m.constant_node, y.node(), p),
              testing::ExitedWithCode(1),
              "  index 1 is not less than  its else node index \\(1\\)\n$");
}

TEST(Manager, FindOrCreateSpecialCases) {
  bddpp_manager m;
  bdd x = m.New_var_last("x"), y = m.New_var_last("y");
  int32_t p = 1;
  EXPECT_EQ(m.Find_or_create_bdd_node(-1, -1, 1, nullptr, nullptr, p), m.constant_node);
  EXPECT_EQ(p, -1);
  p = 1;
  EXPECT_EQ(m.Find_or_create_bdd_node(-2, 1, 1, nullptr, nullptr, p), nullptr);
  p = 1;
  EXPECT_EQ(m.Find_or_create_bdd_node(1, 1, -1, m.constant_node, m.constant_node, p), y.node());
  p = 1;
  EXPECT_EQ(m.Find_or_create_bdd_node(1, -1, -1, m.constant_node, m.constant_node, p),
            m.constant_node);
  EXPECT_EQ(p, -1);
  EXPECT_EQ(m.Bdd_total_size(), 4);
}

TEST(Manager, SignatureOfABadChildIsFatal) {
  bdd_node bad;  // default node: global id 0
  bad.global_id = -1;
  bdd_node good;
  good.global_id = 1;
  EXPECT_EXIT(bdd_node_signature(0, 1, &bad, &good), testing::ExitedWithCode(1),
              "^ERROR in bdd_node_signature\\(\\): then node have a bad global id!\n$");
  EXPECT_EXIT(bdd_node_signature(0, 1, &good, &bad), testing::ExitedWithCode(1),
              "^ERROR in bdd_node_signature\\(\\): else node have a bad global id!\n$");
  EXPECT_EQ(bdd_node_signature(-1, 1, nullptr, nullptr), -1);
  EXPECT_EQ(bdd_node_signature(-3, 1, nullptr, nullptr), -3);
}

// A node made where a collected node was starts with no mark, local number
// 0 and its own support, whatever the collected node carried.
TEST(Manager, ReusedPlacesStartClean) {
  bddpp_manager m;
  bdd a = m.New_var_last("a"), b = m.New_var_last("b"), c = m.New_var_last("c");
  std::vector<bdd_node*> places;
  {
    bdd ab = m.Bdd_and(a, b), bc = m.Bdd_or(b, c);
    for (bdd_node* n : {ab.node(), bc.node()}) {
      n->set_mark(1);
      n->set_local_number(7);
      EXPECT_EQ(n->support().size(), 2u);
      places.push_back(n);
    }
  }
  m.Bdd_gc();
  EXPECT_EQ(m.Bdd_total_size(), 7);
  bdd abc = m.Bdd_and(m.Bdd_xor(a, c), b);
  ASSERT_GE(m.Bdd_total_size(), 9);  // the new nodes take the freed places first
  for (bdd_node* n : places) {
    ASSERT_GE(n->global_id, 7);
    EXPECT_EQ(n->mark(), 0u);
    EXPECT_EQ(n->local_number(), 0);
    std::set<int32_t> ids;  // the variables met below n
    std::vector<const bdd_node*> todo{n};
    while (!todo.empty()) {
      const bdd_node* x = todo.back();
      todo.pop_back();
      if (x->var_id < 0) continue;
      ids.insert(x->var_id);
      todo.push_back(x->then_node);
      todo.push_back(x->else_node);
    }
    EXPECT_EQ(std::vector<int32_t>(n->support().begin(), n->support().end()),
              std::vector<int32_t>(ids.begin(), ids.end()));
  }
}

// A child is kept as a 32-bit link (block number and place): it reads back
// as the node given in blocks past the first, in managers that grow side by
// side (their block numbers interleave), and in a manager whose blocks take
// the numbers of another's freed blocks.
TEST(Manager, ChildLinksReadBackAcrossBlocksAndManagers) {
  struct Made {
    bddpp_manager* m;
    bdd_node *n, *t, *e;
  };
  std::vector<Made> made;
  std::mt19937 random(7);
  // Distinct nodes at index 0 over pairs of the nodes at index 1.
  auto grow = [&](bddpp_manager& m, int count) {
    if (m.nb_vars == 0)
      for (int i = 0; i < 42; ++i) m.New_var_last("v" + std::to_string(i));
    std::vector<bdd_node*> low;
    for (int j = 2; j < 42; ++j)
      for (int k = 2; k < 42; ++k) {
        int32_t p = 1;
        if (j != k) low.push_back(m.Find_or_create_bdd_node(1, 1, 1, m.var_nodes[j], m.var_nodes[k], p));
      }
    std::uniform_int_distribution<size_t> pick(0, low.size() - 1);
    for (int i = 0; i < count; ++i) {
      bdd_node *t = low[pick(random)], *e = low[pick(random)];
      int32_t p = 1;
      if (t != e) made.push_back({&m, m.Find_or_create_bdd_node(0, 1, i % 2 ? 1 : -1, t, e, p), t, e});
    }
  };
  auto check = [&] {
    for (const Made& x : made) {
      ASSERT_EQ(x.n->then_node, x.t);
      ASSERT_EQ(x.n->else_node, x.e);
      ASSERT_EQ(x.n->manager(), x.m);
      ASSERT_EQ(x.n->then_node->manager(), x.m);
    }
  };
  const int kBlock = static_cast<int>(bdd_node_block::kPlaces);
  bddpp_manager a;
  grow(a, kBlock / 2);
  {
    bddpp_manager b;
    grow(b, kBlock + kBlock / 2);
    grow(a, kBlock);
    check();
    made.erase(std::remove_if(made.begin(), made.end(), [&](const Made& x) { return x.m == &b; }),
               made.end());
  }
  bddpp_manager c;
  grow(c, 2 * kBlock);
  grow(a, kBlock / 2);
  check();
}

TEST(Manager, DefaultNode) {
  bdd_node n;
  EXPECT_EQ(n.manager(), nullptr);
  EXPECT_EQ(n.var_id, -3);
  EXPECT_EQ(n.signature(), -3);
  EXPECT_EQ(n.else_link, 1);
  EXPECT_EQ(n.global_id, 0);
  EXPECT_TRUE(n.support().empty());
  EXPECT_EQ(n.is_correct(), 0);
}

// Past 2^20 global ids the signature fields overlap; the unique table is
// keyed on the whole node, so distinct nodes stay distinct.
TEST(Manager, SignatureCollisionsDoNotMergeNodes) {
  bddpp_manager m;
  bdd a = m.New_var_last("a"), b = m.New_var_last("b"), c = m.New_var_last("c"),
      d = m.New_var_last("d");
  bdd q = m.Bdd_and(b, c);               // (b, then c = global id 4, else 1)
  m.next_global_id = (1 << 20) + 4;      // as if a million nodes came and went
  bdd n = m.Bdd_and(c, d);               // global id 2^20 + 4
  bdd p = m.Bdd_and(a, n);               // (a, then 2^20 + 4, else 1)
  EXPECT_EQ(p.node()->signature(), q.node()->signature());
  EXPECT_NE(p.node(), q.node());
  EXPECT_EQ(Truth(m, p, 4), 0xA000u);  // a, c and d: assignments 13 and 15
  EXPECT_EQ(Truth(m, q, 4), Truth(m, m.Bdd_and(b, c), 4));
  Expect_canonical(m, p);
}

TEST(Manager, GlobalIdsNeverWrapAround) {
  bddpp_manager m;
  bdd x = m.New_var_last("x"), y = m.New_var_last("y");
  m.next_global_id = INT32_MAX;
  EXPECT_EXIT(m.Bdd_and(x, y), testing::ExitedWithCode(1),
              "^FATAL ERROR: bddpp_manager: no global id left for a new node\n$");
  EXPECT_EQ(m.Bdd_and(x, m.Bdd_not(x)), m.Bdd_zero());  // creates nothing: fine
}
