// heap_pages.cpp: transparent huge pages for large regions read at random,
// and the C library's heap on them.
#include "heap_pages.h"

#include <fcntl.h>
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What to ask of transparent huge pages. A huge page pays for a large table
// read at random (fewer misses of the address translation cache, for the
// BDD operations) and for a heap filled with small blocks (a fault per 2 MB
// rather than per 4 KB, for mesquel's writers), but only when the kernel
// hands it out at once:
// where a fault in a region may compact memory first ("defrag" set to
// "always", or to "madvise" and "defer+madvise" for the regions that ask), a
// machine short of free 2 MB blocks makes the program wait for it, far
// longer than the misses it saves. There, a region asks for them (or leaves
// them be) only while the kernel's free lists hold them: a fault then takes
// one as it is.
enum class Huge_pages {
  kLeave,           // the kernel gives them without stalls where it can: no request
  kAsk,             // only regions that ask get them, and asking stalls no fault
  kAskWhenFree,     // only regions that ask get them, and an asking fault may stall
  kRefuseWhenShort  // every fault may stall: refuse them unless they are free
};

// The bracketed word of a setting file of the kernel ("" when unreadable).
static std::string Kernel_choice(const char* path) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) return "";
  char text[256];
  ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return "";
  std::string line(text, static_cast<std::size_t>(n));
  size_t open_at = line.find('['), close_at = line.find(']');
  if (open_at == std::string::npos || close_at == std::string::npos || close_at < open_at)
    return "";
  return line.substr(open_at + 1, close_at - open_at - 1);
}

static Huge_pages Huge_page_policy() {
  static const Huge_pages policy = [] {
    const std::string enabled = Kernel_choice("/sys/kernel/mm/transparent_hugepage/enabled");
    const std::string defrag = Kernel_choice("/sys/kernel/mm/transparent_hugepage/defrag");
    if (enabled == "always")
      return defrag == "always" ? Huge_pages::kRefuseWhenShort : Huge_pages::kLeave;
    if (enabled == "madvise")
      return defrag == "defer" || defrag == "never" ? Huge_pages::kAsk : Huge_pages::kAskWhenFree;
    return Huge_pages::kLeave;  // never
  }();
  return policy;
}

std::size_t Free_huge_bytes(const std::string& buddyinfo) {
  constexpr int kHugeOrder = 9;  // 2 MB in 4 KB pages
  std::size_t free_bytes = 0;
  for (std::size_t at = 0; at < buddyinfo.size();) {
    std::size_t end = buddyinfo.find('\n', at);
    if (end == std::string::npos) end = buddyinfo.size();
    const std::string line = buddyinfo.substr(at, end - at);
    at = end + 1;
    char zone[32];
    int consumed = 0;
    if (std::sscanf(line.c_str(), "Node %*d, zone %31s%n", zone, &consumed) != 1 ||
        std::string(zone) == "DMA")
      continue;
    const char* p = line.c_str() + consumed;
    char* next = nullptr;
    for (int order = 0;; ++order, p = next) {
      const unsigned long long count = std::strtoull(p, &next, 10);
      if (next == p) break;
      if (order >= kHugeOrder) free_bytes += static_cast<std::size_t>(count) << (order + 12);
    }
  }
  return free_bytes;
}

// Whether the kernel's free lists hold blocks of 2 MB and more for twice
// `length` bytes and some room besides (its reserves, and what other
// programs take meanwhile): one line per zone of /proc/buddyinfo, the count
// of free blocks of each order from 4 KB up.
static bool Huge_pages_free(std::size_t length) {
  constexpr std::size_t kRoom = std::size_t(64) << 20;
  int fd = open("/proc/buddyinfo", O_RDONLY);
  if (fd < 0) return false;
  std::string text;
  char chunk[4096];
  for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;)
    text.append(chunk, static_cast<std::size_t>(n));
  close(fd);
  return Free_huge_bytes(text) >= 2 * length + kRoom;
}

