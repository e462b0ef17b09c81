// Sum-of-products covers of a function: the disjoint cover (mode 0), the
// expanded irredundant cover (mode 1), the prime cover (mode 2) and the fixed
// covers of four-variable functions (mode 3); prime and essential implicants
// through the ternary expansion tree `Tdd`.
//
// Every node these operations create is numbered in creation order, so each
// step below is one named call, in the order the algorithm makes it.

#include "bddpp_internal.h"
#include "bddpp_tables.h"
#include "bddpp_work.h"
#include "thread_object.h"

#include <algorithm>
#include <climits>
#include <string>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// The most nodes the expansion trees built under a bounded cover may count
// (some 100 bytes of heap each, see bdd_cover_state): past it the cover is
// given up, before the tree holds more than some 100 MB.
constexpr int64_t largest_bounded_tdd = int64_t(1) << 20;

// The most nodes of a function whose diagram the expanded cover copies for
// its literal tests (16 bytes a node), as many as a bounded cover may keep.
constexpr size_t kLargestDiagramCopy = size_t(1) << 20;

}  // namespace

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

void bdd_cover_state::Count_work(int32_t next_global_id, int64_t steps)
{
    work_done += std::max<int64_t>(0, counted_steps - steps_left) +
                 (int64_t(next_global_id) - counted_ids);
    steps_left = steps;
    counted_steps = steps;
    counted_ids = next_global_id;
}

namespace {

// The subtree that `from` stands for: itself unless it was counted at once.
const Tdd* subtree_standing_for(const tdd_repeats& repeats, const Tdd* from)
{
    auto found = repeats.copy_of.find(from);
    return found == repeats.copy_of.end() ? from : found->second;
}

// A copy of the subtree `from` stands for, node by node: no operation of
// the manager, only handles copied.
Tdd* copy_of_subtree(bddpp_manager* m, const tdd_repeats& repeats, const Tdd* from)
{
    if (Stack_short()) return Continue_deeper([&] { return copy_of_subtree(m, repeats, from); });
    from = subtree_standing_for(repeats, from);
    Tdd* copy = new Tdd(m, m->Bdd_one());  // a leaf, then made the copy
    copy->node_function = from->node_function;
    if (from->then_tree) {
        copy->then_tree = copy_of_subtree(m, repeats, from->then_tree);
        copy->else_tree = copy_of_subtree(m, repeats, from->else_tree);
        copy->consensus_tree = copy_of_subtree(m, repeats, from->consensus_tree);
    }
    return copy;
}

// The tree done, each subtree counted at once is made a copy of the one it
// stands for.
void fill_tdd_copies(bddpp_manager* m, const tdd_repeats& repeats)
{
    for (const auto& [node, from] : repeats.copies) {
        const Tdd* source = subtree_standing_for(repeats, from);
        node->node_function = source->node_function;
        node->then_tree = copy_of_subtree(m, repeats, source->then_tree);
        node->else_tree = copy_of_subtree(m, repeats, source->else_tree);
        node->consensus_tree = copy_of_subtree(m, repeats, source->consensus_tree);
    }
}

}  // namespace

namespace {

// Appends the elements of `from` that are not the constant zero to `to`.
void append_non_zero(bddpp_manager& m, const std::vector<bdd>& from, std::list<bdd>& to)
{
    for (const bdd& c : from)
        if (!m.Bdd_is_zero_tautologic(c)) to.push_back(c);
}

}  // namespace

// The work of the covers of modes 1 and 2 is done on cubes kept as bit
// sets and by walks that make no node: each test gives the answer of the
// conjunctions, disjunctions and comparisons the algorithms are written
// with, so the covers are the same cubes in the same order. Only the cubes
// a cover returns, the consensus functions of the expansion tree and the
// running disjunctions are made as nodes.
struct bdd_cover_work {
    // Counts `units` of work in the cover under way: false once it is given
    // up. No collection point.
    static bool Charge(bddpp_manager& m, int64_t units)
    {
        bdd_cover_state* c = m.cover_under_way;
        if (!c) return true;
        if (c->given_up) return false;
        if (c->bound <= 0) return true;
        c->steps_left -= units;
        if (c->steps_left < int64_t(m.next_global_id) - c->ids_at_start) c->given_up = true;
        return !c->given_up;
    }
    static bool Step(bddpp_manager& m) { return m.Cover_step(); }
    // Whether the cover under way has been given up.
    static bool Stopped(const bddpp_manager& m) { return m.Cover_stopped(); }
    // A stamp for a walk that marks the nodes it meets in their walk entries.
    static uint32_t Walk_stamp(bddpp_manager& m) { return m.New_walk_stamp(); }
    // Stops the cover under way, for the memory its work would hold.
    static void Give_up(bddpp_manager& m)
    {
        if (m.cover_under_way) m.cover_under_way->given_up = true;
    }
    // A bounded cover of mode 1 or 2 of its own (`own`) is first worked out
    // as the algorithm is written, its nodes made in the algorithm's order,
    // under a share of its bound: 1/32 in mode 1, 1/1024 in mode 2, so that
    // every cover that share lets through keeps its nodes and their
    // numbers. Past that share it is worked out again on cubes and walks
    // under the whole bound: the same cubes in the same order, far fewer
    // nodes made. A cover of mode 1 whose steps alone pass the share goes
    // that second way at once. Any other cover is worked out as written.
    static void Sop(bddpp_manager& m, const bdd& f, std::list<bdd>& cubes, int mode, bool own);
    // Whether the widening of f's disjoint cubes in the mode-1 cover, which
    // a cover of mode 2 ends with and a cover of mode 1 is made of, is sure
    // to take more than the units the cover under way has left; the cover
    // is then given up, with the work it would count on its way there. The
    // widening is counted (no node made) by the cover of mode 2, at its
    // start, and noted for the levels below it that the same printed cover
    // tries.
    static bool Expanded_units_pass(bddpp_manager& m, const bdd& f, int mode);
    // Whether the cover under way counts its work against a bound.
    static bool Bounded(const bddpp_manager& m)
    {
        return m.cover_under_way && m.cover_under_way->bound > 0;
    }
    // The units the cover under way may still take (a large number when
    // it is not bounded).
    static int64_t Units_left(const bddpp_manager& m)
    {
        if (!Bounded(m)) return int64_t(1) << 40;
        const bdd_cover_state& c = *m.cover_under_way;
        return std::max<int64_t>(0, c.steps_left - (int64_t(m.next_global_id) - c.ids_at_start));
    }
    // Whether a step or an operation could now start a collection, or a
    // step give the cover up for the nodes it keeps: while no node is made,
    // the answer stays the same.
    static bool Step_may_change_table(const bddpp_manager& m)
    {
        if (m.collection_threshold > 0 && m.Collection_due()) return true;
        if (m.own_collections && m.Own_collection_due()) return true;
        return m.cover_under_way && m.Cover_keeps_too_many(*m.cover_under_way);
    }
    // Counts, for the bounded expansion tree under way, a subtree of
    // `nodes` nodes (leaves aside) built again with no node made and no
    // collection: one node a step, each first counted against the tree's
    // cap, as Tdd::Tdd does. False when the cap or the steps give the cover
    // up on the way (the counts then stand where they did).
    static bool Count_repeated_subtree(bddpp_manager& m, int64_t nodes)
    {
        bdd_cover_state& c = *m.cover_under_way;
        const int64_t made = int64_t(m.next_global_id) - c.ids_at_start;
        const int64_t at_cap = largest_bounded_tdd - c.tdd_nodes_built + 1;  // the node past the cap
        const int64_t at_steps = std::max<int64_t>(1, c.steps_left - made + 1);
        if (nodes < at_cap && nodes < at_steps) {
            c.tdd_nodes_built += nodes;
            c.steps_left -= nodes;
            return true;
        }
        if (at_steps < at_cap) {
            c.tdd_nodes_built += at_steps;
            c.steps_left -= at_steps;
        } else {
            c.tdd_nodes_built += at_cap;
            c.steps_left -= at_cap - 1;
        }
        c.given_up = true;
        return false;
    }
};

