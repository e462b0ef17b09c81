// Handles, nodes, manager: canonical form, numbering, variables, collection.
#include <gtest/gtest.h>

#include "bddpp.h"

TEST(Numbering, ConjunctionAndXorOfTwoVariables) {
  bddpp_manager m;
  bdd x = m.New_var_last("x"), y = m.New_var_last("y");
  EXPECT_EQ(m.Bdd_total_size(), 4);
  bdd f = m.Bdd_and(x, y);
  EXPECT_EQ(m.Bdd_total_size(), 5);
  bddpp_manager m2;
  bdd x2 = m2.New_var_last("x"), y2 = m2.New_var_last("y");
  bdd g = m2.Bdd_xor(x2, y2);
  EXPECT_EQ(m2.Bdd_total_size(), 7);
}