// Whether a region that asks nothing may get huge pages.
bool Huge_pages_unasked() {
  const Huge_pages policy = Huge_page_policy();
  return policy == Huge_pages::kLeave || policy == Huge_pages::kRefuseWhenShort;
}

// The advice for a region of that length (0: none). Reading the kernel's
// files takes blocks from the heap.
static int Huge_page_advice(std::size_t length) {
  switch (Huge_page_policy()) {
    case Huge_pages::kAsk:
      return MADV_HUGEPAGE;
    case Huge_pages::kAskWhenFree:
      return Huge_pages_free(length) ? MADV_HUGEPAGE : 0;
    case Huge_pages::kRefuseWhenShort:
      return Huge_pages_free(length) ? 0 : MADV_NOHUGEPAGE;
    case Huge_pages::kLeave:
      break;
  }
  return 0;
}

void Advise_huge_pages(void* p, std::size_t length) {
  if (const int advice = Huge_page_advice(length)) madvise(p, length, advice);
}

// The C library may predate the advice (glibc 2.37) where the kernel knows it.
#if defined(__linux__) && !defined(MADV_COLLAPSE)
#define MADV_COLLAPSE 25
#endif

void Gather_huge_pages(void* p, std::size_t length) {
  // A region whose 2 MB ranges have pages already takes no huge page at a
  // fault, whatever the advice: the kernel's background thread moves it on
  // its own time, or a collapse at once. The collapse copies the pages, so
  // it is asked only where the free lists hold the huge pages (no
  // compaction to wait for); an error leaves the small pages.
  static const bool on = Kernel_choice("/sys/kernel/mm/transparent_hugepage/enabled") != "never";
  if (!on) return;
  madvise(p, length, MADV_HUGEPAGE);
  if (Huge_pages_free(length)) madvise(p, length, MADV_COLLAPSE);
}

void Map_pages_now(void* p, std::size_t length) {
#ifdef MADV_POPULATE_WRITE
  // an older kernel refuses the advice: its pages come at their first write
  madvise(p, length, MADV_POPULATE_WRITE);
#else
  static_cast<void>(p);
  static_cast<void>(length);
#endif
}

#if defined(__GLIBC__) && defined(M_TOP_PAD) && defined(M_TRIM_THRESHOLD)
void Prepare_heap_on_huge_pages(std::size_t bytes) {
  constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
  constexpr std::size_t probe_bytes = std::size_t(1) << 20;
  constexpr std::uintptr_t header = 16;  // what the allocator keeps before a block
  mallopt(M_TOP_PAD, static_cast<int>(bytes));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * bytes));
  // decided first: nothing may take a block from the heap between the
  // probe and the advice
  const int advice = Huge_page_advice(bytes);
  // A block larger than what the heap has left makes it grow by the pad.
  void* probe = std::malloc(probe_bytes);
  if (!probe) return;
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(probe);
  // The allocator wrote the header of the free block after the probe: a
  // 2 MB range holding a page written before the advice would stay on
  // small pages, so the huge pages start above it.
  const std::uintptr_t start = (at + probe_bytes + header + huge - 1) & ~(huge - 1);
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(huge - 1);
  // Only when the block lies in the heap that sbrk grows (another allocator
  // may have served it from elsewhere).
  if (end > start && end - start <= bytes + huge) {
    // The heap below `start` lies on small pages, each taken by a fault of
    // its own, and the blocks asked next would come from there: the probe
    // stays, grown in place up to `start` (the free block after it keeps
    // its header in the page below), so that the next blocks come from
    // the huge pages. Its own pages are never written: it holds address
    // space only, less than 4 MB.
    if (advice) madvise(reinterpret_cast<void*>(start), end - start, advice);
    const bool huge_pages = advice == MADV_HUGEPAGE || (advice == 0 && Huge_pages_unasked());
    void* kept = huge_pages ? std::realloc(probe, start - at - header) : nullptr;
    if (kept == probe) return;
    if (kept) probe = kept;
  }
  std::free(probe);
}
#else
void Prepare_heap_on_huge_pages(std::size_t) {}
#endif
