// bddpp_undo.cpp: taking back the variables and nodes that a caller's
// failed work made (Undo_mark, Undo_to), with the removals of the variable
// order and of the name map that it needs. Nothing here asks for memory:
// it runs while an exception unwinds, when memory may have run out.
#include <climits>

#include "bddpp.h"
#include "bddpp_internal.h"
#include "bddpp_tables.h"

// The places after the variable's move one place up, the shorter way
// round being no concern here: in the variable's own chunk one by one,
// and each later chunk hands its first id to the chunk before and turns
// its ring one step, as Insert_back does the other way.
void bdd_variable_order::Remove(int32_t index) noexcept {
  const int32_t place = lead + index;
  const int32_t last_place = lead + count - 1;
  const int32_t first = place >> shift, last = last_place >> shift;
  const uint32_t at = static_cast<uint32_t>(place) & mask;
  const uint32_t top = first == last ? static_cast<uint32_t>(last_place) & mask : mask;
  for (uint32_t o = at; o < top; ++o) Put(Slot(first, o), ids[Slot(first, o + 1)]);
  for (int32_t r = first + 1; r <= last; ++r) {
    Put(Slot(r - 1, mask), ids[Slot(r, 0)]);
    chunk& c = chunks[static_cast<size_t>(rank_chunk[static_cast<size_t>(r)])];
    c.head = (c.head + 1) & mask;
  }
  --count;
  if (!flat_dropped)
    for (int32_t i = index; i < count; ++i)
      flat[static_cast<size_t>(Id_at(static_cast<size_t>(i)))] = i;
}

// The slot of the last id leaves the table; the entries that follow it in
// its run move back into the gap when their home allows it (deletion in
// linear probing), so that every search still finds its name.
void bdd_name_map::Erase_last(const String& name) noexcept {
  if (ends_.empty()) return;
  const uint32_t id = static_cast<uint32_t>(ends_.size() - 1);
  const size_t mask = slots_.size() - 1;
  size_t slot = mask + 1;
  if (Is_name(id, name)) {
    for (size_t i = Hash(name) & mask; slots_[i].id_plus_one; i = (i + 1) & mask)
      if (slots_[i].id_plus_one == id + 1) {
        slot = i;
        break;
      }
  } else {
    for (size_t i = 0; i <= mask; ++i)
      if (slots_[i].id_plus_one == id + 1) {
        slot = i;
        break;
      }
  }
  if (slot <= mask) {
    size_t gap = slot;
    for (size_t j = (gap + 1) & mask; slots_[j].id_plus_one; j = (j + 1) & mask) {
      const size_t home = slots_[j].hash & mask;
      // the entry may fill the gap unless its home lies after the gap, up to it
      if (((j - home) & mask) >= ((j - gap) & mask)) {
        slots_[gap] = slots_[j];
        gap = j;
      }
    }
    slots_[gap] = Slot{0, 0};
  }
  text_.resize(id == 0 ? 0 : ends_[id - 1]);
  ends_.pop_back();
}

// A node to be freed has its reference count set far below any count a
// live node can reach (as in Bdd_gc). Freeing one lets go of its children,
// which may follow it when they were made since the mark and nothing else
// holds them: the nodes waiting for that are kept on a stack threaded
// through the nodes already let go of (their then link names the waiting
// node, their else link the next such node), so that no memory is asked
// for. A node keeps its key until it has left the unique table.
int32_t bddpp_manager::Undo_to(const undo_mark& mark) noexcept {
  if (operations_under_way != 0 || mark.variables < 0 || mark.variables > nb_vars) return nb_vars;
  constexpr int32_t kDoomed = INT32_MIN / 2, kDoomedBelow = INT32_MIN / 4;
  const int32_t young = mark.next_id;
  auto is_doomed = [](const bdd_node* n) { return n->ref_count <= kDoomedBelow; };
  auto may_go = [&](const bdd_node* n) {
    return n->var_id >= 0 && n->global_id >= young && n->ref_count <= 0 &&
           n->ref_count > kDoomedBelow && var_nodes[static_cast<size_t>(n->var_id)] != n;
  };
  // n leaves the table; its children, which it lets go of, are returned
  auto let_go = [&](bdd_node* n, bdd_node*& t, bdd_node*& e) {
    if (var_nodes[static_cast<size_t>(n->var_id)] != n || var_nodes_in_slots)
      unique_table->Remove(n);
    else
      unique_table->Count_outside(-1);
    t = n->then_node;
    e = n->else_node;
    n->then_node = bdd_node_ref();
    n->else_node = bdd_node_ref();
    n->ref_count = kDoomed;
    if (t) --t->ref_count;
    if (e) --e->ref_count;
  };
  size_t doomed = 0;
  bdd_node* waiting = nullptr;  // the top of the stack of the nodes let go of
  auto free_from = [&](bdd_node* n) {
    while (n) {
      bdd_node *t, *e;
      let_go(n, t, e);
      ++doomed;
      const bool t_goes = t && may_go(t);
      const bool e_goes = e && e != t && may_go(e);
      bdd_node* next = nullptr;
      if (t_goes && e_goes) {
        next = t;
        n->then_node = e;
        n->else_node = waiting;
        waiting = n;
      } else if (t_goes) {
        next = t;
      } else if (e_goes) {
        next = e;
      } else if (waiting) {
        bdd_node* top = waiting;
        next = top->then_node;
        waiting = top->else_node;
        top->then_node = bdd_node_ref();
        top->else_node = bdd_node_ref();
      }
      n = next;
    }
  };
  if (young < next_global_id)
    pool->For_each([&](bdd_node* n) {
      if (may_go(n)) free_from(n);
    });
  // A variable that a node still reads stays, with those made before it:
  // the highest variable id read by a node that outlives the freeing above
  // (old nodes, dead or not, read only variables older than the mark). A
  // variable's own node reads its variable only while something holds it.
  int32_t floor = mark.variables;
  if (nb_vars > mark.variables)
    pool->For_each([&](const bdd_node* n) {
      const int32_t id = n->var_id;
      if (id < floor || is_doomed(n)) return;
      if (n->ref_count <= 0 && var_nodes[static_cast<size_t>(id)] == n) return;
      floor = id + 1;
    });
  // the variables made since the mark that nothing holds any more, the
  // last first
  int32_t kept = nb_vars;
  while (kept > floor) {
    bdd_node* n = var_nodes[static_cast<size_t>(kept - 1)];
    if (n->ref_count > 0 || assoc_held[static_cast<size_t>(kept - 1)]) break;
    bdd_node *t, *e;
    let_go(n, t, e);
    ++doomed;
    --kept;
  }
  if (doomed > 0) {
    covers->Keep_if([&](const bdd_node* n) { return !is_doomed(n); });
    pool->Free_where(is_doomed, [](bdd_node*) {});
    computed->Clear();  // it may name freed nodes
  }
  while (nb_vars > kept) {
    const int32_t id = nb_vars - 1;
    id_to_index.Remove(id_to_index[static_cast<size_t>(id)]);
    name_to_id.Erase_last(names[static_cast<size_t>(id)]);
    names.pop_back();
    var_nodes[static_cast<size_t>(id)] = nullptr;
    assoc_nodes[static_cast<size_t>(id)] = nullptr;
    assoc_links[static_cast<size_t>(id)] = 1;
    --nb_vars;
  }
  return nb_vars;
}
