/*
 * Paints small atlases in memory, packs them as MPK files and loads them, so that tests can
 * recognise a picture by its colour or its rectangle. Both loaders describe their pictures as
 * lists of boxes, and one helper turns such a list into pixels and frame records. loadUIAtlases()
 * has to run before loadCharacterAtlases(), because it alone sets the search path under which the
 * files are found. The loaded frames live in a cache shared by the process until dropUIAtlases()
 * destroys it.
 */
#include "ActorFixtures.h"

#include <vector>

#include "platform/engine/FileUtils.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "tests/support/PackageWriter.h"
#include "tests/support/TempDir.h"

namespace actortest {

// No two of these colours are equal, so a pixel read back from a picture tells which frame it came
// from.
const Rgb kBorderColor{40, 40, 40};
const Rgb kActorBarColor{0, 200, 0};
const Rgb kMonsterBarColor{200, 0, 0};
const Rgb kLostColor{230, 230, 0};
const Rgb kShadowColor{90, 90, 90};
const Rgb kPlaceholderColor{0, 0, 220};
const Rgb kExpColor{250, 200, 0};
const Rgb kMissColor{200, 200, 200};
const Rgb kCritColor{250, 40, 40};
const Rgb kGuildStateColor{150, 60, 200};
const Rgb kTitleColor{250, 130, 0};
const Rgb kMissionColor{0, 180, 180};
const Rgb kNpcTypeColor{120, 120, 0};
const char* const kDigitGlyphs = "+0123456789";

// Red rises and green falls by 20 per glyph, so neighbours differ clearly. Indexes 0 to 11 stay
// inside a byte: 0 gives (20, 240, 128) and 11 gives (240, 20, 128). Index 12 would already give
// red 260.
Rgb glyphColor(int index) {
  return Rgb{20 + 20 * index, 240 - 20 * index, 128};
}

namespace {

// One rectangle of an atlas. A negative red in color means that the pixels are already there and
// the box just names them as a frame.
struct Box {
  const char* name;  // a frame of that name, or a picture only when null
  int x, y, w, h;
  Rgb color;
};

// Pixels start out transparent and boxes are painted in list order, so a later box covers an
// earlier one. Nothing clips a box: it has to lie inside w x h, or the writes leave the buffer.
std::string atlas(int w, int h, const std::vector<Box>& boxes) {
  std::vector<uint8_t> px(size_t(w) * h * 4, 0);
  QZMpkSpec spec;
  spec.imageKind = 0;
  for (const Box& b : boxes) {
    if (b.name) {
      spec.frames.push_back(
          {b.name, 0, 0, int16_t(b.x), int16_t(b.y), int16_t(b.w), int16_t(b.h), 0});
      if (b.color.r < 0) continue;  // a frame over pictures drawn before
    }
    for (int y = b.y; y < b.y + b.h; ++y)
      for (int x = b.x; x < b.x + b.w; ++x) {
        // Four bytes per pixel, row after row: x 10, y 1 in an atlas 128 wide starts at byte (128
        // + 10) x 4 = 552.
        uint8_t* p = &px[(size_t(y) * w + x) * 4];
        p[0] = uint8_t(b.color.r);
        p[1] = uint8_t(b.color.g);
        p[2] = uint8_t(b.color.b);
        p[3] = 255;
      }
  }
  spec.image = QZPackageWriter::png(w, h, px, true);
  return QZPackageWriter::mpk(spec);
}

}  // namespace

void loadUIAtlases(const QZTempDir& folder) {
  std::vector<Box> common = {{"actorborder", 0, 0, 64, 10, kBorderColor},
                             {"actorbar", 0, 10, 60, 6, kActorBarColor},
                             {"monsterbar", 0, 16, 60, 6, kMonsterBarColor},
                             {"actorbar1", 0, 22, 60, 6, kLostColor},
                             {"ActorShadow0", 64, 0, 32, 16, kShadowColor},
                             {"LoadingDefaultBody", 96, 0, 16, 32, kPlaceholderColor},
                             {"exp", 64, 16, 12, 8, kExpColor},
                             {"battlemiss", 76, 16, 12, 8, kMissColor},
                             {"battlecrit", 112, 0, 16, 8, kCritColor},
                             {"guildState1", 88, 16, 8, 8, kGuildStateColor}};
  std::vector<Box> digits;
  // Paints the 12 glyphs once, side by side over 120 of the 128 pixels. The strips added below are
  // frames over these same pixels, which is why the glyphs must come first in the list.
  for (int i = 0; i < 12; ++i) digits.push_back({nullptr, 10 * i, 0, 10, 12, glyphColor(i)});
  // Strips of 11 glyphs, and one of 12 ("+-0123456789").
  for (const char* strip : {"battlenum1", "battlenum2", "battlenum4", "battlenum5"})
    digits.push_back({strip, 0, 0, 110, 12, Rgb{-1, 0, 0}});
  digits.push_back({"battlenum3", 0, 0, 120, 12, Rgb{-1, 0, 0}});
  folder.write("ui/common_x_new.mpk", atlas(128, 32, common));
  folder.write("ui/number_x_new.mpk", atlas(128, 16, digits));
  // Needed before the two loads, as they name the files relative to the search path and without
  // the extension.
  engine::FileUtils::sharedFileUtils()->setSearchPaths({folder.path()});
  QZUISpriteFrameCache::getInstance()->loadMPKFile("ui/common_x_new");
  QZUISpriteFrameCache::getInstance()->loadMPKFile("ui/number_x_new");
}

// Sets no search path of its own and relies on the one left by loadUIAtlases(), so both need the
// same folder.
void loadCharacterAtlases(const QZTempDir& folder) {
  folder.write("ui/charactor_x_new.mpk", atlas(32, 16, {{"5", 0, 0, 20, 10, kTitleColor}}));
  folder.write("ui/small_pic_x_new.mpk", atlas(32, 16,
                                               {{"NpcMissionState2", 0, 0, 10, 12, kMissionColor},
                                                {"NpcType0", 10, 0, 14, 16, kNpcTypeColor}}));
  QZUISpriteFrameCache::getInstance()->loadMPKFile("ui/charactor_x_new");
  QZUISpriteFrameCache::getInstance()->loadMPKFile("ui/small_pic_x_new");
}

void dropUIAtlases() {
  QZUISpriteFrameCache::destroyInstance();
}

}  // namespace actortest
