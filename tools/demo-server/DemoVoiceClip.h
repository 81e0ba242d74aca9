// The voice clip of the demo's chat, written by our own code: an MP3
// stream (MPEG-1 Layer III, 32 kHz mono, 32 kbit/s, no CRC, 144-byte
// frames of 1,152 samples, each frame standing alone) of a few hummed
// syllables with short pauses between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace demoserver {

constexpr uint32_t kClipFrameMs = 36;  // 1,152 samples at 32 kHz
constexpr size_t kClipFrameBytes = 144;

// Whole frames lasting at least ms milliseconds.
std::vector<uint8_t> voiceClipMp3(uint32_t ms);

}  // namespace demoserver
