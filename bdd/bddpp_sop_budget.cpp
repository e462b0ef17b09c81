// bddpp_sop_budget.cpp: the count of a cover's work against its bound: the
// scope of a cover, its steps and the nodes it makes and keeps, and the
// choice, for a bounded cover of mode 1 or 2, between the cover as written
// under a share of the bound and the same cover on cubes and walks.

#include "bddpp_sop_work.h"

#include <exception>

void bdd_cover_state::Count_work(int32_t next_global_id, int64_t steps) {
  work_done = saturating::add(
      work_done, saturating::add(std::max<int64_t>(0, saturating::sub(counted_steps, steps_left)),
                                 int64_t(next_global_id) - counted_ids));
  steps_left = steps;
  counted_steps = steps;
  counted_ids = next_global_id;
}

namespace {

// Whether the mode-1 cover of f as written takes more than `share` steps
// whatever nodes it makes: with n disjoint cubes of L literals in all, it
// takes a step per disjoint cube, one per literal it tries to drop, and
// one per OR of the others for each cube, n + L + n (n - 1) in all. False
// for a constant f and when f's disjoint cover is too long to measure.
bool expanded_steps_pass(bddpp_manager& m, const bdd& f, int64_t share) {
  if (f.node() == m.constant_node) return false;
  Disjoint_cover_size size;
  if (!Measure_disjoint_cover(m, f, kDisjointCoverMeasureWork, size)) return false;
  // the sizes saturate at 2^60
  const int64_t cubes = int64_t(size.cubes), literals = int64_t(size.literals);
  if (literals > share) return cubes > 0;
  return saturating::add(literals, saturating::mul(cubes, cubes)) > share;
}

}  // namespace

void bdd_cover_work::Sop(bddpp_manager& m, const bdd& f, std::list<bdd>& cubes, int mode,
                         bool own) {
  bdd_cover_state* c = m.Cover_under_way();
  const int64_t bound = c ? c->bound : 0;
  const bool again = own && bound > 0;
  const int64_t share = mode == 2 ? bound >> 10 : bound >> 5;
  if (again) c->Count_work(m.next_global_id, share);
  if (again && mode == 1 && expanded_steps_pass(m, f, share)) {
    c->given_up = true;  // the share is sure to be spent: the second way at once
  } else if (mode == 2) {
    m.Bdd_sop_2(f, cubes);
  } else {
    m.Bdd_sop_1(f, cubes);
  }
  if (!again || !c->given_up) return;
  c->given_up = false;
  c->Count_work(m.next_global_id, bound);
  c->ids_at_start = m.next_global_id;
  // the nodes the first way left are counted as kept until the next
  // collection frees them: the count of kept nodes starts again above them
  // when a collection counted them
  if (m.gc_count != c->collections_at_start)
    c->nodes_at_start = std::max(c->nodes_at_start, m.kept_at_collection);
  if (Expanded_units_pass(m, f, mode)) return;
  if (mode == 2)
    bdd_sop::fast_sop_2(m, f, cubes);
  else
    bdd_sop::fast_sop_1(m, f, cubes);
}

bool bdd_cover_work::Expanded_units_pass(bddpp_manager& m, const bdd& f, int mode) {
  bdd_printer_frame* printer = m.work->printer;
  if (!printer || !Bounded(m)) return false;
  bdd_expanded_units_note& note = printer->expanded_note;
  const int64_t left = Units_left(m);
  const bool noted = note.node == f.node() && note.link == f.link_type();
  if (mode == 2 && (!noted || (!note.whole && note.units <= left))) {
    bdd_sop::expanded_units count;
    std::list<bdd> none;
    bdd_sop::fast_sop_1(m, f, none, &count);
    note = {f.node(), f.link_type(), count.units, count.whole, count.by_size};
  } else if (!noted) {
    return false;
  }
  if (note.units <= left) return false;
  // The work counted is what the cover would count on its way to giving
  // up: nothing when its first check of the disjoint cover's size gives
  // it up, else the units it has left.
  if (note.by_size)
    Give_up(m);
  else
    Charge(m, left + 1);
  return true;
}

bdd_cover_scope::bdd_cover_scope(bddpp_manager& m, int64_t bound)
    : m(m), began(m.work->cover == nullptr), exceptions_at_start(std::uncaught_exceptions()),
      account_before(m) {
  if (!began) return;
  state.bound = bound;
  state.steps_left = bound;
  state.counted_steps = bound;
  const bdd_printer_frame* printer = m.work->printer;
  state.nodes_at_start = printer && printer->nodes_base >= 0
                             ? printer->nodes_base
                             : static_cast<int64_t>(m.unique_table->Size());
  state.ids_at_start = m.next_global_id;
  state.counted_ids = m.next_global_id;
  state.collections_at_start = m.gc_count;
  m.work->cover = &state;
  m.cover_given_up = false;
}

bdd_cover_scope::~bdd_cover_scope() {
  if (!began) return;
  m.work->cover = nullptr;
  if (state.bound > 0) {
    state.Count_work(m.next_global_id, state.steps_left);
    m.cover_work_done = saturating::add(m.cover_work_done, state.work_done);
  }
  if (std::uncaught_exceptions() > exceptions_at_start) {
    account_before.Put_back(m);
  } else {
    m.cover_given_up = state.given_up;
  }
}

bool bddpp_manager::Cover_given_up() const {
  const bdd_cover_state* c = Cover_under_way();
  return c ? c->given_up : cover_given_up;
}

void bddpp_manager::Forget_printed_cover() {
  cover_mode_written = -1;
  cover_stepped_down = false;
  if (!Cover_under_way()) cover_given_up = false;
}

bool bddpp_manager::Cover_stopped() const {
  const bdd_cover_state* c = Cover_under_way();
  return c && c->given_up;
}

bool bddpp_manager::Cover_step() {
  if (!Cover_room()) return false;
  bdd_cover_state* c = Cover_under_way();
  if (!c || c->bound <= 0) return true;
  // a step, and the nodes made since the cover began
  --c->steps_left;
  if (c->steps_left < int64_t(next_global_id) - c->ids_at_start) c->given_up = true;
  return !c->given_up;
}

bool bddpp_manager::Cover_room() {
  Collect_if_grown();
  bdd_cover_state* c = Cover_under_way();
  if (!c) return true;
  if (Cover_keeps_too_many(*c)) c->given_up = true;
  return !c->given_up;
}

// Whether the last collection, made while the cover was under way, kept
// more nodes than the cover may keep alive: the count of a collection made
// before it began says nothing of its nodes.
bool bddpp_manager::Cover_keeps_too_many(const bdd_cover_state& c) const {
  return cover_node_bound > 0 && collection_threshold > 0 && gc_count != c.collections_at_start &&
         kept_at_collection - c.nodes_at_start > cover_node_bound;
}
