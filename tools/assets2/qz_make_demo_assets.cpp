// Writes the demo's assets into OUT/res: a UI atlas (ui/demo.mpk), an
// animation package entry (anim/00001.mpk, WebP, scrambled start), four map
// tiles (map/1/0000k.jpg) and, through qz_make_manifest, the manifest.
//
//   qz_make_demo_assets OUT [--key HEX]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/PackageWriter.h"
#include "tools/assets2/AssetFiles.h"
#include "tools/cli/QZCommandLine.h"

namespace {

using qzassets::writeFile;

// Fills a disc in an RGBA buffer of row width w, replacing the pixels with opaque colour rather
// than blending. Points outside the picture are skipped, so a disc may cross an edge.
void disc(std::vector<uint8_t>& px, int w, int cx, int cy, int r, uint8_t cr, uint8_t cg,
          uint8_t cb) {
  // The height follows from the buffer's size, so px must hold whole rows of w pixels, four bytes
  // each.
  int h = int(px.size() / 4) / w;
  for (int y = cy - r; y <= cy + r; ++y)
    for (int x = cx - r; x <= cx + r; ++x)
      if (x >= 0 && y >= 0 && x < w && y < h &&
          (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) {
        uint8_t* p = &px[(size_t(y) * w + x) * 4];
        p[0] = cr, p[1] = cg, p[2] = cb, p[3] = 0xFF;
      }
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  // The same value as the text default of --key below; change both together.
  uint32_t key = 0x4B504D51;
  qzcli::QZCommandLine cli(argv[0],
                           "Writes the core demo's assets (an animation package, a UI atlas, map "
                           "tiles, sounds) into OUT/res.");
  cli.addPositional("OUT", "the demo's asset folder", &folder);
  cli.addValue("--key", "HEX", "the packages' scramble key", "4B504D51",
               [&key](const std::vector<std::string>& v) {
                 char* end = nullptr;
                 const unsigned long k = strtoul(v[0].c_str(), &end, 16);
                 // An empty value, trailing characters or a number above 32 bits gives an error
                 // text; an empty string tells the parser that the value is accepted.
                 if (v[0].empty() || *end != '\0' || k > 0xFFFFFFFFul)
                   return std::string("expected up to 8 hexadecimal digits");
                 key = uint32_t(k);
                 return std::string();
               });
  // A negative result means go on; zero or more is the exit code to return at once.
  if (const int code = cli.parse(argc, argv); code >= 0) return code;
  std::string out = folder + "/res/";

  // The animation: eight 64x64 frames of a ball going round, in a 256x128 atlas.
  {
    const int W = 256, H = 128, S = 64;
    std::vector<uint8_t> px(size_t(W) * H * 4, 0);
    QZMpkSpec spec;
    spec.version = 0x000A000D;
    spec.scale = 100;
    spec.scrambleType = 0;
    spec.imageKind = 1;
    spec.key = key;
    // Frames fill the atlas four to a row: k = 5 lands at (64, 64).
    for (int k = 0; k < 8; ++k) {
      int fx = (k % 4) * S, fy = (k / 4) * S;
      double a = k * M_PI / 4;
      // The ball stays inside its cell, so no frame shows a piece of its neighbour: the centre
      // moves at most 18 from 32 and the radius is 12, which gives 2 to 62 of 0 to 63. The colours
      // stay within a byte too: at k = 7 red is 115 and green 228.
      disc(px, W, fx + 32 + int(18 * cos(a)), fy + 32 + int(18 * sin(a)), 12, uint8_t(255 - k * 20),
           uint8_t(60 + k * 24), 40);
      char name[32];
      snprintf(name, sizeof(name), "ball_%d", k);
      spec.frames.push_back({name, 0, 0, int16_t(fx), int16_t(fy), S, S, 0});
    }
    spec.image = QZPackageWriter::webp(W, H, px);
    if (!writeFile(out + "anim/00001.mpk", QZPackageWriter::mpk(spec)))
      return cli.failFile(out + "anim/00001.mpk", "cannot write");
  }
  // The UI atlas: a button and a panel corner, PNG, version C.
  {
    const int W = 128, H = 64;
    std::vector<uint8_t> px(size_t(W) * H * 4, 0);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 120; ++x) {
        uint8_t* p = &px[(size_t(y) * W + x) * 4];
        p[0] = 40, p[1] = uint8_t(120 + y * 2), p[2] = 200, p[3] = 0xFF;
      }
    // Centre (100, 52) and radius 10 cover x 90 to 110 and y 42 to 62, which is the 21 x 21 frame
    // "star" at (90, 42) below. Move both together.
    disc(px, W, 100, 52, 10, 250, 220, 40);
    QZMpkSpec spec;
    spec.version = 0x000A000C;
    spec.scrambleType = 0;
    spec.key = key;
    spec.frames = {{"btn_ok", 0, 0, 0, 0, 120, 40, 0}, {"star", 0, 0, 90, 42, 21, 21, 0}};
    spec.image = QZPackageWriter::png(W, H, px, true);
    if (!writeFile(out + "ui/demo.mpk", QZPackageWriter::mpk(spec)))
      return cli.failFile(out + "ui/demo.mpk", "cannot write");
  }
  // Four map tiles of image set 1.
  for (int k = 0; k < 4; ++k) {
    const int T = 128;
    std::vector<uint8_t> px(size_t(T) * T * 3);
    for (int y = 0; y < T; ++y)
      for (int x = 0; x < T; ++x) {
        uint8_t* p = &px[(size_t(y) * T + x) * 3];
        // Lines lie on the first row and column of each 32 pixel cell, so tiles laid side by side
        // continue the grid without a double line.
        bool line = x % 32 == 0 || y % 32 == 0;
        // The fill shifts with k to tell the tiles apart: red 60 to 150, green 140 down to 110.
        p[0] = uint8_t(line ? 30 : 60 + k * 30), p[1] = uint8_t(line ? 60 : 140 - k * 10),
        p[2] = 50;
      }
    char path[64];
    snprintf(path, sizeof(path), "map/1/%05d.jpg", k);
    if (!qzassets::writeJpeg(out + path, px, T, T)) return cli.failFile(out + path, "cannot write");
  }
  printf("demo assets in %s\n", out.c_str());
  return 0;
}
