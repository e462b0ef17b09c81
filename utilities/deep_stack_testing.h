// deep_stack_testing.h: the switch through which tests refuse a fresh
// stack. It is compiled into the library only in a build with the tests
// (WITH_TEST_SWITCHES, set with BUILD_TESTING).
#ifndef DEEP_STACK_TESTING_H
#define DEEP_STACK_TESTING_H

#include <cstdint>

// The count-th fresh stack that this thread asks for from now on (1: the
// next one) is refused as if none could be had; 0 refuses none.
void Refuse_fresh_stack(std::int64_t count);

#endif
