// bddpp_testing.h: what only the package's tests use: switches that make
// an operation fail on purpose, and a view of the unique table's buckets.
//
// The switches are compiled into the library only in a build with the
// tests (WITH_TEST_SWITCHES, set with BUILD_TESTING): a build without them
// checks none on its paths of nodes and memory.
#ifndef BDDPP_TESTING_H
#define BDDPP_TESTING_H

#include <cstddef>
#include <cstdint>

#include "bddpp_tables.h"

class bddpp_manager;

// The count-th node that the operations of m make from now on on this
// thread (1: the next one) is refused as if memory had run out,
// std::bad_alloc thrown before anything changes; 0 refuses none. One
// manager of a thread at a time: a call for another stops the countdown
// of the first.
void bdd_refuse_node(bddpp_manager& m, int64_t count);

// The count-th request from now on (1: the next one), on any thread, for a
// node block, a side table or the storage of a table fails as if memory
// had run out; 0 refuses none. It counts through the hook of the
// libraries' own requests for memory (Set_memory_request_hook), which it
// takes over.
void bdd_refuse_allocation(int64_t count);

// The bucket count from which the unique tables grow by steps of 3/2 and
// 4/3 rather than doubling (0: the default). Safe while tables grow on
// other threads (an atomic): a growth reads the old bound or the new one.
void bdd_set_huge_table(size_t buckets);

// The words of bit-set cubes that the covers compared on this thread so
// far: the work of their cube tests, beside the units they charge.
int64_t bdd_cube_words_compared();

// A view of a unique table's buckets.
struct bdd_unique_table_view {
  // The sum of the buckets' counts of the entries that went past them.
  static size_t Passing_total(const bdd_unique_table& table) {
    size_t total = 0;
    for (const bdd_unique_table::Bucket& k : table.buckets) total += k.passing;
    return total;
  }
  // The number of buckets.
  static size_t Bucket_count(const bdd_unique_table& table) { return table.size_; }
};

#endif
