#pragma once
// CRC-16/KERMIT: polynomial 0x1021, initial value 0, input and output
// reflected, no final XOR. Guards the game-server packet headers and bodies.
#include <cstdint>

// Builds the shared table once; safe to call from any thread.
void crc_16_init();

// The low `bits` bits of `value` in reverse order; nothing above them survives.
uint32_t crc_bit_reflect(uint32_t value, int bits);

// CRC-16 of `length` bytes at `data`, in the low 16 bits.
uint32_t crc_16_calc(const void* data, unsigned int length);
