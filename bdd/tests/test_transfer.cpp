// Substitution, renaming through index maps, variable definitions, truth
// tables and copies between managers.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <vector>

#include "bdd_testing.h"
#include "bddpp_internal.h"
#include "bddpp_tables.h"

using bdd_testing::From_truth;
using bdd_testing::Truth;
using bdd_testing::Value;

namespace {

struct Four {
  bddpp_manager m;
  bdd x = m.New_var_last("x"), y = m.New_var_last("y"), z = m.New_var_last("z"),
      w = m.New_var_last("w");
};

}  // namespace

TEST(Transfer, KeepFirstVariables) {
  Four v;
  bddpp_manager& m = v.m;
  bdd xy = m.Bdd_and(v.x, v.y);
  EXPECT_EQ(m.Bdd_keep_first_variables(xy, 1), v.x);
  EXPECT_EQ(m.Bdd_keep_first_variables(xy, 0), m.Bdd_one());
  EXPECT_EQ(m.Bdd_keep_first_variables(m.Bdd_zero(), 0), m.Bdd_zero());
  EXPECT_EQ(m.Bdd_keep_first_variables(m.Bdd_not(v.z), 0), m.Bdd_one());
  // existential quantification of everything at index 2 and below
  bdd f = m.Bdd_xor(m.Bdd_or(v.x, v.z), m.Bdd_and(v.y, v.w));
  bdd expected = m.Bdd_exist(m.Bdd_exist(f, v.z), v.w);
  EXPECT_EQ(m.Bdd_keep_first_variables(f, 2), expected);
}

TEST(Transfer, Compose) {
  Four v;
  bddpp_manager& m = v.m;
  EXPECT_EQ(m.Bdd_compose(m.Bdd_and(v.x, v.y), v.y, m.Bdd_not(v.x)), m.Bdd_zero());
  testing::internal::CaptureStderr();
  EXPECT_EQ(m.Bdd_compose(v.x, m.Bdd_one(), v.y), m.Bdd_zero());
  EXPECT_EQ(m.Bdd_compose(v.x, m.Bdd_not(v.y), v.y), m.Bdd_zero());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning in bddpp_manager::Bdd_compose(): second parametre is not a variable!\n"
            "Warning in bddpp_manager::Bdd_compose(): second parametre is not a variable!\n");
  // against truth tables: f[y := g] for random f and g over four variables
  std::mt19937 rng(7);
  for (int round = 0; round < 30; ++round) {
    uint64_t tf = rng() & 0xFFFF, tg = rng() & 0xFFFF;
    bdd f = From_truth(m, tf, 4), g = From_truth(m, tg, 4);
    uint64_t expected = 0;
    for (uint32_t a = 0; a < 16; ++a) {
      uint32_t b = ((tg >> a) & 1) ? (a | 2u) : (a & ~2u);
      if ((tf >> b) & 1) expected |= uint64_t(1) << a;
    }
    bdd r = m.Bdd_compose(f, v.y, g);
    bdd_testing::Expect_canonical(m, r);
    EXPECT_EQ(Truth(m, r, 4), expected);
    EXPECT_EQ(m.Bdd_compose_loc(f, v.y, g), r);
  }
}

TEST(Transfer, ReplaceVars) {
  bddpp_manager m;
  bdd x = m.New_var_last("x"), y = m.New_var_last("y");
  bdd xy = m.Bdd_and(x, y);
  const int32_t swap[] = {1, 0}, same[] = {0, 0}, first_one[] = {-1, 1};
  EXPECT_EQ(m.Bdd_replace_vars(xy, swap), xy);
  EXPECT_EQ(m.Bdd_replace_vars(xy, same), x);
  EXPECT_EQ(m.Bdd_replace_vars(xy, first_one), y);
  EXPECT_EQ(m.Bdd_replace_vars(m.Bdd_one(), swap), m.Bdd_one());
  bdd f = m.Bdd_and(x, m.Bdd_not(y));
  EXPECT_EQ(m.Bdd_replace_vars(f, swap), m.Bdd_and(y, m.Bdd_not(x)));
}

