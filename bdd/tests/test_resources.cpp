// What the package asks of the process: memory in proportion to the
// diagrams, managers of separate threads that share nothing, requests for
// memory that fail, and the address space it reserves.

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bdd_testing.h"
#include "bddpp_internal.h"
#include "bddpp_tables.h"
#include "bddpp_testing.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;  // the sanitizers reserve terabytes of address space
#else
constexpr bool kSanitized = false;
#endif

// Runs work on a thread with a stack of 512 MB, so that a walk as deep as
// the diagram fits whatever the walk does with the stack.
void On_large_stack(const std::function<void()>& work) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, size_t(512) << 20);
  pthread_t thread;
  auto run = [](void* w) -> void* {
    (*static_cast<const std::function<void()>*>(w))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

// f's value under an assignment of the first order indexes (bit k for the
// variable at index k).
int Value(const bddpp_manager& m, const bdd& f, uint32_t assignment) {
  return bdd_testing::Value(m, f.link, f.top_node, assignment);
}

// ---------------------------------------------------------------------------
// Dependence in proportional memory

// The product of the variables, the first one on top.
bdd Cube(bddpp_manager& m, const std::vector<bdd>& v, size_t count) {
  bdd cube = m.Bdd_one();
  for (size_t i = count; i-- > 0;) cube = m.Bdd_and(v[i], cube);
  return cube;
}

// Quantifying the last variable of a cube of 20,000 variables keeps no
// support on the nodes below (it used to keep n (n + 1) / 2 ids, 800 MB).
TEST(Dependence, LongCubeQuantifiedInProportionalMemory) {
  On_large_stack([] {
    const size_t n = 20000;
    bddpp_manager m;
    std::vector<bdd> v;
    for (size_t i = 0; i < n; ++i) v.push_back(m.New_var_last("x" + std::to_string(i)));
    bdd cube = Cube(m, v, n);
    const size_t held = bdd_support_table::Shared().Ids_held();
    EXPECT_EQ(m.Bdd_depends_on(cube, v[n - 1]), 1);
    EXPECT_EQ(m.Bdd_depends_on(cube, m.Bdd_not(v[0])), 1);
    bdd exist = m.Bdd_exist(cube, v[n - 1]);
    bdd forall = m.Bdd_forall(cube, v[n - 1]);
    bdd shorter = m.Bdd_exist(exist, m.Bdd_not(v[n - 2]));
    EXPECT_LE(bdd_support_table::Shared().Ids_held(), held + 4 * n);
    EXPECT_EQ(exist, Cube(m, v, n - 1));
    EXPECT_EQ(shorter, Cube(m, v, n - 2));
    EXPECT_TRUE(m.Bdd_is_zero_tautologic(forall));
    EXPECT_EQ(m.Bdd_depends_on(exist, v[n - 1]), 0);
  });
}

// Dependence read from the diagram agrees with the truth table, whether
// the supports of the nodes are known or not, for every variable (those
// above the function's top, below its last variable, and between).
TEST(Dependence, AgreesWithTheTruthTable) {
  const int vars = 8;
  bddpp_manager m;
  std::vector<bdd> x;
  for (int i = 0; i < vars; ++i) x.push_back(m.New_var_last("v" + std::to_string(i)));
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    // a random function over a random subset of the variables
    bdd f = random() % 2 ? m.Bdd_one() : m.Bdd_zero();
    for (int k = 0; k < 5; ++k) {
      bdd cube = m.Bdd_one();
      for (int i = 0; i < vars; ++i)
        if (random() % 3 == 0) cube = m.Bdd_and(cube, random() % 2 ? x[i] : m.Bdd_not(x[i]));
      f = random() % 2 ? m.Bdd_or(f, cube) : m.Bdd_xor(f, cube);
    }
    for (bool known : {false, true}) {
      if (known && f.top_node != m.constant_node) f.top_node->support().size();
      for (int i = 0; i < vars; ++i) {
        bool depends = false;
        for (uint32_t a = 0; a < (1u << vars) && !depends; ++a)
          depends = Value(m, f, a) != Value(m, f, a ^ (1u << i));
        EXPECT_EQ(m.Bdd_depends_on(f, x[i]), depends ? 1 : 0)
            << "round " << round << ", variable " << i << (known ? ", supports known" : "");
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Managers of separate threads

// A sequence of random steps on a manager of its own, from a seed: every
// result's (link, global id, size) and the supports read go to the trace.
std::vector<int64_t> Random_work(uint32_t seed) {
  std::vector<int64_t> trace;
  bddpp_manager m;
  const int vars = 14;
  std::vector<bdd> x, held;
  for (int i = 0; i < vars; ++i) x.push_back(m.New_var_last("v" + std::to_string(i)));
  held = x;
  std::mt19937 random(seed);
  auto pick = [&] { return held[random() % held.size()]; };
  for (int step = 0; step < 500; ++step) {
    bdd f = pick(), g = pick(), r;
    const bdd& v = x[random() % vars];
    switch (random() % 10) {
      case 0: r = m.Bdd_and(f, g); break;
      case 1: r = m.Bdd_or(f, m.Bdd_not(g)); break;
      case 2: r = m.Bdd_xor(f, g); break;
      case 3: r = m.Bdd_ite(f, g, pick()); break;
      case 4: r = m.Bdd_exist(f, v); break;
      case 5: r = m.Bdd_forall(f, m.Bdd_not(v)); break;
      case 6: r = m.Bdd_compose(f, v, g); break;
      case 7: {
        std::vector<int32_t> ids;
        m.Support_ids(f, ids);
        trace.insert(trace.end(), ids.begin(), ids.end());
        trace.push_back(f.top_node == m.constant_node ? 0 : int64_t(f.top_node->support().size()));
        r = m.Bdd_simplify(f, g);
        break;
      }
      case 8: {
        int error = 0;
        r = m.Parse_expression("v1 and not ( v2 xor v" + std::to_string(random() % vars) + " )", &error);
        trace.push_back(error);
        break;
      }
      default: {
        bdd_node loose;  // a node of no manager, whose side fields the process keeps
        loose.set_mark(step);
        trace.push_back(loose.mark());
        r = m.Bdd_and(f, m.Bdd_var_by_index(int32_t(random() % vars)));
      }
    }
    trace.push_back(r.link);
    trace.push_back(r.top_node->global_id);
    trace.push_back(m.Bdd_size(r));
    if (held.size() < 40)
      held.push_back(r);
    else
      held[random() % held.size()] = r;
    if (step % 100 == 99) m.Bdd_gc();
  }
  return trace;
}

// Two threads, each with a manager of its own, make the same nodes in the
// same order as they do one after the other: the tables common to the
// process (supports, block numbers, the parser, the side fields of loose
// nodes) keep them apart. Under the thread sanitizer, a race fails the run.
TEST(Threads, TwoManagersInTwoThreads) {
  const std::vector<int64_t> first = Random_work(1), second = Random_work(2);
  for (int round = 0; round < 2; ++round) {
    std::vector<int64_t> a, b;
    std::thread one([&] { a = Random_work(1); });
    std::thread two([&] { b = Random_work(2); });
    one.join();
    two.join();
    EXPECT_EQ(a, first) << "round " << round;
    EXPECT_EQ(b, second) << "round " << round;
  }
}

// ---------------------------------------------------------------------------
// Requests for memory that fail

// Checks that every node the unique table counts is counted by its parents
// and the handles of the lists, and nothing else: no node is in the table whose
// children do not count it.
void Expect_whole_counts(bddpp_manager& m, std::initializer_list<const std::vector<bdd>*> held) {
  std::vector<bdd_node*> listed;
  m.unique_table->For_each([&](bdd_node* n) { listed.push_back(n); });
  bool variables_in_slots = false;
  for (bdd_node* n : listed) variables_in_slots |= n == m.var_nodes[0];
  if (!variables_in_slots)
    for (int32_t id = 0; id < m.nb_vars; ++id) listed.push_back(m.var_nodes[id]);
  EXPECT_EQ(listed.size(), m.unique_table->Size());
  std::map<const bdd_node*, int32_t> counts;
  for (bdd_node* n : listed) {
    counts[n];
    ++counts[n->then_node];
    ++counts[n->else_node];
  }
  for (const std::vector<bdd>* handles : held)
    for (const bdd& f : *handles)
      if (f.top_node) ++counts[f.top_node];
  for (bdd_node* n : listed) EXPECT_EQ(n->ref_count, counts[n]) << "node " << n->global_id;
}

// Each request for memory in turn fails, in the middle of a run of random
// operations: the manager holds whole nodes whose counts are right, a
// collection frees what no handle holds, and every function kept computes
// what it computed.
TEST(OutOfMemory, RefusedRequestLeavesCountsWhole) {
  const int vars = 14;
  std::mt19937 sampler(5);
  std::vector<uint32_t> assignments(128);  // where the functions are compared
  for (uint32_t& a : assignments) a = sampler() & ((1u << vars) - 1);
  int refused_runs = 0;
  for (int64_t k = 1; k < 200; ++k) {
    SCOPED_TRACE(::testing::Message() << "request " << k << " refused");
    bddpp_manager m;
    // the operations' own failures are the subject: no collection of the
    // manager's own may take the refused request (a collection ends the run)
    m.Set_collection_threshold(0);
    std::vector<bdd> x, held;
    for (int i = 0; i < vars; ++i) x.push_back(m.New_var_last("v" + std::to_string(i)));
    std::vector<std::vector<bool>> values;  // of each function held
    auto keep = [&](const bdd& f) {
      held.push_back(f);
      values.emplace_back();
      for (uint32_t a : assignments) values.back().push_back(Value(m, f, a));
    };
    for (const bdd& v : x) keep(v);
    std::mt19937 random(11);
    bool refused = false;
    bdd_refuse_allocation(k);
    try {
      for (int step = 0; step < 2500; ++step) {
        bdd f = held[random() % held.size()], g = held[random() % held.size()];
        bdd r;
        switch (random() % 5) {
          case 0: r = m.Bdd_and(f, g); break;
          case 1: r = m.Bdd_xor(f, g); break;
          case 2: r = m.Bdd_exist(f, x[random() % vars]); break;
          case 3: r = m.Bdd_or(f, m.Bdd_not(g)); break;
          default: {
            std::vector<int32_t> ids;
            m.Support_ids(f, ids);
            r = m.Bdd_ite(x[random() % vars], f, g);
          }
        }
        keep(r);  // (asks for no memory of the package)
      }
    } catch (const std::bad_alloc&) {
      refused = true;
    }
    bdd_refuse_allocation(0);
    Expect_whole_counts(m, {&held, &x});
    m.Bdd_gc();
    Expect_whole_counts(m, {&held, &x});
    for (size_t i = 0; i < held.size(); ++i)
      for (size_t a = 0; a < assignments.size(); ++a)
        ASSERT_EQ(Value(m, held[i], assignments[a]), values[i][a]) << "function " << i;
    const size_t half = held.size() / 2;
    bdd again = m.Bdd_and(held.back(), held[half]);
    for (size_t a = 0; a < assignments.size(); ++a)
      ASSERT_EQ(Value(m, again, assignments[a]), values.back()[a] && values[half][a]);
    if (!refused) break;  // every request of the run has been refused once
    ++refused_runs;
  }
  EXPECT_GE(refused_runs, 3);
}

// A collection never fails half way: one that cannot have the bucket
// array of the table's new size keeps the one it has and completes, and
// the manager goes on as one whose collection got its memory.
TEST(OutOfMemory, CollectionCompletesWithoutItsNewTable) {
  auto xor_chain = [](bddpp_manager& m, int from) {
    bdd f = m.Bdd_zero();
    for (int i = from; i < 300; ++i) f = m.Bdd_xor(f, m.Bdd_var_by_index(i));
    return f;
  };
  bddpp_manager refused, fresh;
  for (bddpp_manager* m : {&refused, &fresh})
    for (int i = 0; i < 300; ++i) m->New_var_last("v" + std::to_string(i));
  size_t buckets[2] = {0, 0};
  for (bddpp_manager* m : {&refused, &fresh}) {
    bdd f = xor_chain(*m, 0);
    f = m->Bdd_zero();  // a collection that frees nodes makes a table anew
    const int32_t collections = m->Gc_count();
    const size_t before = bdd_unique_table_view::Bucket_count(*m->unique_table);
    if (m == &refused) bdd_refuse_allocation(1);
    m->Bdd_gc();
    bdd_refuse_allocation(0);
    EXPECT_EQ(m->Gc_count(), collections + 1);
    EXPECT_EQ(m->Unique_table_size(), 300u);  // the variables' nodes alone
    buckets[m == &fresh] = bdd_unique_table_view::Bucket_count(*m->unique_table);
    if (m == &refused) {
      EXPECT_EQ(buckets[0], before);  // the array it had
    }
  }
  EXPECT_LT(buckets[1], buckets[0]);  // the fresh one got its smaller array
  const bdd a = xor_chain(refused, 150), b = xor_chain(fresh, 150);
  EXPECT_EQ(refused.Bdd_total_size(), fresh.Bdd_total_size());
  EXPECT_EQ(a.node()->Global_id(), b.node()->Global_id());
  EXPECT_EQ(refused.Bdd_size(a), fresh.Bdd_size(b));
  refused.Bdd_gc();
  fresh.Bdd_gc();
  EXPECT_EQ(refused.Unique_table_size(), fresh.Unique_table_size());
}

// ---------------------------------------------------------------------------
// Address space

// A field of /proc/self/status, in kB.
long Status_kb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key) + 1);
  return -1;
}

// A workload that fills several node blocks and gives each the side tables
// of the walks and the supports: the n-queens constraint, its support and
// the quantification of its variables one by one, with collections.
void Queens_work(int n) {
  bddpp_manager m;
  std::vector<bdd> x;
  for (int i = 0; i < n * n; ++i) x.push_back(m.New_var_last("x" + std::to_string(i)));
  bdd queens = m.Bdd_one();
  for (int i = 0; i < n; ++i) {
    bdd row = m.Bdd_zero();
    for (int j = 0; j < n; ++j) row = m.Bdd_or(row, x[i * n + j]);
    queens = m.Bdd_and(queens, row);
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      bdd safe = m.Bdd_one();
      for (int k = 0; k < n; ++k) {
        const int d = k - i;
        if (k != j) safe = m.Bdd_and(safe, m.Bdd_not(x[i * n + k]));
        if (k == i) continue;
        safe = m.Bdd_and(safe, m.Bdd_not(x[k * n + j]));
        if (j + d >= 0 && j + d < n) safe = m.Bdd_and(safe, m.Bdd_not(x[k * n + j + d]));
        if (j - d >= 0 && j - d < n) safe = m.Bdd_and(safe, m.Bdd_not(x[k * n + j - d]));
      }
      queens = m.Bdd_and(queens, m.Bdd_or(m.Bdd_not(x[i * n + j]), safe));
    }
  std::vector<int32_t> ids;
  m.Support_ids(queens, ids);
  bdd rest = queens;
  for (int i = n * n - 1; i >= 0; i -= 3) {
    rest = m.Bdd_exist(rest, x[i]);
    ids.push_back(int32_t(rest.top_node->support().size()));
  }
  m.Bdd_gc();
}

// Runs the workload in a child process under that address-space limit
// (kB above what the child holds before it; 0: none); returns the child's
// exit status (0 done, 2 out of memory) and its peak resident growth.
int Run_limited(long limit_kb, long* growth_kb) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    const long resident = Status_kb("VmRSS:");
    if (limit_kb > 0) {
      const rlim_t bytes = rlim_t(Status_kb("VmSize:") + limit_kb) * 1024;
      struct rlimit limit = {bytes, bytes};
      setrlimit(RLIMIT_AS, &limit);
    }
    try {
      Queens_work(10);
    } catch (const std::bad_alloc&) {
      _exit(2);
    }
    const long growth = Status_kb("VmHWM:") - resident;
    if (write(pipe_ends[1], &growth, sizeof growth) != sizeof growth) _exit(3);
    _exit(0);
  }
  close(pipe_ends[1]);
  *growth_kb = 0;
  if (read(pipe_ends[0], growth_kb, sizeof *growth_kb) != sizeof *growth_kb) *growth_kb = -1;
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// What the package reserves follows what it uses (the side tables of the
// blocks grow with their nodes): a workload that grows by N MB of resident
// memory runs under an address-space limit of 1.5 N above where it starts.
TEST(AddressSpace, RunsUnderALimitOfOneAndAHalfItsMemory) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' shadow memory takes the address space";
  long growth = 0;
  ASSERT_EQ(Run_limited(0, &growth), 0);
  ASSERT_GT(growth, 8 * 1024) << "the workload is to fill several blocks";
  long ignored = 0;
  EXPECT_EQ(Run_limited(growth * 3 / 2, &ignored), 0) << "limit " << growth * 3 / 2 << " kB";
}

