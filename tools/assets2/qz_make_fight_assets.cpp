// Writes the assets of the world demo's local fight into OUT/res:
//   otherentity/00007.mdp   the burning cell's flames (4 frames)
// Its table rows are in tools/assets2/world-tables ("ai", "buff",
// "monstersay", and rows of "monster" and "skill").
//
//   qz_make_fight_assets OUT
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/PackageWriter.h"
#include "tools/assets2/AssetFiles.h"
#include "tools/cli/QZCommandLine.h"

namespace {

// The fire's entry of "otherentity" (the kind-35 row's "id").
constexpr int kFireEntry = 7;

// One frame of flames on a 32 x 32 cell, drawn at twice that: three tongues
// whose heights flicker with the frame, red at the root to yellow at the tip.
std::string flameFrame(int k) {
  const int W = 64, H = 64;
  std::vector<uint8_t> px(size_t(W) * H * 4, 0);
  const int tongues[3][2] = {{18, 30}, {32, 44}, {46, 28}};  // centre x, height
  for (int t = 0; t < 3; ++t) {
    const int cx = tongues[t][0];
    const int height = tongues[t][1] + ((k + t) % 4 - 1) * 5;
    for (int y = 0; y < height; ++y) {
      const double share = double(y) / height;  // 0 at the root, 1 at the tip
      const int half = int(9.0 * (1.0 - share) + 1.0 + std::sin((y + k * 3 + t) * 0.5));
      for (int x = cx - half; x <= cx + half; ++x) {
        const int py = H - 4 - y;
        if (x < 0 || x >= W || py < 0) continue;
        uint8_t* p = &px[(size_t(py) * W + x) * 4];
        p[0] = 250;
        p[1] = uint8_t(60 + 180 * share);
        p[2] = uint8_t(20 + 40 * share);
        p[3] = uint8_t(230 - 60 * share);
      }
    }
  }
  return QZPackageWriter::png(W, H, px, true);
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  qzcli::QZCommandLine cli(
      argv[0],
      "Writes the world demo's local fight assets (the burning cell's flames) into OUT/res.");
  cli.addPositional("OUT", "the folder the files go to", &folder);
  if (const int code = cli.parse(argc, argv); code >= 0) return code;
  const std::string out = folder + "/res/";
  std::vector<std::string> frames;
  std::vector<int16_t> offsets;
  for (int k = 0; k < 4; ++k) {
    frames.push_back(flameFrame(k));
    offsets.insert(offsets.end(), {-32, -52});  // the flames' root just below the cell point
  }
  char name[64];
  snprintf(name, sizeof(name), "otherentity/%05d.mdp", kFireEntry);
  if (!qzassets::writeFile(out + name, QZPackageWriter::mdp(frames, offsets))) {
    fprintf(stderr, "%s: %s: cannot write into it\n", cli.program().c_str(), out.c_str());
    return 1;
  }
  printf("fight assets in %s\n", out.c_str());
  return 0;
}