TEST(Transfer, Associations) {
  Four v;
  bddpp_manager& m = v.m;
  // fresh: follow gives f back, k the index of the largest id of the support
  int32_t k = 7;
  bdd f = m.Bdd_or(v.y, v.w);
  EXPECT_EQ(m.Bdd_follow_assoc(f, k), f);
  EXPECT_EQ(k, 3);
  EXPECT_EQ(m.Bdd_follow_assoc(v.z, k), v.z);
  EXPECT_EQ(k, 2);
  EXPECT_EQ(m.Bdd_follow_assoc(m.Bdd_one(), k), m.Bdd_one());
  EXPECT_EQ(k, -1);

  m.Bdd_assoc_bdd_to_var(m.Bdd_and(v.y, v.z), v.x);
  m.Bdd_assoc_bdd_to_var(m.Bdd_and(v.w, v.z), v.y);
  bdd wz = m.Bdd_and(v.w, v.z);
  EXPECT_EQ(m.Bdd_association(1), wz);
  EXPECT_EQ(m.Bdd_association(0), wz);
  // x followed: its definition, with k -1 (nothing defined through itself)
  EXPECT_EQ(m.Bdd_follow_assoc(v.x, k), wz);
  EXPECT_EQ(k, -1);

  // a complemented definition reads back as itself and survives collection
  m.Bdd_assoc_bdd_to_var(m.Bdd_not(m.Bdd_or(v.z, v.w)), v.x);
  m.Bdd_gc();
  EXPECT_EQ(m.Bdd_association(0), m.Bdd_not(m.Bdd_or(v.z, v.w)));
  std::ostringstream out;
  m.debug_variables(out);
  EXPECT_EQ(out.str(), "x --> not z and not w\ny --> z and w\nz --> z\nw --> w\n");

  // constants: nothing; a non-variable: fatal
  m.Bdd_assoc_bdd_to_var(m.Bdd_one(), m.Bdd_one());
  EXPECT_EXIT(m.Bdd_assoc_bdd_to_var(v.y, m.Bdd_and(v.x, v.z)), testing::ExitedWithCode(1),
              "^error in bddpp_manager::Bdd_assoc_bdd_to_var\\(\\):\n     second parameter is "
              "not a var !\nreplace from: x\\.z by expression: y\n$");
}

TEST(Transfer, FixedPoints) {
  bddpp_manager m;
  bdd a = m.New_var_last("a"), y = m.New_var_last("y");
  // y defined as not y: oscillation whatever a
  m.Bdd_assoc_bdd_to_var(m.Bdd_not(y), y);
  std::ostringstream out;
  m.Print_Fixes_Points(out, y);
  EXPECT_EQ(out.str(), "\n  ==> oscillation on y  for 1\n  ==> stabilisation when y = 0\n");
  // y defined as y or a: two stability points
  bddpp_manager n;
  bdd b = n.New_var_last("b"), z = n.New_var_last("z");
  n.Bdd_assoc_bdd_to_var(n.Bdd_or(z, b), z);
  std::ostringstream two;
  n.Print_Fixes_Points(two, z);
  EXPECT_EQ(two.str(), "\n  ==> two stability points : z'= b, z''= 1");
  // a fresh variable stands for itself: both values are stable
  std::ostringstream fresh;
  n.Print_Fixes_Points(fresh, b);
  EXPECT_EQ(fresh.str(), "\n  ==> two stability points : b'= 0, b''= 1");
  // nothing defined through itself: the function and what it stands for
  std::ostringstream plain;
  n.Print_Fixes_Points(plain, n.Bdd_one());
  EXPECT_EQ(plain.str(), "1 = 1\n");
  (void)a;
}

TEST(Transfer, TruthTables) {
  bddpp_manager m;
  bdd x = m.New_var_last("x"), y = m.New_var_last("y");
  bdd xy = m.Bdd_and(x, y);
  char chars[4] = {'-', '-', '-', '-'};
  const bdd both[] = {x, y};
  m.Truth_table(xy, 2, both, chars);
  EXPECT_EQ(std::string(chars, 4), "0001");
  char two[2];
  m.Truth_table(xy, 1, both, two);
  EXPECT_EQ(std::string(two, 2), "0?");
  bdd results[2];
  m.Bdd_truth_table(xy, 1, both, results);
  EXPECT_EQ(results[0], m.Bdd_zero());
  EXPECT_EQ(results[1], y);
}

