// filtre_sorties: the positive literals of a cube whose names are listed.
#include <gtest/gtest.h>

#include "mesquel.h"

TEST(filtre_sorties, keeps_the_listed_positive_literals) {
  bddpp_manager m;
  const bdd a = m.New_var_last("a");
  const bdd b = m.New_var_last("b");
  const bdd c = m.New_var_last("c");
  const bdd cube = m.Bdd_and(m.Bdd_and(a, m.Bdd_not(b)), c);
  std::list<String> both = {"a", "b"};
  // b is listed but stands negated in the cube, so only the positive a is kept.
  EXPECT_EQ(filtre_sorties(&m, m.Bdd_and(a, m.Bdd_not(b)), both), a);
  std::list<String> only_b = {"b"};
  // No listed literal is positive here, so the result is the zero BDD.
  EXPECT_EQ(filtre_sorties(&m, m.Bdd_and(a, m.Bdd_not(b)), only_b), m.Bdd_zero());
  std::list<String> a_and_c = {"c", "a"};
  // The order of the names in the list does not matter.
  EXPECT_EQ(filtre_sorties(&m, cube, a_and_c), m.Bdd_and(a, c));
}
