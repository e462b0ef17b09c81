// The variable order under many insertions: positions and variables stay
// each other's inverse, and match a plain list of the names.
#include "bddpp_internal.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bdd_testing.h"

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

// Variables entered first, in the middle, near the end and last, in turns,
// between operations on functions built over the earlier ones: after each
// entry the order queries match a plain list of the names, and every
// function kept (built before or after later entries) stays canonical in
// the new order and keeps the values of the expression it was built from.
TEST(Order, EntriesAnywhereBetweenOperationsKeepOrderAndResults) {
  using Assignment = std::map<std::string, bool>;
  using Expression = std::function<bool(const Assignment&)>;
  bddpp_manager m;
  std::vector<std::string> order;  // names by order index
  std::vector<std::pair<bdd, Expression>> kept;
  std::mt19937 random(11);
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  // the value of f under a, read from the nodes by variable name
  auto value = [&](const bdd& f, const Assignment& a) {
    int32_t link = f.link;
    const bdd_node* n = f.top_node;
    while (n->var_id != -1) {
      if (a.at(m.Name_var_by_index(m.id_to_index[n->var_id]).c_str())) {
        n = n->then_node;
      } else {
        link *= n->else_link;
        n = n->else_node;
      }
    }
    return link == 1;
  };
  auto check = [&]() {
    ASSERT_EQ(m.nb_vars, static_cast<int32_t>(order.size()));
    for (int32_t i = 0; i < m.nb_vars; ++i) {
      ASSERT_EQ(m.Name_var_by_index(i), order[i]);
      ASSERT_EQ(m.Index_var_by_name(order[i]), i);
      ASSERT_EQ(m.id_to_index[m.index_to_id[i]], i);
    }
    for (const auto& [f, expected] : kept) {
      bdd_testing::Expect_canonical(m, f);
      for (int t = 0; t < 8; ++t) {
        Assignment a;
        for (const std::string& name : order) a[name] = random() & 1u;
        ASSERT_EQ(value(f, a), expected(a));
      }
    }
  };
  for (int k = 0; k < 1500; ++k) {
    const std::string name = "v" + std::to_string(k);
    const size_t n = order.size();
    size_t at = n;  // last
    switch (k % 4) {
      case 0: at = 0; break;
      case 1: at = n / 8 + pick(3 * n / 4 + 1); break;
      case 2: at = n > 2 ? n - 1 - pick(2) : n; break;
      default: break;
    }
    if (at < n) {
      m.New_var_before(static_cast<int32_t>(at), name);
    } else {
      m.New_var_last(name);
      at = n;
    }
    order.insert(order.begin() + static_cast<ptrdiff_t>(at), name);

    // one operation over a kept function (or a variable) and a variable
    const std::string x = order[pick(order.size())];
    const std::string y = order[pick(order.size())];
    bdd vx = m.New_var_last(x);  // the known variable
    Expression ex = [x](const Assignment& a) { return a.at(x); };
    bdd g = m.New_var_last(y);
    Expression eg = [y](const Assignment& a) { return a.at(y); };
    if (!kept.empty() && random() % 3 != 0) {
      const auto& chosen = kept[pick(kept.size())];
      g = chosen.first;
      eg = chosen.second;
    }
    std::pair<bdd, Expression> made;
    switch (random() % 4) {
      case 0:
        made = {m.Bdd_and(vx, g), [ex, eg](const Assignment& a) { return ex(a) && eg(a); }};
        break;
      case 1:
        made = {m.Bdd_or(m.Bdd_not(vx), g),
                [ex, eg](const Assignment& a) { return !ex(a) || eg(a); }};
        break;
      case 2:
        made = {m.Bdd_xor(vx, g), [ex, eg](const Assignment& a) { return ex(a) != eg(a); }};
        break;
      default: {
        // the variable given by its order index now
        const int32_t index = static_cast<int32_t>(pick(order.size()));
        const std::string v = order[index];
        made = {m.Bdd_ite(1, index, g, vx),
                [v, ex, eg](const Assignment& a) { return a.at(v) ? eg(a) : ex(a); }};
      }
    }
    if (kept.size() < 12)
      kept.push_back(made);
    else
      kept[pick(kept.size())] = made;
    if (k % 100 == 99 || k < 40) {
      check();
      if (HasFatalFailure()) return;
    }
  }
  check();
}

// The order alone, past the sizes at which its chunks are laid out anew:
// entries first, last, at a chunk's edges and anywhere, in runs, checked
// against a plain list (after every entry while short, then at times), and
// a copy of the order reads the same.
TEST(Order, ChunkedOrderMatchesAPlainListPastEveryLayout) {
  bdd_variable_order order;
  std::vector<int32_t> plain;  // ids by order index
  std::mt19937 random(23);
  auto check = [&](const bdd_variable_order& o) {
    ASSERT_EQ(o.Count(), static_cast<int32_t>(plain.size()));
    for (size_t i = 0; i < plain.size(); ++i) {
      ASSERT_EQ(o.Id_at(i), plain[i]) << "index " << i;
      ASSERT_EQ(o[static_cast<size_t>(plain[i])], static_cast<int32_t>(i)) << "id " << plain[i];
    }
  };
  const int32_t total = 40000;  // two layouts anew: at 8,192 and 32,768
  for (int32_t id = 0; id < total; ++id) {
    const size_t n = plain.size();
    size_t at = n;
    switch ((id / 64) % 5) {  // runs of 64 entries of one kind
      case 0: at = 0; break;
      case 1: at = n; break;
      case 2: at = n ? static_cast<size_t>(random() % (n + 1)) : 0; break;
      case 3: at = std::min(n, size_t(64) * (random() % 8) + random() % 2); break;
      default: at = n - std::min(n, size_t(random() % 70)); break;
    }
    order.Insert(static_cast<int32_t>(at), id);
    plain.insert(plain.begin() + static_cast<ptrdiff_t>(at), id);
    if (id < 700 || id % 997 == 0 || (id >= 8190 && id < 8196) || (id >= 32766 && id < 32772)) {
      check(order);
      if (HasFatalFailure()) return;
    }
  }
  check(order);
  const bdd_variable_order copy = order;
  check(copy);
}
