// A manager stays right after an operation that failed: a node limit
// reached, memory or a stack that ran out, a cover given up. Every result
// that manager gives afterwards is compared, as a function, with the result
// of a manager that never failed.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <functional>
#include <list>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bdd_testing.h"
#include "bddpp_testing.h"
#include "deep_stack.h"
#include "deep_stack_testing.h"
#include "on_thread.h"

namespace {

// The values of f under every assignment of the first `vars` order indexes
// (bit k of the assignment for index k), read from the nodes alone.
std::vector<char> Values(const bddpp_manager& m, const bdd& f, int vars) {
  std::vector<char> v(size_t(1) << vars);
  for (uint32_t a = 0; a < v.size(); ++a) v[a] = char(bdd_testing::Value(m, f.link, f.top_node, a));
  return v;
}

// A function of the variables x chosen by the random generator: an OR of
// `cubes` random cubes of 2 to 5 literals.
bdd Random_function(bddpp_manager& m, const std::vector<bdd>& x, std::mt19937& random, int cubes) {
  bdd f = m.Bdd_zero();
  for (int c = 0; c < cubes; ++c) {
    bdd cube = m.Bdd_one();
    const int width = 2 + int(random() % 4);
    for (int l = 0; l < width; ++l) {
      const bdd& v = x[random() % x.size()];
      cube = m.Bdd_and(cube, random() % 2 ? v : m.Bdd_not(v));
    }
    f = m.Bdd_or(f, cube);
  }
  return f;
}

// The assignments where the two functions differ, as a count.
::testing::AssertionResult Same_function(const bddpp_manager& m, const bdd& f,
                                         const bddpp_manager& n, const bdd& g, int vars) {
  const std::vector<char> a = Values(m, f, vars), b = Values(n, g, vars);
  size_t differ = 0;
  for (size_t k = 0; k < a.size(); ++k) differ += a[k] != b[k];
  if (differ == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the functions differ under " << differ << " of "
                                       << a.size() << " assignments";
}

std::vector<bdd> Variables(bddpp_manager& m, int vars) {
  std::vector<bdd> x;
  for (int i = 0; i < vars; ++i) x.push_back(m.New_var_last("v" + std::to_string(i)));
  return x;
}

// The cube of the literals (order index, value 1 or 0).
bdd Cube(bddpp_manager& m, const std::vector<std::pair<int, int>>& literals) {
  bdd cube = m.Bdd_one();
  for (const auto& [i, v] : literals) {
    bdd x = m.Bdd_var_by_index(i);
    cube = m.Bdd_and(cube, v ? x : m.Bdd_not(x));
  }
  return cube;
}

// ---------------------------------------------------------------------------
// Operations that fill a literal array of the manager and fail half way

struct Failing_case {
  const char* name;
  // the operation that fails, on f
  std::function<bdd(bddpp_manager&, const bdd& f)> fails;
};

// After each operation fails under a node limit of 1 (or a refused node),
// the cofactors by other cubes, the satisfying cube and the quantifiers
// are those of a manager that never failed.
TEST(FailedOperation, LiteralArraysAreCleanAfterwards) {
  const int vars = 16;
  const std::vector<Failing_case> cases = {
      {"cube_reduce", [](bddpp_manager& m, const bdd& f) {
         return m.Bdd_cube_reduce(f, Cube(m, {{1, 1}, {4, 0}, {9, 1}, {12, 0}}));
       }},
      {"exist", [](bddpp_manager& m, const bdd& f) { return m.Bdd_exist(f, m.Bdd_var_by_index(3)); }},
      {"forall", [](bddpp_manager& m, const bdd& f) { return m.Bdd_forall(f, m.Bdd_var_by_index(7)); }},
      {"reduce", [](bddpp_manager& m, const bdd& f) {
         bdd care = m.Bdd_or(Cube(m, {{0, 1}, {2, 0}}), Cube(m, {{5, 1}, {8, 1}}));
         return m.Bdd_reduce(f, care);
       }},
      {"satisfy", [](bddpp_manager& m, const bdd& f) { return m.Bdd_satisfy(f); }},
  };
  for (const Failing_case& c : cases) {
    for (int how = 0; how < 2; ++how) {
      SCOPED_TRACE(std::string(c.name) + (how == 0 ? " under a node limit" : " with a refused node"));
      bddpp_manager m, fresh;
      std::vector<bdd> x = Variables(m, vars), y = Variables(fresh, vars);
      std::mt19937 r1(5), r2(5);
      bdd f = Random_function(m, x, r1, 40);
      bdd g = Random_function(fresh, y, r2, 40);
      ASSERT_TRUE(Same_function(m, f, fresh, g, vars));
      if (how == 0)
        m.Set_node_limit(1);
      else
        bdd_refuse_node(m, 3);
      bool thrown = false;
      try {
        c.fails(m, f);
      } catch (const bdd_node_limit_reached& e) {
        thrown = how == 0;
        EXPECT_NE(std::string(e.what()).find("node limit"), std::string::npos);
      } catch (const std::bad_alloc&) {
        thrown = how == 1;
      }
      ASSERT_TRUE(thrown);
      m.Set_node_limit(0);
      bdd_refuse_node(m, 0);
      const std::vector<std::vector<std::pair<int, int>>> cubes = {
          {{15, 1}}, {{0, 0}, {15, 0}}, {{6, 1}, {10, 1}, {13, 0}}};
      for (const auto& literals : cubes) {
        bdd a = m.Bdd_cube_reduce(f, Cube(m, literals));
        bdd b = fresh.Bdd_cube_reduce(g, Cube(fresh, literals));
        ASSERT_TRUE(Same_function(m, a, fresh, b, vars));
      }
      for (int i : {0, 3, 7, 15}) {
        bdd a = m.Bdd_exist(f, m.Bdd_var_by_index(i));
        bdd b = fresh.Bdd_exist(g, fresh.Bdd_var_by_index(i));
        ASSERT_TRUE(Same_function(m, a, fresh, b, vars)) << "exist " << i;
      }
      bdd a = m.Bdd_satisfy(f), b = fresh.Bdd_satisfy(g);
      ASSERT_TRUE(Same_function(m, a, fresh, b, vars));
    }
  }
}

// ---------------------------------------------------------------------------
// Random operations with failures injected at random points

// What an operation gives: a function, a text, a number (those it has).
struct Outcome {
  bdd f;
  std::string text;
  int64_t number = 0;
};

// The operands and settings of one step, drawn once for both managers.
struct Step {
  int family = 0;
  size_t a = 0, b = 0, c = 0;  // positions of the functions held
  int var = 0;                 // an order index
  int mode = 0;
  std::vector<std::pair<int, int>> literals;  // a cube
  std::vector<int32_t> map;                   // a permutation of the order indexes
  std::vector<int> array;                     // a literal array (1, 0 or 2 by order index)
};

constexpr int kFamilies = 24;

// One step on a manager, its functions held in `held`; `copy` is a manager
// with the same variables, the target of the transfers.
Outcome Run_step(bddpp_manager& m, bddpp_manager& copy, const std::vector<bdd>& held, const Step& s) {
  const bdd& f = held[s.a];
  const bdd& g = held[s.b];
  const bdd& h = held[s.c];
  Outcome o;
  switch (s.family) {
    case 0: o.f = m.Bdd_and(f, g); break;
    case 1: o.f = m.Bdd_or(f, m.Bdd_not(g)); break;
    case 2: o.f = m.Bdd_xor(f, g); break;
    case 3: {
      bdd nand = m.Bdd_nand(f, g), nor = m.Bdd_nor(g, h);
      bdd xnor = m.Bdd_xnor(nand, nor);
      o.f = m.Bdd_implication(xnor, f);
      break;
    }
    case 4: o.f = m.Bdd_ite(f, g, h); break;
    case 5: o.f = m.Bdd_exist(f, m.Bdd_var_by_index(s.var)); break;
    case 6: o.f = m.Bdd_forall(f, m.Bdd_var_by_index(s.var)); break;
    case 7: o.f = m.Bdd_compose(f, m.Bdd_var_by_index(s.var), g); break;
    case 8: o.f = m.Bdd_replace_vars(f, s.map.data()); break;
    case 9: o.f = m.Bdd_cube_reduce(f, Cube(m, s.literals)); break;
    case 10: o.f = m.Bdd_reduce(f, g); break;
    case 11: o.f = m.Bdd_simplify(f, g); break;
    case 12: o.f = m.Bdd_simplify2(f, g); break;
    case 13: o.f = m.Bdd_simplify3(f, g); break;
    case 14: o.f = m.Bdd_satisfy(f); break;
    case 15: o.f = m.Bdd_one_implicant(f); break;
    case 16: o.text = m.Print_sop_to_String(" | ", " & ", "!", "", f, s.mode); break;
    case 17: {
      std::ostringstream out;
      m.Write_sop(out, " | ", " & ", "!", "", f, "<", ">", s.mode);
      o.text = out.str();
      break;
    }
    case 18: {
      std::list<bdd> cubes;
      m.Bdd_sop(f, cubes, s.mode);
      o.f = m.Bdd_zero();
      for (const bdd& cube : cubes) o.f = m.Bdd_or(o.f, cube);
      o.number = int64_t(cubes.size());
      break;
    }
    case 19: {
      std::list<bdd> primes;
      m.Bdd_prime_implicants(f, primes);
      o.number = int64_t(primes.size());
      o.f = m.Bdd_zero();
      for (const bdd& p : primes) o.f = m.Bdd_or(o.f, p);
      break;
    }
    case 20: {
      bdd moved = Bdd_isomorphe(&copy, &m, f);
      o.text = copy.Print_sop_to_String("+", ".", "~", "", moved, 0);
      o.f = Bdd_isomorphe(&m, &copy, moved);
      break;
    }
    case 21: o.number = m.Bdd_eval_for_literal(f, s.array.data()); break;
    case 22: o.f = m.Bdd_eval(f, s.array.data()); break;
    default: o.f = m.Bdd_keep_first_variables(f, s.var); break;
  }
  return o;
}

// The ways an operation is made to fail.
enum Failure { kNone, kNodeLimit, kRefusedNode, kTightLimit, kCoverBound, kFailures };

// Random steps on a manager that fails now and then and on one that never
// does: every step that the first completes gives the same function, text
// and number on both, and the functions they keep stay the same.
TEST(FailedOperation, LaterResultsMatchAManagerThatNeverFailed) {
  const int vars = 9;
  int failed[kFailures] = {};
  int given_up = 0;
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    bddpp_manager m, ref;
    std::vector<bdd> x = Variables(m, vars), y = Variables(ref, vars);
    bddpp_manager m_copy(&m), ref_copy(&ref);
    std::mt19937 random(seed);
    std::vector<bdd> held_m, held_r;
    for (int k = 0; k < 6; ++k) {
      std::mt19937 r1(seed * 100 + k), r2(seed * 100 + k);
      held_m.push_back(Random_function(m, x, r1, 3 + k));
      held_r.push_back(Random_function(ref, y, r2, 3 + k));
    }
    for (int step = 0; step < 2500; ++step) {
      Step s;
      s.family = int(random() % kFamilies);
      s.a = random() % held_m.size();
      s.b = random() % held_m.size();
      s.c = random() % held_m.size();
      s.var = int(random() % vars);
      s.mode = int(random() % 4);
      for (int i = 0; i < vars; ++i) {
        const int v = int(random() % 3);
        s.array.push_back(v);
        if (v < 2 && random() % 2) s.literals.emplace_back(i, v);
        s.map.push_back(i);
      }
      std::shuffle(s.map.begin(), s.map.end(), random);
      const Failure failure = random() % 2 == 0 ? Failure(1 + random() % (kFailures - 1)) : kNone;
      const int64_t at = 1 + int64_t(random() % 40);
      SCOPED_TRACE("step " + std::to_string(step) + ", family " + std::to_string(s.family) +
                   ", failure " + std::to_string(failure) + " at " + std::to_string(at));

      const Outcome expected = Run_step(ref, ref_copy, held_r, s);
      switch (failure) {
        case kNodeLimit:  // the table then holds live nodes alone
          m.Bdd_gc();
          m.Node_limit_for_function(at);
          break;
        case kRefusedNode: bdd_refuse_node(m, 1 + at % 8); break;
        case kTightLimit: m.Set_node_limit(1); break;
        case kCoverBound: m.Set_cover_bound(1 + at % 4); break;
        default: break;
      }
      Outcome got;
      bool completed = false;
      try {
        got = Run_step(m, m_copy, held_m, s);
        completed = true;
      } catch (const bdd_node_limit_reached&) {
        ++failed[failure];
      } catch (const std::bad_alloc&) {
        ++failed[failure];
      }
      m.Set_node_limit(0);
      bdd_refuse_node(m, 0);
      m.Set_cover_bound(0);
      if (completed && failure == kCoverBound && m.Cover_given_up()) {
        ++given_up;
        completed = false;  // a cover given up: the text is cut short
      }
      if (!completed) continue;
      ASSERT_EQ(got.text, expected.text);
      ASSERT_EQ(got.number, expected.number);
      ASSERT_EQ(got.f.top_node == nullptr, expected.f.top_node == nullptr);
      if (!got.f.top_node) continue;
      ASSERT_TRUE(Same_function(m, got.f, ref, expected.f, vars));
      const size_t place = held_m.size() < 24 ? held_m.size() : random() % held_m.size();
      if (place == held_m.size()) {
        held_m.push_back(got.f);
        held_r.push_back(expected.f);
      } else {
        held_m[place] = got.f;
        held_r[place] = expected.f;
      }
      if (step % 97 == 96) m.Bdd_gc();
    }
    for (size_t k = 0; k < held_m.size(); ++k)
      ASSERT_TRUE(Same_function(m, held_m[k], ref, held_r[k], vars)) << "function " << k;
  }
  // every way of failing was met
  EXPECT_GT(failed[kNodeLimit], 0);
  EXPECT_GT(failed[kRefusedNode], 0);
  EXPECT_GT(failed[kTightLimit], 0);
  EXPECT_GT(given_up, 0);
}

// ---------------------------------------------------------------------------
// Deep walks that find no fresh stack

// A manager whose functions are `depth` levels deep: the cube of every
// variable, made from the last variable up (each step a node on top), and
// the same cube with some of its last literals negative.
struct Deep_functions {
  explicit Deep_functions(int depth) {
    for (int i = 0; i < depth; ++i) x.push_back(m.New_var_last("v" + std::to_string(i)));
    f = m.Bdd_one();
    g = m.Bdd_one();
    for (int i = depth; i-- > 0;) {
      f = m.Bdd_and(x[size_t(i)], f);
      g = m.Bdd_and(i + 5 > depth && i % 2 == 0 ? m.Bdd_not(x[size_t(i)]) : x[size_t(i)], g);
    }
  }
  bddpp_manager m;
  std::vector<bdd> x;
  bdd f, g;
};

// The deep operations: each walks the whole depth of the functions.
const std::vector<std::pair<const char*, std::function<bdd(Deep_functions&)>>>& Deep_operations() {
  static const std::vector<std::pair<const char*, std::function<bdd(Deep_functions&)>>> operations = {
      {"or", [](Deep_functions& d) { return d.m.Bdd_or(d.f, d.g); }},
      {"cube_reduce", [](Deep_functions& d) {
         bdd cube = d.m.Bdd_and(d.x[7], d.m.Bdd_not(d.x.back()));
         return d.m.Bdd_cube_reduce(d.m.Bdd_or(d.f, d.g), cube);
       }},
      {"compose", [](Deep_functions& d) { return d.m.Bdd_compose(d.g, d.x[5], d.x[6]); }},
      {"printed cover", [](Deep_functions& d) {
         String text = d.m.Print_sop_to_String("|", "&", "!", "", d.g, 0);
         return text.size() > 10000 ? d.m.Bdd_one() : d.m.Bdd_zero();
       }},
  };
  return operations;
}

// The result of the operation on a fresh manager's functions, moved into d.
bdd Fresh_result(Deep_functions& d, int depth,
                 const std::function<bdd(Deep_functions&)>& operation) {
  Deep_functions fresh(depth);
  bdd r = operation(fresh);
  return Bdd_isomorphe(&d.m, &fresh.m, r);
}

// On a thread of 256 KB, each operation asks for a fresh stack, finds none
// and throws std::bad_alloc; asked again, it gives the result a manager that
// never failed gives.
TEST(DeepWalks, NoFreshStackFailsTheOperationAlone) {
  const int depth = 20000;
  for (const auto& [name, operation] : Deep_operations()) {
    bool ran = On_thread(std::size_t(256) << 10, [&, name = name, operation = operation] {
      SCOPED_TRACE(name);
      Deep_functions d(depth);
      Refuse_fresh_stack(1);
      EXPECT_THROW(operation(d), std::bad_alloc);
      Refuse_fresh_stack(0);
      bdd again = operation(d);
      EXPECT_EQ(again, Fresh_result(d, depth, operation));
    });
    ASSERT_TRUE(ran);
  }
}

// Two threads of 256 KB each run the deep operations on managers of their
// own, switching stacks as they go down (under the thread sanitizer too).
// The printed cover is left out: a cube of 2,000 literals is taken as
// Bdd_sop_0 takes it, some 2 million nodes.
TEST(DeepWalks, TwoThreadsOnSmallStacks) {
  const int depth = 2000;
  bool same[2] = {false, false};
  auto work = [&](int k) {
    return [&same, k, depth] {
      Deep_functions d(depth);
      bool all = true;
      for (const auto& entry : Deep_operations()) {
        if (std::string(entry.first) == "printed cover") continue;
        bdd r = entry.second(d);
        all = all && r == Fresh_result(d, depth, entry.second);
      }
      same[k] = all;
    };
  };
  std::thread one([&] { ASSERT_TRUE(On_thread(std::size_t(256) << 10, work(0))); });
  std::thread two([&] { ASSERT_TRUE(On_thread(std::size_t(256) << 10, work(1))); });
  one.join();
  two.join();
  EXPECT_TRUE(same[0]);
  EXPECT_TRUE(same[1]);
}

}  // namespace