namespace {

// Whether f is a cube that, taken as a path, would make more nodes than
// `bound` allows (with no bound, 2^24): n(n+1)/2 for n literals, each
// conjoined in turn. It is then its own cover, no node made.
bool wide_cube(bddpp_manager& m, const bdd& f, int64_t bound)
{
    if (f.node() == m.constant_node || !m.Bdd_is_cube(f)) return false;
    Disjoint_cover_size size;
    if (!Measure_disjoint_cover(m, f, kDisjointCoverMeasureWork, size)) return true;
    return size.cubes + size.chain_nodes > uint64_t(bound > 0 ? bound : int64_t(1) << 24);
}

// Order index of a node's variable; past every variable for the constant.
inline int32_t index_of(const bddpp_manager& m, const bdd_node* n)
{
    return n == m.constant_node ? INT32_MAX : m.id_to_index[n->var_id];
}

inline uint64_t key_of(const bdd_node* n, int32_t link)
{
    return (uint64_t(reinterpret_cast<uintptr_t>(n)) << 1) | (link < 0 ? 1u : 0u);
}

// Whether the cube given by `values` (by order index: 1, 0, or 2 for a
// variable it leaves free) lies inside p OR s, by a walk over the pairs of
// their parts inside the cube (s the constant zero for the cube inside p
// alone); no node is made. `visits` counts the pairs visited.
bool cube_inside(bddpp_manager& m, const bdd& p, const bdd& s,
                 const std::vector<int8_t>& values, bdd_visited_set& seen, int64_t& visits)
{
    using pair_item = bdd_pair_step;
    bdd_vector_lease<pair_item> stack_lease(m.Work_context().pair_stack);
    std::vector<pair_item>& stack = *stack_lease;
    seen.Clear();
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

// Three walk stamps in a row (a wrap of the stamps clears every one): a
// node met with a positive link, with a negative one, and with both.
uint32_t three_walk_stamps(bddpp_manager& m)
{
    uint32_t first = bdd_cover_work::Walk_stamp(m);
    uint32_t second = bdd_cover_work::Walk_stamp(m);
    uint32_t third = bdd_cover_work::Walk_stamp(m);
    while (second != first + 1 || third != second + 1) {
        first = second;
        second = third;
        third = bdd_cover_work::Walk_stamp(m);
    }
    return first;
}

// Whether a walk stamped from `positive` (see three_walk_stamps) meets the
// part whose stamp is `stamp` with that link for the first time; it is then
// marked as met.
template <class Stamp>
inline bool first_meeting(Stamp positive, Stamp& stamp, bool negative)
{
    const Stamp mine = Stamp(negative ? positive + 1 : positive);
    const Stamp other = Stamp(negative ? positive : positive + 1);
    if (stamp == mine || stamp == positive + 2) return false;
    stamp = stamp == other ? Stamp(positive + 2) : mine;
    return true;
}

// The diagram of f as the level-1 literal tests walk it, in the manager's
// nodes: a part is a node and a link, its variable read through the order,
// the cube's values by variable id, the parts met stamped in the nodes' walk
// entries.
class manager_diagram {
public:
    using item = bdd_link_step;
    manager_diagram(bddpp_manager& m, const std::vector<int8_t>& by_id) : m(m), by_id(by_id) {}
    static item Root(const bdd& f) { return {f.node(), f.link_type()}; }
    bool Constant(const item& it) const { return it.n == m.constant_node; }
    static bool One(const item& it) { return it.link == 1; }
    // the order index of the part's variable; past every variable for a leaf
    int32_t Index(const item& it) const
    {
        return Constant(it) ? INT32_MAX : m.id_to_index[it.n->var_id];
    }
    int8_t Value(const item& it) const { return by_id[size_t(it.n->var_id)]; }
    static item Then(const item& it) { return {it.n->then_node, it.link}; }
    static item Else(const item& it) { return {it.n->else_node, it.link * it.n->else_link}; }
    uint32_t Three_stamps() { return three_walk_stamps(m); }
    static bool First_meeting(uint32_t positive, const item& it)
    {
        return first_meeting(positive, bdd_walk_of(it.n).stamp, it.link < 0);
    }
    std::vector<item>& Stack() { return stack; }
    size_t Variables() const { return size_t(m.nb_vars); }

private:
    bddpp_manager& m;
    const std::vector<int8_t>& by_id;
    std::vector<item> stack;
};

// The same diagram copied into one array, in the order a walk from f's top
// taking the then branch first meets the nodes, so that a node lies near
// its first child: each node its order index, its two children (place, times
// two, plus one for a negative link) and its own stamp. The cube's values
// are by order index. The walks over the copy meet the same parts in the
// same order as over the manager's nodes, a cache miss or two fewer a part.
class dense_diagram {
public:
    using item = uint32_t;  // place * 2, plus one for a negative link
    // Copies f's diagram unless it has more than `most` nodes, `most` below
    // 2^20, or the manager more variables than a node's word holds (false
    // then).
    bool Copy(bddpp_manager& m, const bdd& f, size_t most)
    {
        words.clear();
        stamps.clear();
        if (m.nb_vars >= int32_t(kNoIndex)) return false;
        most = std::min(most, size_t(kChildMask >> 1));
        words.push_back(uint64_t(kNoIndex) << kIndexShift);  // the constant, place 0
        std::vector<const bdd_node*> order(1, m.constant_node);
        bdd_walk_memo<uint32_t> place(&m, 1024);
        std::vector<const bdd_node*> pending(1, f.node());
        while (!pending.empty()) {
            const bdd_node* n = pending.back();
            pending.pop_back();
            if (n == m.constant_node) continue;
            uint32_t& at = place.Find_or_insert(const_cast<bdd_node*>(n));
            if (at != 0) continue;
            if (order.size() >= most) return false;
            at = uint32_t(order.size());
            order.push_back(n);
            pending.push_back(n->else_node);
            pending.push_back(n->then_node);
        }
        auto place_of = [&](const bdd_node* n) -> uint64_t {
            return n == m.constant_node ? 0 : *place.Find(n);
        };
        words.resize(order.size());
        for (size_t k = 1; k < order.size(); ++k) {
            const bdd_node* n = order[k];
            const uint64_t then_child = place_of(n->then_node) << 1;
            const uint64_t else_child = place_of(n->else_node) << 1 | (n->else_link < 0 ? 1u : 0u);
            words[k] = then_child | else_child << kElseShift |
                       uint64_t(m.id_to_index[n->var_id]) << kIndexShift;
        }
        stamps.assign(order.size(), 0);
        variables = size_t(m.nb_vars);
        root = uint32_t(place_of(f.node()) << 1) | (f.link_type() < 0 ? 1u : 0u);
        next_stamp = 1;
        return true;
    }
    void Use_values(const std::vector<int8_t>& by_index) { values = by_index.data(); }
    item Root(const bdd&) const { return root; }
    static bool Constant(item it) { return it < 2; }
    static bool One(item it) { return it == 0; }
    int32_t Index(item it) const
    {
        const uint32_t i = uint32_t(words[it >> 1] >> kIndexShift);
        return i == kNoIndex ? INT32_MAX : int32_t(i);
    }
    int8_t Value(item it) const { return values[size_t(words[it >> 1] >> kIndexShift)]; }
    item Then(item it) const { return (uint32_t(words[it >> 1]) & kChildMask) ^ (it & 1); }
    item Else(item it) const
    {
        return (uint32_t(words[it >> 1] >> kElseShift) & kChildMask) ^ (it & 1);
    }
    uint32_t Three_stamps()
    {
        if (next_stamp > UINT16_MAX - 3) {
            std::fill(stamps.begin(), stamps.end(), 0);
            next_stamp = 1;
        }
        const uint16_t first = next_stamp;
        next_stamp += 3;
        return first;
    }
    bool First_meeting(uint32_t positive, item it)
    {
        return first_meeting(uint16_t(positive), stamps[it >> 1], (it & 1) != 0);
    }
    std::vector<item>& Stack() { return stack; }
    size_t Variables() const { return variables; }

private:
    // A node is one word: its then child in the low 21 bits, its else child
    // in the next 21, its order index in the top 22 (all ones for the
    // constant, whose value is never read).
    static constexpr uint32_t kChildMask = (uint32_t(1) << 21) - 1;
    static constexpr int kElseShift = 21;
    static constexpr int kIndexShift = 42;
    static constexpr uint32_t kNoIndex = (uint32_t(1) << 22) - 1;
    std::vector<uint64_t> words;
    std::vector<uint16_t> stamps;  // three a walk: met positive, negative, both
    item root = 0;
    uint16_t next_stamp = 1;
    size_t variables = 0;
    const int8_t* values = nullptr;
    std::vector<item> stack;
};

// The parts of f that the cube under way of the expanded cover reaches
// from f's top through the variables above a level: each part met once,
// at that level or below it (the one leaves left out). The cube's literals
// above the level are decided, so the tests of the literals at the level
// and below may walk from these parts, not from f's top again. A test
// walk stops at its first zero leaf, while lowering the frontier meets
// every part: the frontier is lowered while it stays narrow (a chain of
// dropped literals, as in an or of many inputs), and is left where it is
// for the rest of the cube once it widens.
template <class Item>
struct cube_frontier {
    static constexpr size_t kWidest = 1;     // parts
    static constexpr int64_t kLongest = 256;  // parts met by one lowering
    std::vector<Item> parts, lowered;
    int32_t level = 0;  // order index
    bool zero = false;  // a path above the level reaches the zero leaf
    bool left = false;  // lowered no more for this cube
    void Start(const Item& root)
    {
        parts.assign(1, root);
        level = 0;
        zero = false;
        left = false;
    }
};

// Moves the frontier down to `level`, through the values of the cube
// (1, 0, or 2 for a variable the cube leaves free, as the diagram reads
// them) of the variables between, unless it widens past its bounds on the
// way (it then stays where it was, and is not lowered again for this
// cube). `visits` counts the parts met. A walk from one part that splits
// on no variable follows one path, which meets no part twice: the parts
// are remembered (stamped) from the first split on only.
template <class Diagram>
void lower_frontier(Diagram& g, cube_frontier<typename Diagram::item>& frontier, int32_t level,
                    int64_t& visits)
{
    if (level <= frontier.level || frontier.left || frontier.zero) return;
    using item = typename Diagram::item;
    std::vector<item>& lowered = frontier.lowered;
    lowered.clear();
    std::vector<item>& stack = g.Stack();
    stack.assign(frontier.parts.begin(), frontier.parts.end());
    if (stack.size() == 1) {
        item& it = stack[0];
        while (g.Index(it) < level) {
            const int8_t v = g.Value(it);
            if (v == 2) break;
            ++visits;
            it = v == 1 ? g.Then(it) : g.Else(it);
        }
    }
    const uint32_t positive = g.Three_stamps();
    int64_t met = 0;
    while (!stack.empty()) {
        const item it = stack.back();
        stack.pop_back();
        ++visits;
        if (g.Constant(it)) {
            if (!g.One(it)) {
                frontier.zero = true;
                frontier.parts.clear();
                stack.clear();
                return;
            }
            continue;
        }
        if (!g.First_meeting(positive, it)) continue;
        if (++met > cube_frontier<item>::kLongest) {
            frontier.left = true;
            stack.clear();
            return;
        }
        if (g.Index(it) >= level) {
            lowered.push_back(it);
            if (lowered.size() > cube_frontier<item>::kWidest) {
                frontier.left = true;
                stack.clear();
                return;
            }
            continue;
        }
        const int8_t v = g.Value(it);
        if (v != 0) stack.push_back(g.Then(it));
        if (v != 1) stack.push_back(g.Else(it));
    }
    frontier.parts.swap(lowered);
    frontier.level = level;
}

// Whether the cube given by the diagram's values, which agrees with the
// cube the frontier was lowered through above its level, lies inside f: a
// walk of the frontier's parts inside the cube, remembered as
// lower_frontier does; no node is made. `visits` counts the parts met.
template <class Diagram>
bool cube_inside_frontier(Diagram& g, const cube_frontier<typename Diagram::item>& frontier,
                          int64_t& visits)
{
    if (frontier.zero) return false;
    if (frontier.parts.empty()) return true;
    using item = typename Diagram::item;
    // The parts left to walk: the frontier's other parts, and below them
    // the other branch of each part on the path walked that the cube
    // leaves free, at most one for each variable. Each part's other branch
    // is written on top, and kept only when the cube leaves it free (no
    // branch to mispredict on the cube's values).
    std::vector<item>& stack = g.Stack();
    stack.resize(frontier.parts.size() + g.Variables() + 1);
    size_t top = 0;
    uint32_t positive = 0;
    bool split = false;
    if (frontier.parts.size() > 1) {
        split = true;
        positive = g.Three_stamps();
        for (size_t k = frontier.parts.size(); k-- > 1;) stack[top++] = frontier.parts[k];
    }
    item it = frontier.parts[0];
    for (;;) {
        ++visits;
        if (g.Constant(it)) {
            if (!g.One(it)) return false;
        } else if (!split || g.First_meeting(positive, it)) {
            const int8_t v = g.Value(it);
            if (v == 2 && !split) {
                split = true;
                positive = g.Three_stamps();
            }
            const item hi = g.Then(it), lo = g.Else(it);
            stack[top] = lo;
            top += v == 2;
            it = v == 0 ? lo : hi;
            continue;
        }
        if (top == 0) return true;
        it = stack[--top];
    }
}

// The cube of the literals (order index, value), made from the last
// variable up.
bdd cube_of_literals(bddpp_manager& m, const std::vector<std::pair<int32_t, int>>& literals)
{
    bdd cube = m.Bdd_one();
    for (auto it = literals.rbegin(); it != literals.rend(); ++it) {
        bdd literal(&m, it->second == 1 ? 1 : -1, m.var_nodes[m.index_to_id[it->first]]);
        cube = m.Bdd_and(literal, cube);
    }
    return cube;
}

// Cubes over the support of one function, each two bit sets of `width`
// words: the variables it names and their values (by position in the
// support, ascending order index).
class cube_list {
public:
    explicit cube_list(size_t width) : width_(width) {}
    size_t Width() const { return width_; }
    size_t Size() const { return count_; }
    uint64_t* Care(size_t k) { return &words_[k * 2 * width_]; }
    uint64_t* Value(size_t k) { return &words_[k * 2 * width_ + width_]; }
    const uint64_t* Care(size_t k) const { return &words_[k * 2 * width_]; }
    const uint64_t* Value(size_t k) const { return &words_[k * 2 * width_ + width_]; }
    size_t Add(const uint64_t* care, const uint64_t* value)
    {
        words_.insert(words_.end(), care, care + width_);
        words_.insert(words_.end(), value, value + width_);
        return count_++;
    }
    void Set(size_t k, const uint64_t* care, const uint64_t* value)
    {
        std::copy(care, care + width_, Care(k));
        std::copy(value, value + width_, Value(k));
    }
    void Clear()
    {
        words_.clear();
        count_ = 0;
    }

private:
    size_t width_;
    size_t count_ = 0;
    std::vector<uint64_t> words_;
};

// Whether the cube (ac, av) implies the cube (cc, cv): every literal of the
// second is one of the first.
inline bool cube_implies_cube(const uint64_t* ac, const uint64_t* av, const uint64_t* cc,
                              const uint64_t* cv, size_t width)
{
    for (size_t w = 0; w < width; ++w)
        if ((cc[w] & ~ac[w]) | ((cv[w] ^ av[w]) & cc[w])) return false;
    return true;
}

// Whether two cubes share no point: a variable both name with two values.
inline bool cubes_disjoint(const uint64_t* ac, const uint64_t* av, const uint64_t* bc,
                           const uint64_t* bv, size_t width)
{
    for (size_t w = 0; w < width; ++w)
        if (ac[w] & bc[w] & (av[w] ^ bv[w])) return true;
    return false;
}

// Whether the cubes of `cover` (bit sets of `width` words, care then value)
// cover every point: the unate recursion, splitting on a variable that
// appears with both values. `units` counts the cubes handled; false once
// `budget` passes below zero (the answer is then meaningless).
bool is_tautology(std::vector<uint64_t> cover, size_t width, int64_t& budget)
{
    if (Stack_short())
        return Continue_deeper([&] { return is_tautology(std::move(cover), width, budget); });
    const size_t stride = 2 * width;
    const size_t count = cover.size() / stride;
    budget -= int64_t(count) + 1;
    if (budget < 0) return false;
    if (count == 0) return false;
    std::vector<uint64_t> pos(width, 0), neg(width, 0), twice_pos(width, 0),
        twice_neg(width, 0);
    for (size_t k = 0; k < count; ++k) {
        const uint64_t* care = &cover[k * stride];
        const uint64_t* value = care + width;
        bool empty = true;
        for (size_t w = 0; w < width; ++w) {
            if (care[w]) empty = false;
            const uint64_t p = care[w] & value[w], n = care[w] & ~value[w];
            twice_pos[w] |= pos[w] & p;
            twice_neg[w] |= neg[w] & n;
            pos[w] |= p;
            neg[w] |= n;
        }
        if (empty) return true;
    }
    // A variable named with one value only: the cubes that name it cannot
    // help cover the points of the other value, which the rest must cover.
    // With no variable named with both values, the rest is empty.
    size_t split_word = width;
    uint64_t split_bit = 0;
    for (size_t w = 0; w < width && split_word == width; ++w) {
        uint64_t both = pos[w] & neg[w];
        if (!both) continue;
        // prefer a variable named more than once on each side
        const uint64_t busy = both & twice_pos[w] & twice_neg[w];
        const uint64_t pick = busy ? busy : both;
        split_word = w;
        split_bit = pick & (~pick + 1);
    }
    if (split_word == width) return false;
    // Drop the cubes of the unate variables first.
    std::vector<uint64_t> rest;
    rest.reserve(cover.size());
    for (size_t k = 0; k < count; ++k) {
        const uint64_t* care = &cover[k * stride];
        bool unate = false;
        for (size_t w = 0; w < width; ++w)
            if (care[w] & ((pos[w] ^ neg[w]))) unate = true;
        if (!unate) rest.insert(rest.end(), care, care + stride);
    }
    for (int value = 1; value >= 0; --value) {
        std::vector<uint64_t> half;
        half.reserve(rest.size());
        const size_t rest_count = rest.size() / stride;
        for (size_t k = 0; k < rest_count; ++k) {
            const uint64_t* care = &rest[k * stride];
            const uint64_t* v = care + width;
            if (care[split_word] & split_bit) {
                const bool one = (v[split_word] & split_bit) != 0;
                if (one != (value == 1)) continue;
                const size_t at = half.size();
                half.insert(half.end(), care, care + stride);
                half[at + split_word] &= ~split_bit;
                half[at + width + split_word] &= ~split_bit;
            } else {
                half.insert(half.end(), care, care + stride);
            }
        }
        if (!is_tautology(std::move(half), width, budget)) return false;
    }
    return true;
}

// The support of f as positions: order index -> position, and back.
struct support_positions {
    std::vector<int32_t> index;                 // by position, ascending
    std::unordered_map<int32_t, int32_t> position;  // by order index
    size_t width = 1;                           // words of a cube's bit set
};

support_positions positions_of(bddpp_manager& m, const bdd& f)
{
    support_positions s;
    for (int32_t i : m.set_of_index_depend_on(f)) {
        s.position.emplace(i, int32_t(s.index.size()));
        s.index.push_back(i);
    }
    s.width = std::max<size_t>(1, (s.index.size() + 63) / 64);
    return s;
}

}  // namespace

namespace {

constexpr int32_t kZeroLeaf = -1;
constexpr int32_t kOneLeaf = -2;

// The most distinct functions the expansion tree of one cover may keep
// (some 80 bytes each with their table entries): a function of 12 inputs
// has at most 3^12 of them.
constexpr size_t largest_expansion_dag = size_t(1) << 20;

// The expansion tree of a function kept once per distinct function: a node
// of the tree is the same tree wherever its function appears.
struct expansion_node {
    int32_t position;  // of the node's variable in the support
    int32_t child[3];  // then, else, consensus: a node, or a leaf
};

}  // namespace

// The nodes of the expansion tree that `tree` keeps once per function: a
// node counts once for each path from the root to it. Capped at 2^62.
static int64_t expansion_tree_size(const std::vector<expansion_node>& tree, int32_t root,
                                   size_t support_size)
{
    if (root < 0) return 0;
    constexpr int64_t cap = int64_t(1) << 62;
    // a node's children lie on variables below its own: by position, the
    // deepest first
    std::vector<std::vector<int32_t>> by_position(support_size);
    for (size_t k = 0; k < tree.size(); ++k) by_position[size_t(tree[k].position)].push_back(int32_t(k));
    std::vector<int64_t> size(tree.size(), 0);
    for (size_t p = support_size; p-- > 0;)
        for (const int32_t k : by_position[p]) {
            int64_t s = 1;
            for (const int32_t child : tree[size_t(k)].child)
                if (child >= 0) s = std::min(cap, s + size[size_t(child)]);
            size[size_t(k)] = s;
        }
    return size[size_t(root)];
}

// The prime implicants of f (not a constant) as cubes over f's support, in
// the order the expansion tree gives them: the tree built in the order of
// the tree of `Tdd`, its one leaves collected as `Tdd::Bdd_implicants_loc`
// does, then those that imply an earlier one dropped. False when the cover
// is given up.
static bool cover_primes(bddpp_manager& m, const bdd& f, const support_positions& support,
                         cube_list& primes)
{
    std::vector<expansion_node> tree;
    std::unordered_map<uint64_t, int32_t> known;
    std::vector<bdd> consensus_kept;  // the functions the tree refers to
    struct build_frame {
        bdd t, e;
        int32_t node;
        int stage;
    };
    std::vector<build_frame> frames;
    // The tree of g: a leaf, a known node, or a new one whose frame is pushed.
    auto visit = [&](const bdd& g) -> int32_t {
        if (g.node() == m.constant_node) return g.link_type() == 1 ? kOneLeaf : kZeroLeaf;
        const uint64_t key = key_of(g.node(), g.link_type());
        auto found = known.find(key);
        if (found != known.end()) return found->second;
        if (!bdd_cover_work::Step(m)) return kZeroLeaf;
        if (tree.size() >= largest_expansion_dag) {
            bdd_cover_work::Give_up(m);
            return kZeroLeaf;
        }
        const int32_t id = int32_t(tree.size());
        tree.push_back({support.position.at(m.id_to_index[g.node()->var_id]),
                        {kZeroLeaf, kZeroLeaf, kZeroLeaf}});
        known.emplace(key, id);
        frames.push_back({m.Bdd_then(g), m.Bdd_else(g), id, 0});
        return id;
    };
    const int32_t root = visit(f);
    while (!frames.empty() && !bdd_cover_work::Stopped(m)) {
        const size_t top = frames.size() - 1;
        build_frame& frame = frames[top];
        const int32_t node = frame.node;
        switch (frame.stage++) {
        case 0: {
            const bdd t = frame.t;
            const int32_t child = visit(t);
            tree[size_t(node)].child[0] = child;
            break;
        }
        case 1: {
            const bdd e = frame.e;
            const int32_t child = visit(e);
            tree[size_t(node)].child[1] = child;
            break;
        }
        case 2: {
            const bdd consensus = m.Bdd_and(frame.t, frame.e);
            consensus_kept.push_back(consensus);
            const int32_t child = visit(consensus);
            tree[size_t(node)].child[2] = child;
            break;
        }
        default:
            frames.pop_back();
        }
    }
    if (bdd_cover_work::Stopped(m)) return false;
    // The walk below charges at least a unit a node of the tree, and makes no
    // node: a tree larger than the units left is given up before the walk.
    // The same holds at each point of the walk for the nodes not yet
    // visited: the walk stops once the units left cannot pay for them.
    const bool bounded = bdd_cover_work::Bounded(m);
    const int64_t tree_nodes = bounded ? expansion_tree_size(tree, root, support.index.size()) : 0;
    if (bounded && tree_nodes > bdd_cover_work::Units_left(m)) {
        bdd_cover_work::Give_up(m);
        return false;
    }

    // The one leaves in the order of the tree's walk, each with the cube of
    // its path: the first implicant that implies it is replaced by it, or
    // it is appended.
    const size_t width = support.width;
    cube_list found(width);
    std::vector<uint64_t> care(width, 0), value(width, 0);
    int64_t scanned = 0;
    // The first implicant that implies a cube is the first that holds each
    // of its literals: for each literal (2 * position + value), the set of
    // the implicants that hold it, as bits by place in `found`, so that a
    // leaf tests 64 implicants a word. The sets are given up for the scan
    // past kLargestLiteralSets words.
    constexpr size_t kLargestLiteralSets = size_t(1) << 22;
    const size_t support_size = support.index.size();
    std::vector<std::vector<uint64_t>> holding(2 * support_size);
    bool sets_kept = true;
    std::vector<size_t> literals;
    auto literals_of = [&](const uint64_t* c, const uint64_t* v, std::vector<size_t>& out) {
        out.clear();
        for (size_t w = 0; w < width; ++w)
            for (uint64_t bits = c[w]; bits; bits &= bits - 1) {
                const size_t p = w * 64 + size_t(__builtin_ctzll(bits));
                out.push_back(2 * p + ((v[w] >> (p % 64)) & 1));
            }
    };
    std::vector<size_t> dropped_literals;
    // the implicants in each set: the test of a word takes the literals
    // held by the fewest first, and most words end after one or two of them
    std::vector<uint32_t> held(2 * support_size, 0);
    auto fewest_held_first = [&](size_t a, size_t b) { return held[a] < held[b]; };
    auto leaf = [&]() {
        const size_t count = found.Size();
        size_t k = count;
        if (sets_kept) {
            literals_of(care.data(), value.data(), literals);
            const size_t words = (count + 63) / 64;
            if (words >= 8) std::sort(literals.begin(), literals.end(), fewest_held_first);
            for (size_t w = 0; w < words && k == count; ++w) {
                uint64_t in = w + 1 < words || count % 64 == 0 ? ~uint64_t(0)
                                                                : (uint64_t(1) << (count % 64)) - 1;
                for (size_t l = 0; l < literals.size() && in; ++l) {
                    const std::vector<uint64_t>& set = holding[literals[l]];
                    in &= w < set.size() ? set[w] : 0;
                }
                if (in) k = w * 64 + size_t(__builtin_ctzll(in));
            }
        } else {
            for (k = 0; k < count; ++k)
                if (cube_implies_cube(found.Care(k), found.Value(k), care.data(), value.data(),
                                      width))
                    break;
        }
        if (k < count) {
            scanned += int64_t(k) + 1;
            if (sets_kept) {
                // the implicant's literals that the cube lacks leave its sets
                literals_of(found.Care(k), found.Value(k), dropped_literals);
                for (const size_t l : dropped_literals) {
                    holding[l][k / 64] &= ~(uint64_t(1) << (k % 64));
                    --held[l];
                }
                for (const size_t l : literals) {
                    holding[l][k / 64] |= uint64_t(1) << (k % 64);
                    ++held[l];
                }
            }
            found.Set(k, care.data(), value.data());
            return;
        }
        scanned += int64_t(count);
        if (sets_kept && 2 * support_size * (count / 64 + 1) > kLargestLiteralSets) {
            sets_kept = false;
            holding.clear();
            holding.shrink_to_fit();
        }
        if (sets_kept)
            for (const size_t l : literals) {
                std::vector<uint64_t>& set = holding[l];
                if (set.size() <= count / 64) set.resize(count / 64 + 1, 0);
                set[count / 64] |= uint64_t(1) << (count % 64);
                ++held[l];
            }
        found.Add(care.data(), value.data());
    };
    struct walk_frame {
        int32_t node;
        int stage;
    };
    std::vector<walk_frame> walk;
    auto descend = [&](int32_t child) {
        if (child == kOneLeaf) leaf();
        else if (child >= 0) walk.push_back({child, 0});
    };
    descend(root);
    int64_t visits = 0;
    while (!walk.empty()) {
        walk_frame& frame = walk.back();
        const expansion_node& node = tree[size_t(frame.node)];
        const size_t w = size_t(node.position) / 64;
        const uint64_t bit = uint64_t(1) << (node.position % 64);
        const int stage = frame.stage++;
        if (stage == 0) {
            if ((++visits & 1023) == 0) {
                if (!bdd_cover_work::Charge(m, 1024 + scanned / 128)) return false;
                scanned = 0;
                if (bounded && tree_nodes - visits > bdd_cover_work::Units_left(m)) {
                    bdd_cover_work::Give_up(m);
                    return false;
                }
            }
            care[w] |= bit;
            value[w] |= bit;
            descend(node.child[0]);
        } else if (stage == 1) {
            value[w] &= ~bit;
            descend(node.child[1]);
        } else if (stage == 2) {
            care[w] &= ~bit;
            descend(node.child[2]);
        } else {
            walk.pop_back();
        }
    }
    if (!bdd_cover_work::Charge(m, int64_t(visits & 1023) + scanned / 128)) return false;

    // Every later implicant that implies an earlier one is dropped.
    const size_t count = found.Size();
    std::vector<char> dropped(count, 0);
    int64_t tests = 0;
    for (size_t i = 0; i < count; ++i) {
        if (dropped[i]) continue;
        tests += int64_t(count - i);
        if (tests > 4096) {
            if (!bdd_cover_work::Charge(m, tests / 128)) return false;
            tests = 0;
        }
        for (size_t j = i + 1; j < count; ++j)
            if (!dropped[j] &&
                cube_implies_cube(found.Care(j), found.Value(j), found.Care(i), found.Value(i),
                                  width))
                dropped[j] = 1;
    }
    primes.Clear();
    for (size_t k = 0; k < count; ++k)
        if (!dropped[k]) primes.Add(found.Care(k), found.Value(k));
    return true;
}

// The cube of a bit-set cube over f's support.
static bdd cube_of_bits(bddpp_manager& m, const support_positions& support,
                        const uint64_t* care, const uint64_t* value)
{
    std::vector<std::pair<int32_t, int>> literals;
    for (size_t p = 0; p < support.index.size(); ++p) {
        const uint64_t bit = uint64_t(1) << (p % 64);
        if (care[p / 64] & bit) literals.emplace_back(support.index[p], (value[p / 64] & bit) ? 1 : 0);
    }
    return cube_of_literals(m, literals);
}

// Whether prime k lies inside the OR of the other primes, which is when
// that OR equals f (every prime implies f, and the primes together are f):
// the cofactors of the primes that meet it by its literals cover every
// point. False with the cover given up.
static bool prime_covered_by_others(bddpp_manager& m, const cube_list& primes, size_t k,
                                    bool& covered)
{
    const size_t width = primes.Width();
    const uint64_t* kc = primes.Care(k);
    const uint64_t* kv = primes.Value(k);
    std::vector<uint64_t> cofactors;
    for (size_t j = 0; j < primes.Size(); ++j) {
        if (j == k) continue;
        const uint64_t* c = primes.Care(j);
        const uint64_t* v = primes.Value(j);
        if (cubes_disjoint(kc, kv, c, v, width)) continue;
        const size_t at = cofactors.size();
        cofactors.insert(cofactors.end(), c, c + width);
        cofactors.insert(cofactors.end(), v, v + width);
        for (size_t w = 0; w < width; ++w) {
            cofactors[at + w] &= ~kc[w];
            cofactors[at + width + w] &= ~kc[w];
        }
    }
    int64_t budget = bdd_cover_work::Units_left(m);
    const int64_t before = budget;
    covered = is_tautology(std::move(cofactors), width, budget);
    return bdd_cover_work::Charge(m, int64_t(primes.Size()) / 16 + (before - budget));
}

// Whether the mode-1 cover of f as written takes more than `share` steps
// whatever nodes it makes: with n disjoint cubes of L literals in all, it
// takes a step per disjoint cube, one per literal it tries to drop, and
// one per OR of the others for each cube, n + L + n (n - 1) in all. False
// for a constant f and when f's disjoint cover is too long to measure.
static bool expanded_steps_pass(bddpp_manager& m, const bdd& f, int64_t share)
{
    if (f.node() == m.constant_node) return false;
    Disjoint_cover_size size;
    if (!Measure_disjoint_cover(m, f, kDisjointCoverMeasureWork, size)) return false;
    const uint64_t limit = uint64_t(share);
    if (size.cubes > (uint64_t(1) << 31) || size.literals > limit) return size.cubes > 0;
    return size.literals + size.cubes * size.cubes > limit;
}

// The units that the widening of the disjoint cubes of the mode-1 cover
// below takes, a step a cube and a literal and its walks' charges, counted
// with no node made and no unit charged: counted up to the first past the
// units the cover had left, or all of them (`whole`).
struct expanded_units {
    int64_t units = 0;
    bool whole = false;
    bool by_size = false;  // the count is the disjoint cubes and literals alone
};

// The mode-1 cover worked out on cubes and walks (see bdd_cover_work): the
// mode-0 cubes, each widened by dropping its literals in
// ascending order index while it still implies f, then the cubes covered by
// the others dropped, earlier positions first. A constant gives itself.
// The mode-0 cubes are read from f's diagram as literals, not made; the
// implication tests walk f inside the cube; a cube is covered by the
// others when it lies inside the OR of the cubes kept before it and the OR
// of all those after it (the ORs of the suffixes made once, from the end).
static void fast_sop_1(bddpp_manager& m, const bdd& f, std::list<bdd>& cubes,
                       expanded_units* count = nullptr)
{
    cubes.clear();
    if (count) *count = expanded_units{};
    if (f.node() == m.constant_node) {
        cubes.push_back(f);
        return;
    }
    // The disjoint cubes are read from f's diagram, each a step as
    // Bdd_sop_0 takes it; a diagram too large to be read that way gives
    // them as Bdd_sop_0 makes them.
    Disjoint_cube_walk walk(m, f);
    const bool read = walk.Start(kDisjointCoverMeasureWork);
    std::list<bdd> disjoint;
    if (read && walk.Cubes() + walk.Literals() > uint64_t(bdd_cover_work::Units_left(m))) {
        if (count) *count = {int64_t(walk.Cubes() + walk.Literals()), false, true};
        else bdd_cover_work::Give_up(m);  // a step a cube and a literal passes the bound
        return;
    }
    if (count && !read) return;  // not counted: its cubes would be made
    if (!read) {
        m.Bdd_sop_0(f, disjoint);
        if (bdd_cover_work::Stopped(m)) return;
    }
    auto next_disjoint = disjoint.begin();
    std::vector<std::pair<int32_t, int>> literals, kept;
    // A count takes the steps and charges on itself, up to the units left.
    const int64_t units_left = count ? bdd_cover_work::Units_left(m) : 0;
    auto step = [&]() {
        if (!count) return bdd_cover_work::Step(m);
        return ++count->units <= units_left;
    };
    // The next disjoint cube's literals, and the cube itself when it was
    // made: false after the last one, or with the cover given up.
    auto next_cube = [&](const bdd*& made) {
        made = nullptr;
        if (read) return walk.Next(literals) && step();
        if (next_disjoint == disjoint.end()) return false;
        made = &*next_disjoint++;
        bdd_cube_literal_list(&m, made->link_type(), made->node(), literals);
        return true;
    };

    // every entry 2 (free) between uses
    bdd_work_context& work = m.Work_context();
    bdd_array_lease<int8_t> values_lease(work.cover_values, size_t(m.nb_vars), 2);
    std::vector<int8_t>& values = values_lease.Values();
    bdd_visited_lease seen_lease(work.visited, work.visited_lent);
    bdd_visited_set& seen = *seen_lease;
    const bdd zero = m.Bdd_zero();
    int64_t visits = 0;
    auto charge = [&]() {
        if (count) count->units += visits / 16;
        const bool ok = count ? count->units <= units_left : bdd_cover_work::Charge(m, visits / 16);
        visits %= 16;
        return ok;
    };

    // The cube without its literal on i implies f when the cube with that
    // literal turned over does (the cube itself implies f): a walk of f
    // inside a cube no wider than the cube, from the parts of f that the
    // literals above i, as decided, reach (each literal lowers them once,
    // so the cube's tests do not walk its dropped literals again and
    // again). Before the walk, the last few
    // widened cubes: a cube inside one of them implies f too. Consecutive
    // cubes of the disjoint cover often widen to the same cube.
    constexpr size_t recent_count = 16;
    // The cube under way and the recent widened cubes as bit sets over f's
    // support (care, then value).
    const support_positions support = positions_of(m, f);
    const size_t width = support.width;
    std::vector<uint64_t> care(width, 0), value(width, 0);
    std::vector<uint64_t> recent(recent_count * 2 * width, 0);
    size_t recent_size = 0, recent_next = 0;
    auto inside_recent = [&]() {
        for (size_t r = 0; r < recent_size; ++r) {
            const uint64_t* rc = &recent[r * 2 * width];
            if (cube_implies_cube(care.data(), value.data(), rc, rc + width, width)) return true;
        }
        return false;
    };
    auto same_as_recent = [&]() {
        for (size_t r = 0; r < recent_size; ++r) {
            const uint64_t* rc = &recent[r * 2 * width];
            if (std::equal(care.begin(), care.end(), rc) &&
                std::equal(value.begin(), value.end(), rc + width))
                return true;
        }
        return false;
    };
    struct literal_place {
        size_t word;
        uint64_t bit;
        size_t id;
    };
    std::vector<literal_place> bits;  // of the cube's literals
    // the values of the cube under way by variable id and by order index
    // (2 between uses), and the positions in f's support by order index
    bdd_array_lease<int8_t> by_id_lease(work.cover_values_by_id, m.var_nodes.size(), 2);
    std::vector<int8_t>& by_id = by_id_lease.Values();
    // The literal tests walk a copy of f's diagram when it is no larger
    // than the nodes the cover may keep, else the manager's nodes.
    manager_diagram nodes_of_f(m, by_id);
    cube_frontier<manager_diagram::item> frontier;
    dense_diagram copy_of_f;
    cube_frontier<dense_diagram::item> copy_frontier;
    const bool copied = copy_of_f.Copy(m, f, kLargestDiagramCopy);
    copy_of_f.Use_values(values);
    auto start_frontier = [&] {
        if (copied) copy_frontier.Start(copy_of_f.Root(f));
        else frontier.Start(manager_diagram::Root(f));
    };
    auto lower_to = [&](int32_t level) {
        if (copied) lower_frontier(copy_of_f, copy_frontier, level, visits);
        else lower_frontier(nodes_of_f, frontier, level, visits);
    };
    auto inside_f = [&] {
        return copied ? cube_inside_frontier(copy_of_f, copy_frontier, visits)
                      : cube_inside_frontier(nodes_of_f, frontier, visits);
    };
    std::vector<int32_t> position(size_t(m.nb_vars), -1);
    for (size_t p = 0; p < support.index.size(); ++p) position[size_t(support.index[p])] = int32_t(p);
    // The widened cubes as nodes, and as bit sets, each with the disjoint
    // cube it is when that was made and is not widened.
    std::vector<bdd> widened_nodes;
    widened_nodes.reserve(read ? size_t(std::min<uint64_t>(walk.Cubes(), uint64_t(1) << 20))
                               : disjoint.size());
    cube_list widened(width);
    std::vector<const bdd*> widened_original;
    const bdd* original = nullptr;
    bool any_wider = false;
    while (next_cube(original)) {
        bits.clear();
        for (const auto& [i, v] : literals) {
            const size_t id = size_t(m.index_to_id[i]);
            by_id[id] = int8_t(v);
            values[size_t(i)] = int8_t(v);
            const int32_t p = position[size_t(i)];
            const size_t w = size_t(p) / 64;
            const uint64_t bit = uint64_t(1) << (p % 64);
            bits.push_back({w, bit, id});
            care[w] |= bit;
            if (v == 1) value[w] |= bit;
        }
        kept.clear();
        start_frontier();
        bool ok = true;
        for (size_t l = 0; l < literals.size(); ++l) {
            const auto [i, v] = literals[l];
            const auto [w, bit, id] = bits[l];
            if (!step()) {
                ok = false;
                break;
            }
            care[w] &= ~bit;
            bool wider = inside_recent();
            visits += int64_t(recent_size);
            if (!wider) {
                lower_to(i);
                by_id[id] = values[size_t(i)] = int8_t(1 - v);
                wider = inside_f();
            }
            by_id[id] = values[size_t(i)] = wider ? 2 : int8_t(v);
            if (!wider) {
                kept.emplace_back(i, v);
                care[w] |= bit;
            } else {
                value[w] &= ~bit;
            }
            if (!charge()) {
                ok = false;
                break;
            }
        }
        for (const auto& [i, v] : literals) values[size_t(i)] = 2;
        for (const literal_place& place : bits) by_id[place.id] = 2;
        if (ok && !same_as_recent()) {
            std::copy(care.begin(), care.end(), &recent[recent_next * 2 * width]);
            std::copy(value.begin(), value.end(), &recent[recent_next * 2 * width + width]);
            recent_next = (recent_next + 1) % recent_count;
            recent_size = std::min(recent_size + 1, recent_count);
        }
        if (ok && !count) widened.Add(care.data(), value.data());
        for (const literal_place& place : bits) {
            care[place.word] &= ~place.bit;
            value[place.word] &= ~place.bit;
        }
        if (!ok) return;
        if (count) continue;
        if (kept.size() < literals.size()) any_wider = true;
        if (original && kept.size() == literals.size()) {
            widened_nodes.push_back(*original);
            widened_original.push_back(original);
        } else {
            widened_nodes.push_back(cube_of_literals(m, kept));
            widened_original.push_back(nullptr);
        }
    }
    if (count) {
        count->whole = count->units <= units_left;
        return;
    }
    // The widened cube at k as nodes: the disjoint cube, or made again.
    auto widened_cube = [&](size_t k) {
        if (widened_original[k]) return *widened_original[k];
        return cube_of_bits(m, support, widened.Care(k), widened.Value(k));
    };

    if (bdd_cover_work::Stopped(m)) return;
    const size_t n = widened.Size();
    if (!any_wider) {
        // the disjoint cubes themselves: none lies inside the others
        append_non_zero(m, widened_nodes, cubes);
        return;
    }
    // The pass below keeps ORs of many cubes alive: the widened cubes are
    // let go, and made again as the ORs and the cover need them (the same
    // nodes while no collection has freed them).
    std::vector<bdd>().swap(widened_nodes);
    // A cube that appears again later is covered by that later one, and
    // adds nothing to an OR that holds the later one.
    std::vector<char> last(n, 0);
    {
        std::unordered_map<std::string, size_t> last_place;
        const size_t bytes = 2 * width * sizeof(uint64_t);
        for (size_t k = 0; k < n; ++k)
            last_place[std::string(reinterpret_cast<const char*>(widened.Care(k)), bytes)] = k;
        for (const auto& place : last_place) last[place.second] = 1;
    }
    // The ORs of the suffixes are kept at every `block`-th position, and
    // those of one block made again from the one after it as the pass
    // reaches it: few of them alive at once.
    constexpr size_t block = 256;
    std::vector<bdd> checkpoint(n / block + 2);
    {
        bdd sum = zero;
        checkpoint[(n + block - 1) / block] = zero;
        for (size_t k = n; k-- > 0;) {
            if (!bdd_cover_work::Step(m)) return;
            if (last[k]) sum = m.Bdd_or(sum, widened_cube(k));
            if (k % block == 0) checkpoint[k / block] = sum;
        }
    }
    std::vector<bdd> after(block + 1);  // after[j]: the OR from the block's start + j on
    auto make_block = [&](size_t start) {
        const size_t end = std::min(n, start + block);
        after[end - start] = end == n ? zero : checkpoint[end / block];
        for (size_t k = end; k-- > start + 1;)
            after[k - start] = last[k] ? m.Bdd_or(after[k - start + 1], widened_cube(k))
                                       : after[k - start + 1];
        return bdd_cover_work::Step(m);
    };
    bdd before = zero;
    for (size_t k = 0; k < n; ++k) {
        if (k % block == 0 && !make_block(k)) return;
        if (!bdd_cover_work::Step(m)) return;
        bool covered = !last[k];
        if (!covered) {
            const uint64_t* care_k = widened.Care(k);
            const uint64_t* value_k = widened.Value(k);
            for (size_t p = 0; p < support.index.size(); ++p)
                if (care_k[p / 64] >> (p % 64) & 1)
                    values[size_t(support.index[p])] = int8_t(value_k[p / 64] >> (p % 64) & 1);
            covered = cube_inside(m, before, after[k % block + 1], values, seen, visits);
            for (size_t p = 0; p < support.index.size(); ++p)
                if (care_k[p / 64] >> (p % 64) & 1) values[size_t(support.index[p])] = 2;
        }
        after[k % block + 1] = bdd();
        if (!charge()) return;
        if (!covered) {
            bdd cube = widened_cube(k);
            before = m.Bdd_or(before, cube);
            cubes.push_back(cube);
        }
    }
}


// The mode-2 cover worked out on cubes and walks: the essential primes, then other primes disjoint from the running
// cover, then other primes that still add something; the mode-1 cover
// instead when it has strictly fewer cubes. The primes, the essential test
// and the disjointness tests work on cubes; a prime is made as a cube when
// it joins the cover.
static void fast_sop_2(bddpp_manager& m, const bdd& f, std::list<bdd>& cubes)
{
    cubes.clear();
    if (f.node() == m.constant_node) {
        if (m.Bdd_is_one_tautologic(f)) cubes.push_back(f);
        return;
    }
    // The cover ends with the expanded cover, a step a disjoint cube and a
    // literal: when those alone pass the units left, it is given up before
    // any work.
    if (bdd_cover_work::Bounded(m)) {
        Disjoint_cube_walk walk(m, f);
        if (walk.Start(kDisjointCoverMeasureWork) &&
            walk.Cubes() + walk.Literals() > uint64_t(bdd_cover_work::Units_left(m))) {
            bdd_cover_work::Give_up(m);
            return;
        }
    }
    const support_positions support = positions_of(m, f);
    const size_t width = support.width;
    cube_list primes(width);
    if (!cover_primes(m, f, support, primes)) return;

    std::vector<size_t> essential, other;
    for (size_t k = 0; k < primes.Size(); ++k) {
        bool covered = false;
        if (!prime_covered_by_others(m, primes, k, covered)) return;
        (covered ? other : essential).push_back(k);
    }
    std::vector<size_t> chosen;
    auto prime_cube = [&](size_t k) {
        return cube_of_bits(m, support, primes.Care(k), primes.Value(k));
    };
    bdd covered = m.Bdd_zero();
    for (size_t k : essential) {
        bdd prime = prime_cube(k);
        cubes.push_back(prime);
        covered = m.Bdd_or(covered, prime);
        chosen.push_back(k);
    }

    // A pass takes the first other prime disjoint from the cover: the primes
    // before the one the last pass took meet the cover, which only grows,
    // so each pass starts after it.
    bool stalled = false;
    size_t from = 0;
    while (covered != f) {
        bool added = false;
        for (size_t o = from; o < other.size() && !added; ++o) {
            if (!bdd_cover_work::Step(m)) return;
            const size_t k = other[o];
            bool disjoint = true;
            for (size_t c : chosen)
                if (!cubes_disjoint(primes.Care(k), primes.Value(k), primes.Care(c),
                                    primes.Value(c), width)) {
                    disjoint = false;
                    break;
                }
            if (!bdd_cover_work::Charge(m, int64_t(chosen.size()) / 32)) return;
            if (!disjoint) continue;
            bdd prime = prime_cube(k);
            cubes.push_back(prime);
            covered = m.Bdd_or(covered, prime);
            chosen.push_back(k);
            from = o + 1;
            added = true;
        }
        if (!added) {
            stalled = true;
            break;
        }
    }
    if (stalled) {
        bdd_work_context& work = m.Work_context();
        bdd_array_lease<int8_t> values_lease(work.cover_values, size_t(m.nb_vars), 2);
        std::vector<int8_t>& values = values_lease.Values();
        bdd_visited_lease seen_lease(work.visited, work.visited_lent);
        bdd_visited_set& seen = *seen_lease;
        const bdd zero = m.Bdd_zero();
        for (size_t k : other) {
            if (covered == f) break;
            if (!bdd_cover_work::Step(m)) return;
            // the prime changes the cover unless it lies inside it
            for (size_t p = 0; p < support.index.size(); ++p)
                if (primes.Care(k)[p / 64] >> (p % 64) & 1)
                    values[size_t(support.index[p])] = int8_t(primes.Value(k)[p / 64] >> (p % 64) & 1);
            int64_t visits = 0;
            const bool inside = cube_inside(m, covered, zero, values, seen, visits);
            for (int32_t i : support.index) values[size_t(i)] = 2;
            if (!bdd_cover_work::Charge(m, visits / 16)) return;
            if (inside) continue;
            bdd prime = prime_cube(k);
            cubes.push_back(prime);
            covered = m.Bdd_or(covered, prime);
        }
    }

    std::list<bdd> expanded;
    fast_sop_1(m, f, expanded);
    if (bdd_cover_work::Stopped(m)) return;
    if (expanded.size() < cubes.size()) cubes.swap(expanded);
}


void bdd_cover_work::Sop(bddpp_manager& m, const bdd& f, std::list<bdd>& cubes, int mode,
                         bool own)
{
    bdd_cover_state* c = m.cover_under_way;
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
    if (mode == 2) fast_sop_2(m, f, cubes);
    else fast_sop_1(m, f, cubes);
}

bool bdd_cover_work::Expanded_units_pass(bddpp_manager& m, const bdd& f, int mode)
{
    if (!m.cover_expanded_noting || !Bounded(m)) return false;
    bddpp_manager::expanded_units_note& note = m.cover_expanded_note;
    const int64_t left = Units_left(m);
    const bool noted = note.node == f.node() && note.link == f.link_type();
    if (mode == 2 && (!noted || (!note.whole && note.units <= left))) {
        expanded_units count;
        std::list<bdd> none;
        fast_sop_1(m, f, none, &count);
        note = {f.node(), f.link_type(), count.units, count.whole, count.by_size};
    } else if (!noted) {
        return false;
    }
    if (note.units <= left) return false;
    // The work counted is what the cover would count on its way to giving
    // up: nothing when its first check of the disjoint cover's size gives
    // it up, else the units it has left.
    if (note.by_size) Give_up(m);
    else Charge(m, left + 1);
    return true;
}

// Returns the OR of every element of `v` but the one at position `skip`,
// taken in order from the constant zero; each OR is a step of the cover
// (the sum is left where it is once the cover is given up).
bdd bddpp_manager::Or_of_others(const std::vector<bdd>& v, size_t skip)
{
    bdd sum = Bdd_zero();
    for (size_t j = 0; j < v.size(); ++j) {
        if (j == skip) continue;
        if (!Cover_step()) break;
        sum = Bdd_or(sum, v[j]);
    }
    return sum;
}

void bddpp_manager::Check_cover_handle(const bdd& f)
{
    if (f.manager_ref() != this || f.node() == nullptr) {
        std::cerr << "ERROR in bddpp_manager::Bdd_sop():" << std::endl
                  << "   bdd : " << f
                  << ", is not allocated or associated with a bad BDD manager..." << std::endl;
        std::exit(1);
    }
}

bdd_cover_scope::bdd_cover_scope(bddpp_manager& m, int64_t bound)
    : m(m), began(m.cover_under_way == nullptr), exceptions_at_start(std::uncaught_exceptions()),
      given_up_before(m.cover_given_up), mode_written_before(m.cover_mode_written),
      stepped_down_before(m.cover_stepped_down)
{
    if (!began) return;
    state.bound = bound;
    state.steps_left = bound;
    state.counted_steps = bound;
    state.nodes_at_start = m.cover_nodes_base >= 0 ? m.cover_nodes_base
                                                   : static_cast<int64_t>(m.unique_table->Size());
    state.ids_at_start = m.next_global_id;
    state.counted_ids = m.next_global_id;
    state.collections_at_start = m.gc_count;
    m.cover_under_way = &state;
    m.cover_given_up = false;
}

bdd_cover_scope::~bdd_cover_scope()
{
    if (!began) return;
    m.cover_under_way = nullptr;
    if (state.bound > 0) {
        state.Count_work(m.next_global_id, state.steps_left);
        m.cover_work_done += state.work_done;
    }
    if (std::uncaught_exceptions() > exceptions_at_start) {
        m.cover_given_up = given_up_before;
        m.cover_mode_written = mode_written_before;
        m.cover_stepped_down = stepped_down_before;
    } else {
        m.cover_given_up = state.given_up;
    }
}

bool bddpp_manager::Cover_given_up() const
{
    return cover_under_way ? cover_under_way->given_up : cover_given_up;
}

bool bddpp_manager::Cover_stopped() const
{
    return cover_under_way && cover_under_way->given_up;
}

bool bddpp_manager::Cover_step()
{
    if (!Cover_room()) return false;
    bdd_cover_state* c = cover_under_way;
    if (!c || c->bound <= 0) return true;
    // a step, and the nodes made since the cover began
    --c->steps_left;
    if (c->steps_left < int64_t(next_global_id) - c->ids_at_start) c->given_up = true;
    return !c->given_up;
}

bool bddpp_manager::Cover_room()
{
    Collect_if_grown();
    bdd_cover_state* c = cover_under_way;
    if (!c) return true;
    if (Cover_keeps_too_many(*c)) c->given_up = true;
    return !c->given_up;
}

// Whether the last collection, made while the cover was under way, kept
// more nodes than the cover may keep alive: the count of a collection made
// before it began says nothing of its nodes.
bool bddpp_manager::Cover_keeps_too_many(const bdd_cover_state& c) const
{
    return cover_node_bound > 0 && collection_threshold > 0 && gc_count != c.collections_at_start &&
           kept_at_collection - c.nodes_at_start > cover_node_bound;
}

// Fills `cubes` (cleared first) with the cover of f in the given mode: 1, 2
// and 3 select those covers, any other value the disjoint cover. A handle of
// another manager, or without node, ends the program.
void bddpp_manager::Bdd_sop(const bdd& f, std::list<bdd>& cubes, int mode)
{
    Sop_under(f, cubes, mode, cover_bound);
}

void bddpp_manager::Sop_under(const bdd& f, std::list<bdd>& cubes, int mode, int64_t bound)
{
    Check_cover_handle(f);
    bdd_cover_scope cover(*this, bound);
    switch (mode) {
    case 1:
    case 2: bdd_cover_work::Sop(*this, f, cubes, mode, cover.Began()); break;
    case 3: Bdd_sop_2plus(f, cubes); break;
    default:
        // a cover sure to pass its bound is given up before its first cube
        // a cover sure to pass its bound is given up before its first cube,
        // but a cube is its own cover (taken as a path, it would be
        // conjoined literal by literal: n(n+1)/2 nodes for n literals)
        if (wide_cube(*this, f, cover_under_way->bound > 0 ? cover_under_way->steps_left : 0))
            cubes.push_back(f);
        else if (Disjoint_cover_past(*this, f,
                                     cover_under_way->bound > 0 ? cover_under_way->steps_left : 0))
            cover_under_way->given_up = true;
        else
            Bdd_sop_0(f, cubes);
        break;
    }
    if (cover_under_way->given_up) cubes.clear();
}

// Mode 0: disjoint cubes, each the first satisfying path of what remains of
// f, which is then removed from it. One gives [one], zero the empty list.
void bddpp_manager::Bdd_sop_0(const bdd& f, std::list<bdd>& cubes)
{
    cubes.clear();
    bdd rest = f;
    while (!Bdd_is_zero_tautologic(rest) && Cover_step()) {
        bdd path = Bdd_satisfy(rest);
        bdd outside = Bdd_not(path);
        rest = Bdd_and(rest, outside);
        cubes.push_back(path);
    }
}

// Mode 1: the mode-0 cubes, each widened by dropping its literals in
// ascending order index while it still implies f, then the cubes covered by
// the others dropped, earlier positions first. A constant gives itself.
void bddpp_manager::Bdd_sop_1(const bdd& f, std::list<bdd>& cubes)
{
    cubes.clear();
    if (f.node() == constant_node) {
        cubes.push_back(f);
        return;
    }
    std::list<bdd> disjoint;
    Bdd_sop_0(f, disjoint);

    std::vector<bdd> widened;
    widened.reserve(disjoint.size());
    for (const bdd& original : disjoint) {
        bdd cube = original;
        // The cube's own variables, ascending: no walk over every variable.
        for (int32_t i : set_of_index_depend_on(cube)) {
            if (!Cover_step()) return;
            bdd variable = Bdd_var_by_index(i);
            bdd wider = Bdd_exist(cube, variable);
            bdd restricted = Bdd_reduce(f, wider);
            if (Bdd_is_one_tautologic(restricted)) cube = wider;
        }
        widened.push_back(cube);
    }

    for (size_t k = 0; k < widened.size(); ++k) {
        bdd others = Or_of_others(widened, k);
        if (Cover_stopped()) return;
        if (Bdd_equiv(others, f)) widened[k] = Bdd_zero();
    }
    append_non_zero(*this, widened, cubes);
}

// Fills `primes` (cleared first) with the prime implicants of f, in the order
// the expansion tree finds them; a constant gives itself.
void bddpp_manager::Bdd_prime_implicants(const bdd& f, std::list<bdd>& primes)
{
    primes.clear();
    if (f.node() == constant_node) {
        primes.push_back(f);
        return;
    }
    // the subtrees met again are counted at once under a bound (the table
    // of built subtrees is dropped however the build ends)
    struct repeats_scope {
        bdd_cover_state* cover;
        repeats_scope(bdd_cover_state* cover, int32_t collections) : cover(cover)
        {
            if (!cover) return;
            cover->tdd_nodes_built = 0;
            cover->repeats = std::make_unique<tdd_repeats>(collections);
        }
        ~repeats_scope()
        {
            if (cover) cover->repeats.reset();
        }
    } repeats(bdd_cover_work::Bounded(*this) ? cover_under_way : nullptr, gc_count);
    Tdd tree(this, f);
    if (Cover_stopped()) return;
    if (repeats.cover) fill_tdd_copies(this, *repeats.cover->repeats);
    tree.Bdd_prime_implicants(primes);
}

// Splits the prime implicants of f, in prime order, into the essential ones
// (not covered by the OR of all the others) and the others.
void bddpp_manager::Bdd_essential_implicants(const bdd& f, std::list<bdd>& essentials,
                                             std::list<bdd>& others)
{
    essentials.clear();
    others.clear();
    std::list<bdd> prime_list;
    Bdd_prime_implicants(f, prime_list);
    std::vector<bdd> primes(prime_list.begin(), prime_list.end());
    for (size_t k = 0; k < primes.size(); ++k) {
        bdd rest = Or_of_others(primes, k);
        if (Cover_stopped()) return;
        (rest == f ? others : essentials).push_back(primes[k]);
    }
}

// Mode 2: the essential primes, then other primes disjoint from the running
// cover, then other primes that still add something; the mode-1 cover
// instead when it has strictly fewer cubes.
void bddpp_manager::Bdd_sop_2(const bdd& f, std::list<bdd>& cubes)
{
    cubes.clear();
    if (f.node() == constant_node) {
        if (Bdd_is_one_tautologic(f)) cubes.push_back(f);
        return;
    }
    std::list<bdd> others;
    Bdd_essential_implicants(f, cubes, others);
    if (Cover_stopped()) return;
    bdd covered = Bdd_zero();
    for (const bdd& prime : cubes) covered = Bdd_or(covered, prime);

    bool stalled = false;
    while (covered != f) {
        bdd before = covered;
        for (const bdd& prime : others) {
            if (!Cover_step()) return;
            bdd common = Bdd_and(covered, prime);
            if (Bdd_is_zero_tautologic(common)) {
                cubes.push_back(prime);
                covered = Bdd_or(covered, prime);
                break;
            }
        }
        if (covered == before) {
            stalled = true;
            break;
        }
    }
    if (stalled) {
        for (const bdd& prime : others) {
            if (covered == f) break;
            if (!Cover_step()) return;
            bdd more = Bdd_or(covered, prime);
            if (more != covered) {
                cubes.push_back(prime);
                covered = more;
            }
        }
    }

    std::list<bdd> expanded;
    Bdd_sop_1(f, expanded);
    if (Cover_stopped()) return;
    if (expanded.size() < cubes.size()) cubes.swap(expanded);
}

namespace {

// The fixed covers of mode 3, over the variables at order indexes 0 to 3
// (a, b, c, d); "!" marks a negative literal.
const char* const fixed_covers[] = {
    "!b c + !b d + a c + !a d + b !c !d",
    "a !b !c + !c d + a b c + !a c !d + !b d",
    "b c + a !b !d + !c d + !a c",
    "c d + b !c !d + a !b + !a c + !a d",
    "!a c + !a d + !b c + b d + a !c !d",
    "!a b !c + a !b !d + !a !b c + b d + !c d + a b c",
    "a !b !d + a b d + !a b !c + !a !b d + a c + c !d",
    "b !d + !b c + a !c d + !a b",
    "!b c + a c + a !b !d + !a b !d + b !c d",
    "a c + !b c + !a b !c + a !d + !b d",
    "b c + !a b + !a c + a !b !d + !b !c d",
    "!a d + b !d + a c + a !b",
    "a b + a !c + c !d + !a !b d",
    "c d + !a b !d + !a !b d + a !b !d + a b !c",
    "!b c + !b d + !a b !c + c d + a !d",
    "!c d + !b c + a c + a !b + !a b !d",
    "b + a !d + !c d + !a c",
    "!a !b c + b !d + a d + !c d + a !c",
    "!a !b c + b !d + b !c + a !c !d + a c d",
    "a !b + !b d + c !d + b !c",
    "!a d + b !c !d + a !b + a c",
    "!c d + !a !b c + b !c + b d + a !d",
    "!a b + !b !c d + !b c !d + a !c !d + b c d",
    "!a d + !c d + !a b + b c + a !b !d",
    "!a b + a !c !d + a c d + !a !c d + !b c !d",
    "a !c + b !c + !a !b c + a d + b !d",
    "a b d + a !b !d + !a b !d + !a !b c + !c d",
    "b !d + !a c + a !b !c + !a d",
    "!a b !d + a b d + !a !b d + b c + a !b !c + c !d",
    "b d + !a b !c + a !b !d + !a !b c + !c d",
    "a b d + a !b !d + !a !b d + !a c !d + a !c + b !c",
    "a !c d + b !c + a c !d + !a !b c + b d",
    "!a d + c !d + a !c + a b",
    "!a !b d + !a b !d + b !c + a c d + a !b !d",
};

}  // namespace

// Mode 3: when f is one of 34 fixed functions of the variables at order
// indexes 0 to 3, that function's fixed cover; otherwise the mode-2 cover.
// A manager of fewer than four variables holds none of those functions: f
// gets its mode-2 cover.
void bddpp_manager::Bdd_sop_2plus(const bdd& f, std::list<bdd>& cubes)
{
    cubes.clear();
    if (nb_vars < 4) {
        Bdd_sop_2(f, cubes);
        return;
    }
    bdd positive[4], negative[4];
    for (int32_t i = 0; i < 4; ++i) positive[i] = Bdd_var_by_index(i);
    for (int32_t i = 0; i < 4; ++i) negative[i] = Bdd_not(positive[i]);

    std::vector<std::vector<bdd>> covers;
    std::vector<bdd> functions;
    for (const char* text : fixed_covers) {
        std::vector<bdd> cover;
        bdd cube, sum;
        bool in_cube = false, negated = false;
        for (const char* p = text;; ++p) {
            if (*p == '!') {
                negated = true;
            } else if (*p >= 'a' && *p <= 'd') {
                const bdd& literal = (negated ? negative : positive)[*p - 'a'];
                cube = in_cube ? Bdd_and(cube, literal) : literal;
                in_cube = true;
                negated = false;
            } else if (*p == '+' || *p == '\0') {
                sum = cover.empty() ? cube : Bdd_or(sum, cube);
                cover.push_back(cube);
                in_cube = false;
                if (*p == '\0') break;
            }
        }
        covers.push_back(cover);
        functions.push_back(sum);
    }

    for (size_t row = 0; row < functions.size(); ++row) {
        if (Bdd_equiv(f, functions[row])) {
            cubes.assign(covers[row].begin(), covers[row].end());
            return;
        }
    }
    Bdd_sop_2(f, cubes);
}

// Returns the OR, in prime order, of the prime implicants of f, each widened
// by dropping its variables (ascending id) while it stays disjoint from g.
// A constant f gives itself.
bdd bddpp_manager::Bdd_simplify3(const bdd& f, const bdd& g)
{
    if (f.node() == constant_node) return f;
    std::list<bdd> primes;
    Bdd_prime_implicants(f, primes);
    bdd result = Bdd_zero();
    for (const bdd& prime : primes) {
        bdd r = prime;
        for (int32_t id : set_of_id_depend_on(prime)) {
            bdd variable = Bdd_var_by_id(id);
            bdd wider = Bdd_exist(r, variable);
            if (Bdds_excl(wider, g)) r = wider;
        }
        result = Bdd_or(result, r);
    }
    return result;
}

namespace {

// Frees a tree without recursion, so that freeing asks for no stack
// however deep the tree (a destructor, and the unwinding of a failed
// cover, must not fail): the tree is turned one rotation at a time so that
// its root has no then subtree, then the root goes and its one subtree
// left takes its place.
void free_tree(Tdd* r)
{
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
static Tdd* Subtree(bddpp_manager* m, const bdd& f)
{
    if (Stack_short()) return Continue_deeper([&] { return new Tdd(m, f); });
    return new Tdd(m, f);
}

// Builds the whole expansion tree of f: a leaf for a constant, otherwise a
// node on f's top variable with the trees of the then cofactor, the else
// cofactor and their conjunction (the consensus), built in that order.
Tdd::Tdd(bddpp_manager* m, bdd f)
    : manager(m), then_tree(nullptr), else_tree(nullptr), consensus_tree(nullptr)
{
    if (m == nullptr) {
        std::cerr << "in Tdd::Tdd() : error: bdd manager not yet created !" << std::endl;
        return;
    }
    if (f.node() == nullptr || f.node() == m->constant_node) {
        node_function = f;
        return;
    }
    bdd_cover_state* cover = bdd_cover_work::Bounded(*m) ? m->cover_under_way : nullptr;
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
    void* Take()
    {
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
    void Give_back(void* p)
    {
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

void* Tdd::operator new(size_t size)
{
    if (size != sizeof(Tdd)) return ::operator new(size);
    return Thread_object<tdd_storage>().Take();
}

void Tdd::operator delete(void* p, size_t size) noexcept
{
    if (!p) return;
    if (size != sizeof(Tdd)) ::operator delete(p);
    else Thread_object<tdd_storage>().Give_back(p);
}


// Destroys the three subtrees.
Tdd::~Tdd()
{
    free_tree(then_tree);
    free_tree(else_tree);
    free_tree(consensus_tree);
}

// Collects the implicants found below this node, each the conjunction of c
// with the literals of its path: at a one leaf, c replaces the first element
// of `implicants` that implies it, or is appended when none does.
void Tdd::Bdd_implicants_loc(const bdd& c, std::list<bdd>& implicants)
{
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
void Tdd::Bdd_prime_implicants(std::list<bdd>& primes)
{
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
void Tdd::Print_bdd_structure(std::ostream& out)
{
    Print_bdd_structure_loc(out, 0);
}

// Writes the tree below this node: a leaf as its constant's name, a node as
// "if x", "else if !x" and "dont care x" lines over its three subtrees,
// indented by two more spaces at each level. Every line end flushes.
void Tdd::Print_bdd_structure_loc(std::ostream& out, int indent)
{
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
