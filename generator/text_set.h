// text_set.h: a set of texts in the order they were added.
//
// The writers check every signal name of a netlist against the names already
// taken, tens of thousands of times per target: the texts sit in one vector,
// and an open-addressing table of their positions finds them without an
// allocation per text.
#ifndef TEXT_SET_H
#define TEXT_SET_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Stringpp.h"

class text_set {
public:
  text_set() = default;

  // Room for n texts without a rehash.
  void reserve(std::size_t n) {
    texts_.reserve(n);
    std::size_t size = 16;
    while (size < 2 * n) size *= 2;
    if (size > slots_.size()) rehash(size);
  }

  bool contains(std::string_view text) const {
    if (slots_.empty()) return false;
    const std::size_t hash = hash_of(text);
    const uint32_t tag = tag_of(hash);
    for (std::size_t at = hash & mask();; at = (at + 1) & mask()) {
      const slot& s = slots_[at];
      if (s.position == 0) return false;
      if (s.tag == tag && texts_[s.position - 1] == text) return true;
    }
  }

  // Adds the text unless it is there; whether it was added.
  bool insert(std::string_view text) {
    if (2 * (texts_.size() + 1) > slots_.size()) rehash(slots_.empty() ? 16 : 2 * slots_.size());
    const std::size_t hash = hash_of(text);
    const uint32_t tag = tag_of(hash);
    std::size_t at = hash & mask();
    for (; slots_[at].position != 0; at = (at + 1) & mask()) {
      const slot& s = slots_[at];
      if (s.tag == tag && texts_[s.position - 1] == text) return false;
    }
    texts_.emplace_back(text);
    slots_[at] = slot{static_cast<uint32_t>(texts_.size()), tag};
    return true;
  }

  // The texts in the order they were added.
  const std::vector<String>& list() const { return texts_; }

private:
  // A table entry: the text's position + 1 in texts_ (0 when free) and high
  // bits of its hash, so that a probe reads the texts only on a likely match.
  struct slot {
    uint32_t position;
    uint32_t tag;
  };

  // FNV-1a, mixed at the end so that the low bits that pick a slot depend on
  // every character: the texts are short identifiers.
  static std::size_t hash_of(std::string_view text) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
  static uint32_t tag_of(std::size_t hash) { return static_cast<uint32_t>(uint64_t{hash} >> 32); }
  std::size_t mask() const { return slots_.size() - 1; }

  void rehash(std::size_t size) {
    slots_.assign(size, slot{0, 0});
    for (std::size_t i = 0; i < texts_.size(); ++i) {
      const std::size_t hash = hash_of(texts_[i]);
      std::size_t at = hash & mask();
      while (slots_[at].position != 0) at = (at + 1) & mask();
      slots_[at] = slot{static_cast<uint32_t>(i + 1), tag_of(hash)};
    }
  }

  std::vector<String> texts_;
  std::vector<slot> slots_;  // a power of two
};

#endif
