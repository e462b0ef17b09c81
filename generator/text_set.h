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
#include <cstring>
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

  // Eight characters at a time, each word mixed in by a multiplication, and
  // a final mix so that the low bits that pick a slot depend on every
  // character.
  static std::size_t hash_of(std::string_view text) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ text.size();
    const char* p = text.data();
    std::size_t left = text.size();
    for (; left >= 8; p += 8, left -= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
      h ^= h >> 31;
    }
    if (left >= 4) {  // two words of four that may overlap
      uint32_t first, last;
      std::memcpy(&first, p, 4);
      std::memcpy(&last, p + left - 4, 4);
      h = (h ^ (uint64_t{first} << 32 | last)) * 0xBF58476D1CE4E5B9ull;
    } else if (left > 0) {
      const auto byte = [p](std::size_t i) { return uint64_t{static_cast<unsigned char>(p[i])}; };
      h = (h ^ (byte(0) << 16 | byte(left / 2) << 8 | byte(left - 1))) * 0xBF58476D1CE4E5B9ull;
    }
    h ^= h >> 29;
    h *= 0x94D049BB133111EBull;
    return static_cast<std::size_t>(h ^ (h >> 32));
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