TEST(Transfer, CopiesBetweenManagers) {
  bddpp_manager m;
  bdd a = m.New_var_last("a"), b = m.New_var_last("b"), c = m.New_var_last("c");
  m.New_var_before(0, "d");  // ids and order indexes differ
  bdd f = m.Bdd_or(m.Bdd_and(a, m.Bdd_not(b)), m.Bdd_xor(b, c));
  f = m.Bdd_not(f);
  // identity copy into a copy of the variables: same shape, new ids
  bddpp_manager copy(&m);
  bdd g = Bdd_isomorphe(&copy, &m, f);
  bdd_testing::Expect_canonical(copy, g);
  EXPECT_EQ(g.link, f.link);
  EXPECT_EQ(Truth(copy, g, 4), Truth(m, f, 4));
  EXPECT_EQ(copy.Bdd_size(g), m.Bdd_size(f));
  // mapped copy: a reversed order
  const int32_t reverse[] = {3, 2, 1, 0};
  bdd h = Bdd_isomorphe(&copy, &m, f, reverse);
  bdd_testing::Expect_canonical(copy, h);
  for (uint32_t s = 0; s < 16; ++s) {
    uint32_t r = 0;
    for (int k = 0; k < 4; ++k)
      if ((s >> k) & 1) r |= 1u << (3 - k);
    EXPECT_EQ(bdd_testing::Value(copy, h.link, h.top_node, r),
              bdd_testing::Value(m, f.link, f.top_node, s));
  }
  bdd_node* hn = Bdd_isomorphe(&copy, &m, f.top_node, reverse);
  EXPECT_EQ(hn, h.top_node);
  EXPECT_EQ(Bdd_isomorphe(&copy, &m, m.Bdd_zero(), reverse), copy.Bdd_zero());
  testing::internal::CaptureStderr();
  EXPECT_EQ(Bdd_isomorphe(&copy, &m, bdd(), reverse), copy.Bdd_zero());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: Bad call of Bdd_isomorphe() !\n");
  // by name into an empty manager: missing names created in preorder
  bddpp_manager empty;
  bdd ab = m.Bdd_and(a, b);
  bdd k = Bdd_isomorphe_by_name(&empty, &m, ab);
  ASSERT_EQ(empty.nb_vars, 2);
  EXPECT_EQ(empty.names[0], "a");
  EXPECT_EQ(empty.names[1], "b");
  EXPECT_EQ(k, empty.Bdd_and(empty.Bdd_var_by_name("a"), empty.Bdd_var_by_name("b")));
  bdd all = Bdd_isomorphe_by_name(&empty, &m, f);
  EXPECT_EQ(empty.nb_vars, 3);  // f does not read d
  bdd back = Bdd_isomorphe_by_name(&m, &empty, all);
  EXPECT_EQ(back, f);
}

// Misuses end the program with a message, never with a crash.
TEST(Transfer, MisusesAreFatal) {
  bddpp_manager m;
  bdd x = m.New_var_last("x"), y = m.New_var_last("y");
  bdd xy = m.Bdd_and(x, m.Bdd_not(y));
  const int32_t out_of_range[] = {5, 0}, below[] = {-4, 0};
  const char* lookup_then_null =
      "^calling bddpp_manager::Bdd_var_by_index\\(\\) with index= (5|-4) :out of range!\n"
      "ERROR: call bddpp_manager::Bdd_and\\(\\) with null reference\n";
  EXPECT_EXIT(m.Bdd_replace_vars(xy, out_of_range), testing::ExitedWithCode(1), lookup_then_null);
  bddpp_manager copy(&m);
  EXPECT_EXIT(Bdd_isomorphe(&copy, &m, xy.node(), out_of_range), testing::ExitedWithCode(1),
              lookup_then_null);
  EXPECT_EXIT(Bdd_isomorphe(&copy, &m, xy.node(), below), testing::ExitedWithCode(1),
              lookup_then_null);
  EXPECT_EXIT(Bdd_isomorphe(&copy, &m, xy, below), testing::ExitedWithCode(1), lookup_then_null);
  const char* no_node = "^ERROR in Bdd_then\\(\\): calling with a tautologic function!\n$";
  EXPECT_EXIT(m.Bdd_keep_first_variables(bdd(), 1), testing::ExitedWithCode(1), no_node);
  EXPECT_EXIT(m.Bdd_replace_vars(bdd(), below), testing::ExitedWithCode(1), no_node);
  EXPECT_EXIT(m.Bdd_compose(bdd(), x, y), testing::ExitedWithCode(1), no_node);
}

