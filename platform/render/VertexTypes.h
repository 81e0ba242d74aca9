// Vertex layouts of the drawing code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

struct Vertex2F {
  float x, y;
};

struct Vertex3F {
  float x, y, z;
};

struct Tex2F {
  float u, v;
};

struct Color4BVertex {
  uint8_t r, g, b, a;
};

// One corner: position, colour, texture coordinate.
struct V3F_C4B_T2F {
  Vertex3F vertices;
  Color4BVertex colors;
  Tex2F texCoords;
};

// A textured quad: top-left, bottom-left, top-right, bottom-right.
struct V3F_C4B_T2F_Quad {
  V3F_C4B_T2F tl;
  V3F_C4B_T2F bl;
  V3F_C4B_T2F tr;
  V3F_C4B_T2F br;
};

// Indices of `count` quads (four corners each) drawn as the triangles
// (tl, bl, tr) and (tr, bl, br): those of the strip a lone quad draws.
inline std::vector<uint16_t> quadIndices(unsigned count) {
  std::vector<uint16_t> indices;
  indices.reserve(std::size_t(count) * 6);
  for (unsigned i = 0; i < count; ++i) {
    const uint16_t base = static_cast<uint16_t>(i * 4);
    const uint16_t quad[6] = {base,
                              static_cast<uint16_t>(base + 1),
                              static_cast<uint16_t>(base + 2),
                              static_cast<uint16_t>(base + 2),
                              static_cast<uint16_t>(base + 1),
                              static_cast<uint16_t>(base + 3)};
    indices.insert(indices.end(), quad, quad + 6);
  }
  return indices;
}

struct V2F_C4B {
  Vertex2F vertices;
  Color4BVertex colors;
};

}  // namespace engine
