// bddpp_sop_cubes.cpp: the cubes of the covers worked out on cubes and
// walks: made as nodes from their literals or from bit sets over a
// function's support, and tested inside an OR of two functions by a walk
// that makes no node.

#include "bddpp_sop_work.h"

namespace bdd_sop {

#ifdef WITH_TEST_SWITCHES
thread_local int64_t cube_words_compared = 0;
#endif

// Whether the cube given by `values` (by order index: 1, 0, or 2 for a
// variable it leaves free) lies inside p OR s, by a walk over the pairs of
// their parts inside the cube (s the constant zero for the cube inside p
// alone); no node is made. `visits` counts the pairs visited.
bool cube_inside(bddpp_manager& m, const bdd& p, const bdd& s, const std::vector<int8_t>& values,
                 bdd_visited_set& seen, int64_t& visits) {
  using pair_item = bdd_pair_step;
  bdd_vector_lease<pair_item> stack_lease(m.Work_context().pair_stack);
  std::vector<pair_item>& stack = *stack_lease;
  seen.clear();
  stack.push_back({p.node(), p.link_type(), s.node(), s.link_type()});
  const bdd_node* c = m.constant_node;
  while (!stack.empty()) {
    const pair_item it = stack.back();
    stack.pop_back();
    ++visits;
    if ((it.p == c && it.pl == 1) || (it.s == c && it.sl == 1)) continue;
    if (it.p == c && it.s == c) return false;
    if (!seen.Insert(key_of(it.p, it.pl), key_of(it.s, it.sl))) continue;
    const int32_t ip = index_of(m, it.p), is = index_of(m, it.s);
    const int32_t top = std::min(ip, is);
    const int8_t v = values[size_t(top)];
    pair_item hi = it, lo = it;
    if (ip == top) {
      hi.p = it.p->then_node;
      lo.p = it.p->else_node;
      lo.pl = it.pl * it.p->else_link;
    }
    if (is == top) {
      hi.s = it.s->then_node;
      lo.s = it.s->else_node;
      lo.sl = it.sl * it.s->else_link;
    }
    if (v != 0) stack.push_back(hi);
    if (v != 1) stack.push_back(lo);
  }
  return true;
}

support_positions positions_of(bddpp_manager& m, const bdd& f) {
  support_positions s;
  for (int32_t i : m.set_of_index_depend_on(f)) {
    s.position.emplace(i, int32_t(s.index.size()));
    s.index.push_back(i);
  }
  s.width = std::max<size_t>(1, (s.index.size() + 63) / 64);
  return s;
}

// The cube of a bit-set cube over f's support.
bdd cube_of_bits(bddpp_manager& m, const support_positions& support, const uint64_t* care,
                 const uint64_t* value) {
  std::vector<std::pair<int32_t, int>> literals;
  for_each_literal(care, value, support.width,
                   [&](size_t p, int v) { literals.emplace_back(support.index[p], v); });
  return m.Bdd_cube_of_literals(literals);
}

}  // namespace bdd_sop

#ifdef WITH_TEST_SWITCHES
int64_t bdd_cube_words_compared() { return bdd_sop::cube_words_compared; }
#endif
