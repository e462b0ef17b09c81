// The flat set of indices behind the equations' reads and the readers
// table: every operation against std::set<int32_t> on random sequences.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "index_set.h"
#include "list_long.h"

namespace {

template <class S>
std::string printed(const S& s) {
  // Both types go through operator<<, so the comparison also checks the printed form.
  std::ostringstream out;
  out << s;
  return out.str();
}

TEST(IndexSet, AgreesWithStdSetOnRandomOperations) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 draw(seed);
    index_set flat;
    std::set<int32_t> tree;
    for (int step = 0; step < 400; ++step) {
      // Values run from -5 to 34: negatives are covered, and with 400 steps most values repeat,
      // exercising duplicate inserts and erases of absent values.
      const int32_t v = int32_t(draw() % 40) - 5;
      // Cases 0 and 1 both insert, so about half the steps insert and the set keeps filling
      // despite erases.
      switch (draw() % 4) {
        case 0:
        case 1: {
          auto a = flat.insert(v);
          auto b = tree.insert(v);
          ASSERT_EQ(a.second, b.second) << seed << " " << step;
          ASSERT_EQ(*a.first, *b.first);
          break;
        }
        case 2:
          ASSERT_EQ(flat.erase(v), tree.erase(v)) << seed << " " << step;
          break;
        default: {
          ASSERT_EQ(flat.count(v), tree.count(v));
          ASSERT_EQ(flat.find(v) == flat.end(), tree.find(v) == tree.end());
          ASSERT_EQ(flat.lower_bound(v) == flat.end(), tree.lower_bound(v) == tree.end());
          const bool past = flat.upper_bound(v) == flat.end();
          ASSERT_EQ(past, tree.upper_bound(v) == tree.end());
          if (!past) {
            ASSERT_EQ(*flat.upper_bound(v), *tree.upper_bound(v));
          }
        }
      }
      // Checked after every step, so the first diverging operation is caught.
      ASSERT_TRUE(flat == tree);
    }
    EXPECT_EQ(printed(flat), printed(tree));
    // Conversion works both ways: to std::set and back from it.
    EXPECT_EQ(static_cast<std::set<int32_t>>(flat), tree);
    EXPECT_EQ(index_set(tree), flat);
  }
}

TEST(IndexSet, BuildsFromValuesInAnyOrder) {
  index_set s;
  // Duplicates are dropped and the values sorted whatever their input order.
  s.assign_unsorted({7, 3, 9, 3, -1});
  EXPECT_EQ(s, (std::set<int32_t>{-1, 3, 7, 9}));
  EXPECT_EQ(index_set({5, 1, 5}), (std::set<int32_t>{1, 5}));
  EXPECT_EQ(printed(index_set()), "{}");
  EXPECT_EQ(printed(index_set({2, 1})), "{1,2}");
}

}  // namespace
