// Helpers of the drawing tests: one shared offscreen view, pixel reads and
// temporary files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace rendertest {

struct RGBA {
  int r, g, b, a;
};

// Makes the shared view current with the frame size (design = frame, exact
// fit) and clears it to transparent black.
void useView(int width, int height);
// The pixel at (x, y), y counted from the bottom of the frame.
RGBA pixelAt(int x, int y);
// Reads the whole frame, bottom row first.
std::vector<uint8_t> readFrame(int width, int height);
void clearFrame(float r = 0, float g = 0, float b = 0, float a = 0);

// A folder under the build tree for files a test writes.
std::string tempPath(const std::string& name);

// True when each channel is within `tolerance` of the expected.
::testing::AssertionResult near(const RGBA& got, const RGBA& want, int tolerance = 2);

}  // namespace rendertest

namespace engine {
class ShaderProgram;
}

namespace rendertest {
// Draws the whole texture over the rectangle (frame pixels) with the program,
// colour attribute white, blending off.
void drawTexturedQuad(engine::ShaderProgram* program, unsigned texture, float x0, float y0,
                      float x1, float y1);
}  // namespace rendertest

namespace engine {
class Node;
class Texture2D;
}  // namespace engine

namespace rendertest {
// Clears the frame and visits the node from the root (identity) transform.
void drawNode(engine::Node* node, float r = 0, float g = 0, float b = 0, float a = 0);
// A texture of w x h RGBA pixels (top row first), sampled nearest.
engine::Texture2D* makeTexture(int w, int h, const std::vector<uint8_t>& rgba);
// Writes a PNG of w x h RGBA pixels and returns its path.
std::string writePng(const std::string& name, int w, int h, const std::vector<uint8_t>& rgba);
// Empties the autorelease pool (the end of a frame).
void drainPool();
}  // namespace rendertest
