// bddpp_sop_tree.cpp: the ternary expansion tree `Tdd` of a function (then,
// else and consensus subtrees), whose one leaves give the prime implicants of
// the covers as written; under a bound, the subtrees met again are counted at
// once and copied when the tree is done.

#include "bddpp_sop_work.h"
#include "thread_object.h"

#include <iostream>
#include <memory>
#include <unordered_map>
#include <vector>

using bdd_sop::append_non_zero;
using bdd_sop::key_of;

// The subtrees of the bounded expansion tree under way, by function. Built
// again, a subtree would ask for the same cofactors and conjunctions, all
// of whose nodes are in the table while no collection has run since its
// first build began: it makes no node, and its steps count as it did. So
// a function met again takes its subtree's counts at once and is marked to
// be copied from the first build once the whole tree is done; a tree given
// up is never copied.
struct tdd_repeats {
  explicit tdd_repeats(int32_t collections) : collections(collections) {}
  int32_t collections;  // the manager's count the subtrees were built under
  struct built_subtree {
    const Tdd* tree;
    int64_t nodes;  // its nodes that are not leaves
  };
  std::unordered_map<uint64_t, built_subtree> built;
  std::vector<std::pair<Tdd*, const Tdd*>> copies;  // (node, subtree it stands for)
  std::unordered_map<const Tdd*, const Tdd*> copy_of;
};

bdd_cover_state::bdd_cover_state() = default;
bdd_cover_state::~bdd_cover_state() = default;

namespace {

// The subtree that `from` stands for: itself unless it was counted at once.
const Tdd* subtree_standing_for(const tdd_repeats& repeats, const Tdd* from) {
  auto found = repeats.copy_of.find(from);
  return found == repeats.copy_of.end() ? from : found->second;
}

void free_tree(Tdd* r);

// A copy of the subtree `from` stands for, node by node: no operation of
// the manager, only handles copied. A copy left by an exception frees
// what it made.
Tdd* copy_of_subtree(bddpp_manager* m, const tdd_repeats& repeats, const Tdd* from) {
  if (Stack_short()) return Continue_deeper([&] { return copy_of_subtree(m, repeats, from); });
  from = subtree_standing_for(repeats, from);
  Tdd* copy = new Tdd(m, m->Bdd_one());  // a leaf, then made the copy
  copy->node_function = from->node_function;
  if (from->then_tree) {
    try {
      copy->then_tree = copy_of_subtree(m, repeats, from->then_tree);
      copy->else_tree = copy_of_subtree(m, repeats, from->else_tree);
      copy->consensus_tree = copy_of_subtree(m, repeats, from->consensus_tree);
    } catch (...) {
      free_tree(copy);
      throw;
    }
  }
  return copy;
}

// The tree done, each subtree counted at once is made a copy of the one it
// stands for.
void fill_tdd_copies(bddpp_manager* m, const tdd_repeats& repeats) {
  for (const auto& [node, from] : repeats.copies) {
    const Tdd* source = subtree_standing_for(repeats, from);
    node->node_function = source->node_function;
    node->then_tree = copy_of_subtree(m, repeats, source->then_tree);
    node->else_tree = copy_of_subtree(m, repeats, source->else_tree);
    node->consensus_tree = copy_of_subtree(m, repeats, source->consensus_tree);
  }
}

}  // namespace

// Fills `primes` (cleared first) with the prime implicants of f, in the order
// the expansion tree finds them; a constant gives itself.
void bddpp_manager::Bdd_prime_implicants(const bdd& f, std::list<bdd>& primes) {
  primes.clear();
  if (f.node() == constant_node) {
    primes.push_back(f);
    return;
  }
  // the subtrees met again are counted at once under a bound (the table
  // of built subtrees is dropped however the build ends)
  struct repeats_scope {
    bdd_cover_state* cover;
    repeats_scope(bdd_cover_state* cover, int32_t collections) : cover(cover) {
      if (!cover) return;
      cover->tdd_nodes_built = 0;
      cover->repeats = std::make_unique<tdd_repeats>(collections);
    }
    ~repeats_scope() {
      if (cover) cover->repeats.reset();
    }
  } repeats(bdd_cover_work::Bounded(*this) ? Cover_under_way() : nullptr, gc_count);
  Tdd tree(this, f);
  if (Cover_stopped()) return;
  if (repeats.cover) fill_tdd_copies(this, *repeats.cover->repeats);
  tree.Bdd_prime_implicants(primes);
}

