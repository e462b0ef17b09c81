// The variable order under many insertions: positions and variables stay
// each other's inverse, and match a plain list of the names.
#include "bddpp.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

TEST(Order, ManyInsertionsKeepTheTablesInverse) {
  bddpp_manager m;
  std::vector<std::string> order;  // names by order index
  std::mt19937 random(5);
  for (int k = 0; k < 300; ++k) {
    const std::string name = "v" + std::to_string(k);
    if (order.empty() || k % 5 == 0) {
      m.New_var_last(name);
      order.push_back(name);
    } else {
      const int32_t at = static_cast<int32_t>(random() % order.size());
      m.New_var_before(at, name);
      order.insert(order.begin() + at, name);
    }
  }
  ASSERT_EQ(m.nb_vars, static_cast<int32_t>(order.size()));
  for (int32_t i = 0; i < m.nb_vars; ++i) {
    EXPECT_EQ(m.Name_var_by_index(i), order[i]);
    EXPECT_EQ(m.id_to_index[m.index_to_id[i]], i);
  }
}