// The walks remember each node they met: on the parity of 40 variables
// (80 nodes, 2^40 paths) every one of them ends at once.
TEST(Transfer, SharedDiagramsAreWalkedOncePerNode) {
  const int n = 40;
  bddpp_manager m;
  std::vector<bdd> x;
  for (int k = 0; k < n; ++k) x.push_back(m.New_var_last("x" + std::to_string(k)));
  bdd parity = m.Bdd_zero(), rest = m.Bdd_zero();
  for (int k = 0; k < n; ++k) parity = m.Bdd_xor(parity, x[k]);
  for (int k = 2; k < n; ++k) rest = m.Bdd_xor(rest, x[k]);
  EXPECT_EQ(m.Bdd_compose(parity, x[0], x[1]), rest);
  std::vector<int32_t> reverse(n);
  for (int k = 0; k < n; ++k) reverse[k] = n - 1 - k;
  EXPECT_EQ(m.Bdd_replace_vars(parity, reverse.data()), parity);
  EXPECT_EQ(m.Bdd_keep_first_variables(parity, 20), m.Bdd_one());
  bddpp_manager copy(&m);
  bdd same = Bdd_isomorphe(&copy, &m, parity);
  EXPECT_EQ(copy.Bdd_size(same), m.Bdd_size(parity));
  bdd mapped = Bdd_isomorphe(&copy, &m, parity, reverse.data());
  EXPECT_EQ(mapped, same);
  EXPECT_EQ(bdd(&copy, 1, Bdd_isomorphe(&copy, &m, parity.node(), reverse.data())).node(),
            same.node());
  bddpp_manager empty;
  bdd named = Bdd_isomorphe_by_name(&empty, &m, parity);
  EXPECT_EQ(empty.Bdd_size(named), m.Bdd_size(parity));
  int32_t k = 0;
  EXPECT_EQ(m.Bdd_follow_assoc(parity, k), parity);
  EXPECT_EQ(k, n - 1);
}

// The walks that rebuild a function leave the local numbers of its nodes as
// a numbering gave them (printers read them after numbering).
TEST(Transfer, WalksKeepLocalNumbers) {
  Four s;
  bddpp_manager& m = s.m;
  bdd f = m.Bdd_or(m.Bdd_and(s.x, s.y), m.Bdd_xor(s.z, s.w));
  int32_t size = m.Bdd_size(f);
  std::vector<std::pair<bdd_node*, int32_t>> numbers;
  std::vector<bdd_node*> stack{f.node()};
  while (!stack.empty()) {
    bdd_node* n = stack.back();
    stack.pop_back();
    bool seen = false;
    for (const auto& known : numbers) seen = seen || known.first == n;
    if (seen) continue;
    numbers.emplace_back(n, n->local_number());
    if (n->var_id >= 0) {
      stack.push_back(n->then_node);
      stack.push_back(n->else_node);
    }
  }
  ASSERT_EQ(static_cast<int32_t>(numbers.size()), size);
  std::vector<int32_t> swap{1, 0, 3, 2};
  bddpp_manager copy(&m);
  m.Bdd_compose(f, s.z, s.x);
  m.Bdd_replace_vars(f, swap.data());
  m.Bdd_keep_first_variables(f, 2);
  Bdd_isomorphe(&copy, &m, f, swap.data());
  for (const auto& [n, number] : numbers) EXPECT_EQ(n->local_number(), number);
}