namespace {

// Frees a tree without recursion, so that freeing asks for no stack
// however deep the tree (a destructor, and the unwinding of a failed
// cover, must not fail): the tree is turned one rotation at a time so that
// its root has no then subtree, then the root goes and its one subtree
// left takes its place.
void free_tree(Tdd* r) {
  while (r) {
    if (Tdd* t = r->then_tree) {
      // t takes r as its consensus subtree, r t's former one as its then
      r->then_tree = t->consensus_tree;
      t->consensus_tree = r;
      r = t;
    } else if (r->else_tree && r->consensus_tree) {
      r->then_tree = r->else_tree;
      r->else_tree = nullptr;
    } else {
      Tdd* next = r->else_tree ? r->else_tree : r->consensus_tree;
      r->else_tree = r->consensus_tree = nullptr;
      delete r;
      r = next;
    }
  }
}

}  // namespace

// The tree of f below a node of the tree being built.
static Tdd* Subtree(bddpp_manager* m, const bdd& f) {
  if (Stack_short()) return Continue_deeper([&] { return new Tdd(m, f); });
  return new Tdd(m, f);
}

// Builds the whole expansion tree of f: a leaf for a constant, otherwise a
// node on f's top variable with the trees of the then cofactor, the else
// cofactor and their conjunction (the consensus), built in that order.
Tdd::Tdd(bddpp_manager* m, bdd f)
    : manager(m), then_tree(nullptr), else_tree(nullptr), consensus_tree(nullptr) {
  if (m == nullptr) {
    std::cerr << "in Tdd::Tdd() : error: bdd manager not yet created !" << std::endl;
    return;
  }
  if (f.node() == nullptr || f.node() == m->constant_node) {
    node_function = f;
    return;
  }
  bdd_cover_state* cover = bdd_cover_work::Bounded(*m) ? m->Cover_under_way() : nullptr;
  tdd_repeats* repeats = cover ? cover->repeats.get() : nullptr;
  const uint64_t key = key_of(f.node(), f.link_type());
  if (repeats) {
    if (m->gc_count != repeats->collections) {
      repeats->built.clear();
      repeats->collections = m->gc_count;
    }
    auto known = repeats->built.find(key);
    if (known != repeats->built.end() && !bdd_cover_work::Step_may_change_table(*m)) {
      if (bdd_cover_work::Count_repeated_subtree(*m, known->second.nodes)) {
        repeats->copies.emplace_back(this, known->second.tree);
        repeats->copy_of.emplace(this, known->second.tree);
      }
      return;
    }
  }
  const int32_t collections_before = m->gc_count;
  const int64_t built_before = cover ? cover->tdd_nodes_built : 0;
  // a tree cut short (the cover is given up) keeps its leaves empty
  if (cover && ++cover->tdd_nodes_built > largest_bounded_tdd) {
    cover->given_up = true;
    return;
  }
  if (!m->Cover_step()) return;
  node_function = m->Bdd_if(f);
  bdd t = m->Bdd_then(f);
  bdd e = m->Bdd_else(f);
  // a tree left by an exception frees the subtrees it built (its
  // destructor does not run)
  try {
    then_tree = Subtree(m, t);
    else_tree = Subtree(m, e);
    if (m->Cover_stopped()) return;
    bdd consensus = m->Bdd_and(t, e);
    consensus_tree = Subtree(m, consensus);
    if (repeats && !m->Cover_stopped() && m->gc_count == collections_before &&
        m->gc_count == repeats->collections)
      repeats->built.emplace(
          key, tdd_repeats::built_subtree{this, cover->tdd_nodes_built - built_before});
  } catch (...) {
    free_tree(then_tree);
    free_tree(else_tree);
    free_tree(consensus_tree);
    throw;
  }
}

namespace {

// The storage of the expansion tree nodes, one per thread (its
// Thread_object): blocks of nodes and a list of the freed ones. The blocks
// are kept for the next tree, filled again from the first once the last
// node is freed.
struct tdd_storage {
  static constexpr size_t kNodesPerBlock = 4096;
  union slot {
    slot* next;
    alignas(Tdd) unsigned char bytes[sizeof(Tdd)];
  };
  std::vector<std::unique_ptr<slot[]>> blocks;
  size_t block = 0;  // the block being filled
  size_t used = 0;   // its slots taken
  slot* free_list = nullptr;
  size_t live = 0;

