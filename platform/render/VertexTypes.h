// Vertex layouts of the drawing code.
#pragma once

#include <cstdint>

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

struct V2F_C4B {
  Vertex2F vertices;
  Color4BVertex colors;
};

}  // namespace engine