// Random functions of `vars` variables made in m by and, or and xor, each
// with its truth table (bit a for the assignment a), until m has made
// `nodes` nodes.
void Random_functions(bddpp_manager& m, int vars, int32_t nodes, std::vector<bdd>& held,
                      std::vector<std::vector<bool>>& tables) {
  std::vector<bdd> x;
  const uint32_t assignments = 1u << vars;
  for (int i = 0; i < vars; ++i) {
    x.push_back(m.New_var_last("v" + std::to_string(i)));
    held.push_back(x.back());
    tables.emplace_back(assignments);
    for (uint32_t a = 0; a < assignments; ++a) tables.back()[a] = (a >> i) & 1;
  }
  std::mt19937 random(7);
  while (m.Bdd_total_size() < nodes) {
    const size_t f = random() % held.size(), g = random() % held.size();
    const unsigned op = random() % 3;
    held.push_back(op == 0 ? m.Bdd_and(held[f], held[g])
                           : op == 1 ? m.Bdd_or(held[f], held[g]) : m.Bdd_xor(held[f], held[g]));
    std::vector<bool> table(assignments);
    for (uint32_t a = 0; a < assignments; ++a) {
      const bool u = tables[f][a], v = tables[g][a];
      table[a] = op == 0 ? (u && v) : op == 1 ? (u || v) : u != v;
    }
    tables.push_back(std::move(table));
  }
}

