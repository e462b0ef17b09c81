// bench_generator.h: a small deterministic generator, so that every run of
// a bench times the same inputs.
#ifndef BENCH_GENERATOR_H
#define BENCH_GENERATOR_H

#include <cstdint>

class Generator {
 public:
  explicit Generator(uint64_t seed) : state_(seed) {}
  uint32_t below(uint32_t n) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state_ >> 33) % n;
  }

 private:
  uint64_t state_;
};

#endif
