#pragma once
// The process-wide WELL512a generator. Unseeded it draws the same sequence
// on every run (repeatable game rolls); winit_seed perturbs it.
#include <cstdint>

// The next raw 32-bit value.
uint32_t wrand_value();

// The next value modulo n (0 .. n-1); n = 0 gives 0 without a step.
uint32_t wrand(uint32_t n);

// XORs the seed into every state word (0 means the current time in
// seconds); the index is left as it is.
void winit_seed(int32_t seed);

// For tests: the whole generator state, saved and put back so a test can
// replay the draws a call made (or prove it made none).
struct WrandState {
  uint32_t m_uState[16];
  unsigned int m_nIndex;
};
WrandState wrand_save_state();
void wrand_restore_state(const WrandState& state);
