/*
 * Produces animation packages whose frames are solid colours, so a test can tell from a pixel
 * which frame is drawn. One path stores each frame as its own picture, the other packs them side
 * by side into a single strip with a rectangle per frame. The mpk flag must be the same when
 * writing and registering, since it picks both the file extension and the registration mode.
 */
#include "tests/worldsupport/FramePackages.h"

#include <cstdio>
#include <vector>

#include "qzcore/core/qzResourceManager.h"
#include "tests/support/PackageWriter.h"
#include "tests/support/TempDir.h"

namespace worldtest {

// Colours repeat after 16 frames, so frame 17 looks like frame 1; k must not be negative.
Colour frameColour(int k) {
  static const Colour kColours[] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},   {255, 255, 0},
                                    {0, 255, 255}, {255, 0, 255}, {128, 0, 0},   {0, 128, 0},
                                    {0, 0, 128},   {128, 128, 0}, {0, 128, 128}, {128, 0, 128},
                                    {255, 128, 0}, {128, 255, 0}, {0, 128, 255}, {255, 0, 128}};
  return kColours[k % 16];
}

namespace {

// Four bytes a pixel, row by row without padding, alpha always 255.
std::vector<uint8_t> solid(int w, int h, Colour c) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = uint8_t(c.r);
    px[i + 1] = uint8_t(c.g);
    px[i + 2] = uint8_t(c.b);
    px[i + 3] = 255;
  }
  return px;
}

}  // namespace

void writeFrames(const QZTempDir& dir, const std::string& name, int entry, int n, bool mpk, int w,
                 int h) {
  char file[64];
  // Entry 5 of "skilleffect" becomes skilleffect/00005.mdp.
  snprintf(file, sizeof file, "%s/%05d.%s", name.c_str(), entry, mpk ? "mpk" : "mdp");
  if (!mpk) {
    std::vector<std::string> frames;
    std::vector<int16_t> offsets;
    for (int k = 0; k < n; ++k) {
      frames.push_back(QZPackageWriter::png(w, h, solid(w, h, frameColour(k)), true));
      offsets.insert(offsets.end(), {0, 0});
    }
    dir.write(file, QZPackageWriter::mdp(frames, offsets));
    return;
  }
  // One row of frames in one picture; names sort in frame order.
  QZMpkSpec spec;
  // The strip is w * n pixels wide. With w 8, n 10, frame 2 and row 1 start at pixel 1 * 80 + 16 =
  // 96, byte 384, and are filled from byte 32 of the single frame.
  std::vector<uint8_t> px(size_t(w) * n * h * 4);
  for (int k = 0; k < n; ++k) {
    char frame[16];
    snprintf(frame, sizeof frame, "f%03d", k);
    // The left edge k * w is stored in 16 bits, so the strip's frames have to start below 32768.
    spec.frames.push_back({frame, 0, 0, int16_t(k * w), 0, int16_t(w), int16_t(h), 0});
    std::vector<uint8_t> one = solid(w, h, frameColour(k));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w * 4; ++x)
        px[(size_t(y) * w * n + size_t(k) * w) * 4 + x] = one[(size_t(y) * w) * 4 + x];
  }
  spec.image = QZPackageWriter::png(w * n, h, px, true);
  dir.write(file, QZPackageWriter::mpk(spec));
}

void registerPackage(const std::string& name, bool mpk) {
  QZSingleton<QZResourceManager>::get_instance().registerMDPResource(name.c_str(), mpk ? 1 : 0,
                                                                     mpk ? 1 : 0);
}

void unregisterPackage(const std::string& name) {
  QZSingleton<QZResourceManager>::get_instance().unregisterMDPResource(name.c_str());
}

}  // namespace worldtest