  // A request that fails leaves the storage as it was.
  void* Take() {
    if (free_list) {
      slot* s = free_list;
      free_list = s->next;
      ++live;
      return s;
    }
    const size_t next_block = used == kNodesPerBlock ? block + 1 : block;
    if (next_block == blocks.size()) {
      blocks.reserve(blocks.size() + 1);
      blocks.emplace_back(new slot[kNodesPerBlock]);
    }
    if (next_block != block) {
      block = next_block;
      used = 0;
    }
    ++live;
    return &blocks[block][used++];
  }
  void Give_back(void* p) {
    slot* s = static_cast<slot*>(p);
    s->next = free_list;
    free_list = s;
    if (--live == 0) {
      block = 0;
      used = 0;
      free_list = nullptr;
    }
  }
};
}  // namespace

void* Tdd::operator new(size_t size) {
  if (size != sizeof(Tdd)) return ::operator new(size);
  return Thread_object<tdd_storage>().Take();
}

void Tdd::operator delete(void* p, size_t size) noexcept {
  if (!p) return;
  if (size != sizeof(Tdd))
    ::operator delete(p);
  else
    Thread_object<tdd_storage>().Give_back(p);
}

// Destroys the three subtrees.
Tdd::~Tdd() {
  free_tree(then_tree);
  free_tree(else_tree);
  free_tree(consensus_tree);
}

// Collects the implicants found below this node, each the conjunction of c
// with the literals of its path: at a one leaf, c replaces the first element
// of `implicants` that implies it, or is appended when none does.
void Tdd::Bdd_implicants_loc(const bdd& c, std::list<bdd>& implicants) {
  if (manager == nullptr || node_function.node() == nullptr) return;
  if (manager->Bdd_is_zero_tautologic(node_function)) return;
  if (manager->Bdd_is_one_tautologic(node_function)) {
    for (bdd& known : implicants) {
      if (!manager->Cover_step()) return;
      if (manager->Bdd_imply(known, c)) {
        known = c;
        return;
      }
    }
    implicants.push_back(c);
    return;
  }
  if (!then_tree || !else_tree || !consensus_tree) return;  // a tree cut short
  if (Stack_short()) return Continue_deeper([&] { Bdd_implicants_loc(c, implicants); });
  // every path keeps its cube at each depth: on a deep tree they may fill
  // the memory before any leaf is reached
  if (!manager->Cover_room()) return;
  bdd with = manager->Bdd_and(c, node_function);
  then_tree->Bdd_implicants_loc(with, implicants);
  bdd complement = manager->Bdd_not(node_function);
  bdd without = manager->Bdd_and(c, complement);
  else_tree->Bdd_implicants_loc(without, implicants);
  consensus_tree->Bdd_implicants_loc(c, implicants);
}

// Fills `primes` (cleared first) with the prime implicants of the tree's
// function: the collected implicants less those that imply an earlier one.
void Tdd::Bdd_prime_implicants(std::list<bdd>& primes) {
  primes.clear();
  if (manager == nullptr) return;
  std::list<bdd> found;
  Bdd_implicants_loc(manager->Bdd_one(), found);
  std::vector<bdd> work(found.begin(), found.end());
  for (size_t i = 0; i < work.size(); ++i)
    for (size_t j = i + 1; j < work.size(); ++j) {
      if (!manager->Cover_step()) return;
      if (manager->Bdd_imply(work[j], work[i])) work[j] = manager->Bdd_zero();
    }
  append_non_zero(*manager, work, primes);
}

// Writes the tree as indented text from indent 0.
void Tdd::Print_bdd_structure(std::ostream& out) { Print_bdd_structure_loc(out, 0); }

// Writes the tree below this node: a leaf as its constant's name, a node as
// "if x", "else if !x" and "dont care x" lines over its three subtrees,
// indented by two more spaces at each level. Every line end flushes.
void Tdd::Print_bdd_structure_loc(std::ostream& out, int indent) {
  if (manager == nullptr || node_function.node() == nullptr) return;
  String spaces(indent > 0 ? indent : 0, ' ');
  String name = manager->Name_var_by_bdd(node_function);
  if (then_tree == nullptr) {
    out << spaces << name << std::endl;
    return;
  }
  if (Stack_short()) return Continue_deeper([&] { Print_bdd_structure_loc(out, indent); });
  out << spaces << "if " << name << std::endl;
  then_tree->Print_bdd_structure_loc(out, indent + 2);
  out << spaces << "else if !" << name << std::endl;
  else_tree->Print_bdd_structure_loc(out, indent + 2);
  out << spaces << "dont care " << name << std::endl;
  consensus_tree->Print_bdd_structure_loc(out, indent + 2);
}