// The walks that rebuild a function make the very nodes, in the same order,
// as the plain recursion with the handle operations that they stand for
// (every path walked, each step an if-then-else of handles): the same
// random sequence run both ways gives the same (link, global id) for every
// result and the same total size.
namespace {

struct Plain_walks {
  bddpp_manager& m;
  int32_t Index(const bdd& f) { return m.Bdd_if_index(f); }
  bdd Compose(const bdd& f, int32_t x, const bdd& g) {
    if (m.Bdd_is_tautology(f)) return f;
    bdd t = Compose(m.Bdd_then(f), x, g);
    bdd e = Compose(m.Bdd_else(f), x, g);
    return Index(f) == x ? m.Bdd_ite(g, t, e) : m.Bdd_ite(1, Index(f), t, e);
  }
  bdd Replace(const bdd& f, const std::vector<int32_t>& map) {
    if (m.Bdd_is_tautology(f)) return f;
    bdd v = m.Bdd_var_by_index(map[Index(f)]);
    bdd e = Replace(m.Bdd_else(f), map);
    bdd t = Replace(m.Bdd_then(f), map);
    return m.Bdd_ite(v, t, e);
  }
  bdd Keep_first(const bdd& f, int32_t n) {
    if (m.Bdd_is_tautology(f)) return f;
    if (Index(f) >= n) return m.Bdd_one();
    bdd t = Keep_first(m.Bdd_then(f), n);
    bdd e = Keep_first(m.Bdd_else(f), n);
    return m.Bdd_ite(1, Index(f), t, e);
  }
};

std::vector<int64_t> Rebuild_sequence(bool plain, uint64_t seed) {
  const int vars = 7;
  bddpp_manager m;
  for (int k = 0; k < vars; ++k) m.New_var_last("v" + std::to_string(k));
  std::mt19937_64 rng(seed);
  auto pick = [&](int n) { return static_cast<int32_t>(rng() % static_cast<uint64_t>(n)); };
  Plain_walks walks{m};
  std::vector<bdd> pool;
  for (int k = 0; k < 6; ++k) pool.push_back(From_truth(m, rng(), 6));
  std::vector<int64_t> trace;
  for (int step = 0; step < 120; ++step) {
    bdd f = pool[pick(6)];
    if (pick(2)) f = m.Bdd_not(f);
    bdd g = pool[pick(6)];
    bdd r;
    switch (pick(4)) {
      case 0: {
        int32_t x = pick(vars);
        r = plain ? walks.Compose(f, x, g) : m.Bdd_compose(f, m.Bdd_var_by_index(x), g);
        break;
      }
      case 1: {
        // a permutation, a map that merges variables, or one with the constant
        std::vector<int32_t> map(vars);
        for (int k = 0; k < vars; ++k) map[k] = k;
        if (pick(3) == 0)
          for (int32_t& to : map) to = pick(vars);
        else
          std::shuffle(map.begin(), map.end(), rng);
        if (pick(4) == 0) map[pick(vars)] = -1;
        r = plain ? walks.Replace(f, map) : m.Bdd_replace_vars(f, map.data());
        break;
      }
      case 2: {
        int32_t n = pick(vars + 1);
        r = plain ? walks.Keep_first(f, n) : m.Bdd_keep_first_variables(f, n);
        break;
      }
      default:
        r = m.Bdd_xor(f, g);
        break;
    }
    trace.push_back(r.link);
    trace.push_back(r.node()->global_id);
    trace.push_back(m.Bdd_total_size());
    pool[pick(6)] = r;
    if (pick(16) == 0) m.Bdd_gc();
  }
  return trace;
}

}  // namespace

TEST(Transfer, WalksMakeTheNodesOfThePlainRecursion) {
  for (uint64_t seed = 1; seed <= 12; ++seed)
    EXPECT_EQ(Rebuild_sequence(false, seed), Rebuild_sequence(true, seed)) << "seed " << seed;
}

// ---------------------------------------------------------------------------
// Renamings and mapped copies that move variables up collect as they go

