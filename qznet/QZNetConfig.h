// Settings of the game-server protocol that client and server must share.
//
// Both values are fixed per deployment: the game server is built with the
// same ones. They are compile-time settings so that a deployment can change
// them without touching the code, e.g.
//   -DQZNET_SESSION_KEY_ADDEND=0x12345678u -DQZNET_RECV_FILLER=0xBEEF
// The test fixture server and the demo server read them from here too.
#pragma once

#include <cstdint>

#ifndef QZNET_SESSION_KEY_ADDEND
#define QZNET_SESSION_KEY_ADDEND 0x5D1B7E39u
#endif

#ifndef QZNET_RECV_FILLER
#define QZNET_RECV_FILLER 0x7A3Cu
#endif

namespace QZNET {

// Added to the mixed salts when the session key is derived.
constexpr uint32_t kSessionKeyAddend = static_cast<uint32_t>(QZNET_SESSION_KEY_ADDEND);

// Stands in the header-check field of a server packet while its header
// CRC-16 is computed (client packets use the packet counter there).
constexpr uint16_t kRecvFiller = static_cast<uint16_t>(QZNET_RECV_FILLER);

}  // namespace QZNET
