// Text formats and the default format, and the UI clock's first value.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/AutoreleasePool.h"
#include "qzgui/base/QZTextFormat.h"
#include "qzgui/base/QZTextManager.h"
#include "qzgui/base/QZUIClock.h"

using engine::Color3B;
using namespace QZGUI;

namespace {

// Read while the program loads, before any test or frame sets the clock.
const uint32_t s_uClockAtLoad = getUISecondNow();

struct TextFormatTest : ::testing::Test {
  // No frame runs in these tests, so the pool is cleared by hand to let go of the formats each
  // test created.
  void TearDown() override { engine::AutoreleasePool::sharedPool()->clear(); }
};

bool sameColor(const Color3B& a, const Color3B& b) {
  return a == b;
}

}  // namespace

TEST_F(TextFormatTest, TheClockReadsOneBeforeTheFirstFrame) {
  // Checks the stored value and not a fresh reading, since other tests in the same program may
  // have moved the clock by now.
  EXPECT_EQ(s_uClockAtLoad, 1u);
}

// The default is shared by the whole program. This test holds in any order because the one that
// changes the default puts it back before it ends.
TEST_F(TextFormatTest, TheDefaultAtLoadIsArial14White) {
  QZTextFormat* d = QZTextManager::DefaultTextFormat;
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->getFontNameText(), "Arial");
  EXPECT_EQ(d->m_nFontSize, 14);
  EXPECT_EQ(d->m_nColor, 0xFFFFFF);
  EXPECT_EQ(d->m_cAlign, Text_Format_ALIGN_LEFT);
  EXPECT_EQ(d->m_fStrokeSize, 0.0f);
  // A single reference keeps the default alive, so one release too many elsewhere would destroy it
  // for everyone.
  EXPECT_EQ(d->retainCount(), 1u);
}

TEST_F(TextFormatTest, ColoursPackAsRGB) {
  // Red goes in the high byte, then green, then blue: 18, 52 and 86 pack to 0x123456.
  QZTextFormat* f = QZTextFormat::create("SimSun", 18, (18 << 16) + (52 << 8) + 86,
                                         Text_Format_ALIGN_CENTER, 2, 0xFF8000);
  EXPECT_TRUE(sameColor(f->getEngineColor(), Color3B(18, 52, 86)));
  EXPECT_TRUE(sameColor(f->m_sStrokeColor, Color3B(255, 128, 0)));
  EXPECT_FLOAT_EQ(f->m_fStrokeSize, 2.0f);
  f->setEngineColor(Color3B(16, 32, 48));
  // Setting the colour by channels rewrites the packed number too: 16, 32 and 48 give 0x102030,
  // which is 1056816.
  EXPECT_EQ(f->m_nColor, 16 * 65536 + 32 * 256 + 48);

  QZTextFormat* t = QZTextFormat::create("Arial", 12, Color3B(1, 2, 3), Text_Format_ALIGN_RIGHT, 1,
                                         Color3B(4, 5, 6));
  EXPECT_EQ(t->m_nColor, 0x010203);
  EXPECT_TRUE(sameColor(t->m_sStrokeColor, Color3B(4, 5, 6)));
  EXPECT_EQ(colorToRGB(colorFromRGB(0xABCDEF)), 0xABCDEF);
  // The bits above the lowest 24 are dropped: 0x7F disappears and 0x12, 0x34 and 0x56 remain.
  EXPECT_TRUE(sameColor(colorFromRGB(0x7F123456), Color3B(0x12, 0x34, 0x56)));  // 8 bits each
}

TEST_F(TextFormatTest, ClonesAndTheDefaultCopyCarryNoOutline) {
  QZTextFormat* f =
      QZTextFormat::create("SimSun", 18, 0x112233, Text_Format_ALIGN_RIGHT, 3, 0xFFFFFF);
  // Both ways of getting a copy are checked against a source with a white outline of 3, so zero
  // and black cannot simply have been carried over.
  for (QZTextFormat* copy : {f->cloneFormat(), QZTextManager::GetDefaultTextFormat()}) {
    EXPECT_NE(copy, f);
    EXPECT_EQ(copy->m_fStrokeSize, 0.0f);
    EXPECT_TRUE(sameColor(copy->m_sStrokeColor, Color3B(0, 0, 0)));
  }
  QZTextFormat* clone = f->cloneFormat();
  EXPECT_STREQ(clone->getFontNameText(), "SimSun");
  EXPECT_EQ(clone->m_nFontSize, 18);
  EXPECT_EQ(clone->m_nColor, 0x112233);
  EXPECT_EQ(clone->m_cAlign, Text_Format_ALIGN_RIGHT);
  // The clone has its own storage for the name, so renaming or destroying the source leaves the
  // clone's name intact.
  EXPECT_NE(clone->m_pFontName, f->m_pFontName);
}

TEST_F(TextFormatTest, SetDefaultCopiesFontSizeAndColourOnly) {
  QZTextFormat* before = QZTextManager::DefaultTextFormat;
  QZTextFormat* next =
      QZTextFormat::create("SimSun", 18, 0x00FF00, Text_Format_ALIGN_RIGHT, 2, 0xFF0000);
  QZTextManager::SetDefaultTextFormat(*next);
  QZTextFormat* d = QZTextManager::DefaultTextFormat;
  EXPECT_EQ(d, before);  // the same object, changed in place
  EXPECT_STREQ(d->getFontNameText(), "SimSun");
  EXPECT_EQ(d->m_nFontSize, 18);
  EXPECT_EQ(d->m_nColor, 0x00FF00);
  // The source is right-aligned with an outline of 2; the default keeps its left alignment and no
  // outline.
  EXPECT_EQ(d->m_cAlign, Text_Format_ALIGN_LEFT);
  EXPECT_EQ(d->m_fStrokeSize, 0.0f);
  QZTextFormat* got = QZTextManager::GetDefaultTextFormat();
  EXPECT_STREQ(got->getFontNameText(), "SimSun");

  // The default given to itself (a script passing the default's copy back
  // does the same) keeps its name.
  QZTextManager::SetDefaultTextFormat(*d);
  // Source and target share one name buffer here, so the name must be copied before the old buffer
  // is freed.
  EXPECT_STREQ(d->getFontNameText(), "SimSun");
  // Back to the load-time default for the other tests.
  QZTextManager restore;
  // Constructing a QZTextManager is what resets the shared default; the object itself has no other
  // use here.
  EXPECT_STREQ(QZTextManager::DefaultTextFormat->getFontNameText(), "Arial");
}

TEST_F(TextFormatTest, SettingTheHeldFontNameAgainKeepsIt) {
  QZTextFormat* f = QZTextFormat::create("Arial", 10, 0, 0, 0, 0);
  // The argument points at the format's own buffer, which must still be readable while the new
  // name is made from it.
  f->setFontName(f->m_pFontName);
  EXPECT_STREQ(f->getFontNameText(), "Arial");
  f->setFontName(nullptr);
  // A null name reads back as an empty string, whether set later or given at creation, so the text
  // can be used without a null check.
  EXPECT_STREQ(f->getFontNameText(), "");
  QZTextFormat* unnamed = QZTextFormat::create(nullptr, 0, 0xFFFFFF, 0, 0, 0);
  EXPECT_STREQ(unnamed->getFontNameText(), "");
}