namespace {

// A read-once chain over x, first variable on top: x0 or (x1 and (x2 or
// ...)), or the parity of x.
bdd Chain(bddpp_manager& m, const std::vector<bdd>& x, bool parity) {
  bdd f = x.back();
  for (size_t k = x.size() - 1; k-- > 0;)
    f = parity ? m.Bdd_xor(x[k], f) : k % 2 ? m.Bdd_and(x[k], f) : m.Bdd_or(x[k], f);
  return f;
}

std::vector<bdd> Variables(bddpp_manager& m) {
  std::vector<bdd> x;
  for (int32_t i = 0; i < m.nb_vars; ++i) x.push_back(m.Bdd_var_by_index(i));
  return x;
}

// The room between two collections of the managers that collect.
constexpr int64_t kReversalFloor = 4096;

struct Reversal {
  size_t table_nodes;  // in the table once the operation is done
  int32_t ids_made;
  int32_t result_id;
  int32_t result_link;
};

// The chain over n variables with the order reversed, by renaming or by a
// mapped copy, in a manager that collects on its own or never.
Reversal Reverse(bool copy, bool parity, bool collects, int n) {
  bddpp_manager source;
  for (int k = 0; k < n; ++k) source.New_var_last("x" + std::to_string(k));
  bddpp_manager target(&source);
  bddpp_manager& m = copy ? target : source;
  if (collects)
    m.Set_collection_floor(kReversalFloor);
  else
    m.Set_collection_threshold(0);
  std::vector<bdd> x = Variables(source);
  const bdd f = Chain(source, x, parity);
  std::vector<int32_t> reverse(n);
  for (int k = 0; k < n; ++k) reverse[k] = n - 1 - k;
  source.Bdd_gc();
  const int32_t ids = m.Bdd_total_size();
  const bdd r = copy ? Bdd_isomorphe(&target, &source, f, reverse.data())
                     : source.Bdd_replace_vars(f, reverse.data());
  const Reversal out{m.unique_table->Size(), m.Bdd_total_size() - ids, r.node()->global_id,
                     r.link};
  std::vector<bdd> y = Variables(m);
  std::reverse(y.begin(), y.end());
  EXPECT_EQ(r, Chain(m, y, parity));
  return out;
}

}  // namespace

// Each level of the walk rebuilds the levels below it: the temporaries are
// of the square of the chain's length. The collections inside the walk keep
// the table to the operands, the result and the room between collections,
// and here make the very nodes, under the same numbers, of a manager that
// never collects.
TEST(Transfer, ReversalsCollectTheirTemporaries) {
  const int n = 300;
  for (bool copy : {false, true})
    for (bool parity : {false, true}) {
      SCOPED_TRACE(std::string(copy ? "mapped copy" : "renaming") + " of " +
                   (parity ? "a parity chain" : "an and/or chain"));
      const Reversal kept = Reverse(copy, parity, false, n), collected = Reverse(copy, parity, true, n);
      EXPECT_GT(kept.table_nodes, size_t(n) * n / 2);
      EXPECT_LT(collected.table_nodes, size_t(kReversalFloor) + 16 * n);
      EXPECT_EQ(collected.ids_made, kept.ids_made);
      EXPECT_EQ(collected.result_id, kept.result_id);
      EXPECT_EQ(collected.result_link, kept.result_link);
    }
}

// With a collection at nearly every level, results that the walk's memo
// remembers are freed and worked out again when a parent meets them: the
// functions stay those of a manager that never collects.
TEST(Transfer, CollectionsInsideRenamingsKeepTheFunctions) {
  const int vars = 16;
  std::vector<int32_t> reverse(vars), shuffled(vars);
  for (int k = 0; k < vars; ++k) reverse[k] = shuffled[k] = vars - 1 - k;
  std::mt19937 random(7);
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  for (const std::vector<int32_t>* map : {&reverse, &shuffled}) {
    std::vector<uint8_t> values[2][2];  // [collects][renaming, copy]
    for (bool collects : {false, true}) {
      bddpp_manager m;
      for (int k = 0; k < vars; ++k) m.New_var_last("x" + std::to_string(k));
      bddpp_manager target(&m);
      for (bddpp_manager* each : {&m, &target})
        if (collects)
          each->Set_collection_floor(1);
        else
          each->Set_collection_threshold(0);
      std::mt19937 rows(11);
      const bdd f = bdd_testing::Random_cover(m, Variables(m), 40, rows);
      const bdd renamed = m.Bdd_replace_vars(f, map->data());
      const bdd copied = Bdd_isomorphe(&target, &m, f, map->data());
      for (uint32_t a = 0; a < (1u << vars); ++a) {
        values[collects][0].push_back(uint8_t(Value(m, renamed.link, renamed.node(), a)));
        values[collects][1].push_back(uint8_t(Value(target, copied.link, copied.node(), a)));
      }
      if (collects) {
        EXPECT_GT(m.Gc_count() + target.Gc_count(), 20);
      }
    }
    EXPECT_EQ(values[1][0], values[0][0]);
    EXPECT_EQ(values[1][1], values[0][1]);
  }
}
