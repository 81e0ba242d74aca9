/*
 * Draws a 128 x 96 picture atlas in memory, writes it and a click sound to a temporary folder on
 * first use, and loads it around each test. SetUp gets the folder from files() and puts it on the
 * search path before loading, because the atlas is asked for by its relative name. The pictures
 * and the digit colours tests compare against come from the same digitColor(). TearDown takes the
 * frames out of the shared cache again, which would otherwise carry them into the next test.
 */
#include "tests/gui/ControlTest.h"

#include <vector>

#include "platform/engine/AudioEngine.h"
#include "platform/engine/FileUtils.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/Texture2D.h"
#include "qzcore/core/qzGameSounds.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "tests/support/PackageWriter.h"
#include "tests/support/TempDir.h"

namespace controltest {

const char* const kControls = "ui/controls";

namespace {

constexpr int kW = 128, kH = 96;

// Nothing is clipped, so the rectangle must lie inside kW x kH. Pixels are row by row, four bytes
// each: (1, 2) starts at byte (2 * 128 + 1) * 4 = 1028.
void fill(std::vector<uint8_t>& px, int x, int y, int w, int h, RGBA c) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) {
      uint8_t* p = &px[(static_cast<size_t>(j) * kW + i) * 4];
      p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b), p[3] = uint8_t(c.a);
    }
}

std::string atlasBytes() {
  std::vector<uint8_t> px(kW * kH * 4, 0);
  for (int d = 0; d < 10; ++d) fill(px, d * 4, 0, 4, 6, digitColor(d));
  fill(px, 0, 8, 120, 40, guitest::kGreen);
  fill(px, 0, 50, 20, 10, guitest::kBlue);
  fill(px, 20, 50, 20, 10, guitest::kRed);
  fill(px, 0, 62, 24, 24, guitest::kRed);
  fill(px, 30, 62, 30, 26, guitest::kWhite);
  QZMpkSpec spec;
  // Position and size of each frame repeat the fill() calls above; change both together.
  spec.frames = {{"digits", 0, 0, 0, 0, 40, 6, 0},      {"button", 0, 0, 0, 8, 120, 40, 0},
                 {"pressed", 0, 0, 0, 50, 20, 10, 0},   {"selected", 0, 0, 20, 50, 20, 10, 0},
                 {"check_box", 0, 0, 0, 62, 24, 24, 0}, {"check_mark", 0, 0, 30, 62, 30, 26, 0}};
  spec.image = QZPackageWriter::png(kW, kH, px, true);
  return QZPackageWriter::mpk(spec);
}

// The atlas and the click sound (sound type 3), written once per process.
const QZTempDir& files() {
  // A static object, so the folder goes at exit.
  static const QZTempDir dir("qzcontrols");
  // The initialiser of a local static runs on the first call only, so later tests reuse the
  // written files.
  static const bool s_bWritten = [] {
    dir.write(std::string(kControls) + ".mpk", atlasBytes());
    dir.write(GameSounds::soundPath(3, 0), "ID3 click");
    return true;
  }();
  (void)s_bWritten;
  return dir;
}

}  // namespace

std::string controlFrame(const char* name) {
  return std::string(kControls) + "/" + name + ".png";
}

RGBA digitColor(int digit) {
  return RGBA{255, 255, 20 * digit, 255};
}

void QZControlTest::SetUp() {
  guitest::QZGuiTest::SetUp();
  // A fatal failure in the base SetUp only leaves that function, so it has to be checked here.
  if (HasFatalFailure()) return;
  engine::FileUtils::sharedFileUtils()->addSearchPath(files().path() + "/");
  QZUISpriteFrameCache::getInstance()->loadMPKFile(kControls);
  engine::SpriteFrame* digits =
      QZUISpriteFrameCache::getInstance()->spriteFrameByName(controlFrame("digits").c_str());
  ASSERT_NE(digits, nullptr) << "the control atlas did not load";
  // Digit cells touch each other; nearest sampling keeps neighbouring colours from blending at
  // their edges.
  digits->getTexture()->setAliasTexParameters();
  engine::AudioEngine::end();
}

void QZControlTest::TearDown() {
  guitest::QZGuiTest::TearDown();
  QZUISpriteFrameCache::getInstance()->removeFromMPK(kControls);
}

std::string QZControlTest::folder() const {
  return files().path();
}

unsigned QZControlTest::soundsPlayed() const {
  return engine::AudioEngine::sharedEngine()->getEffectsPlayed();
}

}  // namespace controltest
