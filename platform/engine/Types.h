// Colours and the blend function.
#pragma once

#include <cstdint>

namespace engine {

// Plain value types for colours with byte or float channels, and the factor pairs that say how a
// drawn pixel mixes with the one beneath it.
struct Color3B {
  uint8_t r = 0, g = 0, b = 0;
  Color3B() = default;
  Color3B(uint8_t pr, uint8_t pg, uint8_t pb) : r(pr), g(pg), b(pb) {}
  bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
  bool operator!=(const Color3B& o) const { return !(*this == o); }
};

// Transparent black by default, as alpha starts at 0.
struct Color4B {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  Color4B() = default;
  Color4B(uint8_t pr, uint8_t pg, uint8_t pb, uint8_t pa) : r(pr), g(pg), b(pb), a(pa) {}
  bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

struct Color4F {
  float r = 0.f, g = 0.f, b = 0.f, a = 0.f;
  Color4F() = default;
  Color4F(float pr, float pg, float pb, float pa) : r(pr), g(pg), b(pb), a(pa) {}
  // Maps 0..255 to 0..1: 255 gives 1.0 and 51 gives 0.2.
  explicit Color4F(const Color4B& c)
      : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
  // An exact comparison: channels that differ only by rounding are unequal.
  bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

inline const Color3B kColorWhite(255, 255, 255);
inline const Color3B kColorBlack(0, 0, 0);

// Source and destination factors, with the GL enumeration values.
struct BlendFunc {
  uint32_t src;
  uint32_t dst;
};

constexpr uint32_t kBlendZero = 0;
constexpr uint32_t kBlendOne = 1;
constexpr uint32_t kBlendSrcAlpha = 0x0302;
constexpr uint32_t kBlendOneMinusSrcAlpha = 0x0303;
// Premultiplied alpha (the default for textures) and straight alpha.
constexpr BlendFunc kBlendFuncDefault = {kBlendOne, kBlendOneMinusSrcAlpha};
// At alpha 0.5 this adds half the source to half the destination. The default pair takes the
// source whole, because its colour was already multiplied by alpha.
constexpr BlendFunc kBlendFuncAlphaNonPremultiplied = {kBlendSrcAlpha, kBlendOneMinusSrcAlpha};

}  // namespace engine
