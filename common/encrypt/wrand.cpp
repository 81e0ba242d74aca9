/*
 * Generates 32-bit pseudo-random numbers from one process-wide state of sixteen words and an
 * index. Drawing, seeding, saving and restoring take the same mutex, so a saved state is never
 * half-updated.
 */
#include "common/encrypt/wrand.h"

#include <ctime>
#include <mutex>

namespace {

struct WellState {
  std::mutex m_mutex;
  uint32_t m_uState[16] = {
      0x9E3779B9, 0x243F6A88, 0xB7E15162, 0x6A09E667, 0xBB67AE85, 0x3C6EF372,
      0xA54FF53A, 0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19, 0xCBBB9D5D,
      0x629A292A, 0x9159015A, 0x152FECD8, 0x67332667,
  };
  unsigned int m_nIndex = 0;
};

WellState& well() {
  static WellState s_state;
  return s_state;
}

// The caller must hold the mutex. A step rewrites two words and moves the index back by one,
// adding 15 so that it never drops below zero: 5 becomes 4, 0 becomes 15.
uint32_t well_step(WellState& w) {
  uint32_t* s = w.m_uState;
  unsigned int i = w.m_nIndex;
  uint32_t a = s[i];
  uint32_t c = s[(i + 13) & 15];
  const uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
  c = s[(i + 9) & 15];
  c ^= c >> 11;
  a = s[i] = b ^ c;
  const uint32_t d = a ^ ((a << 5) & 0xDA442D24u);
  i = (i + 15) & 15;
  a = s[i];
  s[i] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
  w.m_nIndex = i;
  return s[i];
}

}  // namespace

uint32_t wrand_value() {
  WellState& w = well();
  std::lock_guard<std::mutex> lock(w.m_mutex);
  return well_step(w);
}

uint32_t wrand(uint32_t n) {
  if (n == 0) return 0;
  return wrand_value() % n;
}

void winit_seed(int32_t seed) {
  // XOR with zero would change nothing, so zero selects the clock instead.
  if (seed == 0) seed = static_cast<int32_t>(static_cast<uint32_t>(time(nullptr)));
  WellState& w = well();
  std::lock_guard<std::mutex> lock(w.m_mutex);
  // Mixes into the current words without replacing them, so the outcome also depends on earlier
  // draws and seeds.
  for (uint32_t& word : w.m_uState) word ^= static_cast<uint32_t>(seed);
}

WrandState wrand_save_state() {
  WellState& w = well();
  std::lock_guard<std::mutex> lock(w.m_mutex);
  WrandState state;
  for (int i = 0; i < 16; ++i) state.m_uState[i] = w.m_uState[i];
  state.m_nIndex = w.m_nIndex;
  return state;
}

void wrand_restore_state(const WrandState& state) {
  WellState& w = well();
  std::lock_guard<std::mutex> lock(w.m_mutex);
  for (int i = 0; i < 16; ++i) w.m_uState[i] = state.m_uState[i];
  // The mask keeps the index inside the array whatever the caller passes.
  w.m_nIndex = state.m_nIndex & 15;
}