// A small manager reserves address space in proportion to its nodes, not
// a node block of 2 MB: 100 managers of some 900 nodes each, held at once.
TEST(AddressSpace, SmallManagersReserveWhatTheirNodesNeed) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' allocators reserve address space in bulk";
  constexpr int kManagers = 100;
  std::vector<std::unique_ptr<bddpp_manager>> held;
  std::vector<bdd> functions;
  std::mt19937 random(3);
  const long before = Status_kb("VmSize:");
  for (int k = 0; k < kManagers; ++k) {
    held.push_back(std::make_unique<bddpp_manager>());
    bddpp_manager& m = *held.back();
    std::vector<bdd> f;
    for (int i = 0; i < 10; ++i) f.push_back(m.New_var_last("v" + std::to_string(i)));
    while (m.Bdd_total_size() < 900) {
      const bdd& u = f[random() % f.size()];
      const bdd& v = f[random() % f.size()];
      f.push_back(random() % 2 ? m.Bdd_and(u, m.Bdd_not(v)) : m.Bdd_xor(u, v));
    }
    functions.push_back(f.back());
  }
  const long per_manager = (Status_kb("VmSize:") - before) / kManagers;
  EXPECT_LE(per_manager, 256) << "kB of address space a manager";
}

// A first node block that cannot grow in place (another mapping lies right
// after it) hands on to a block of its own: every node stays where it is and
// every function computes what it computed.
TEST(AddressSpace, FirstBlockThatCannotGrowHandsOn) {
  // the blocks of managers gone are kept for the next ones: these take them
  std::vector<std::unique_ptr<bddpp_manager>> others;
  for (int k = 0; k < 4; ++k) others.push_back(std::make_unique<bddpp_manager>());
  auto m = std::make_unique<bddpp_manager>();
  char* block = reinterpret_cast<char*>(bdd_node_block::Of(m->Bdd_node_one()));
  const size_t page = 4096;
  char* after = block + (size_t(64) << 10);
  void* taken = mmap(after, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  const bool ours = taken == after;  // else the address was taken already
  if (taken != MAP_FAILED && !ours) munmap(taken, page);
  std::vector<bdd> functions;
  std::vector<std::vector<bool>> tables;
  Random_functions(*m, 12, 20000, functions, tables);
  size_t outside = 0;
  for (size_t i = 0; i < functions.size(); ++i) {
    outside += reinterpret_cast<char*>(bdd_node_block::Of(functions[i].top_node)) != block;
    for (uint32_t a = 0; a < tables[i].size(); a += 37)
      ASSERT_EQ(Value(*m, functions[i], a), tables[i][a]) << "function " << i << ", assignment " << a;
  }
  if (ours) {
    EXPECT_GT(outside, 0u) << "the nodes past the first block's 64 kB lie in another block";
  }
  functions.clear();
  m.reset();
  if (ours) munmap(after, page);
}

}  // namespace
