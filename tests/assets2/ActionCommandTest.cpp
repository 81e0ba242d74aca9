// Action records read from a data table: numbers truncated toward zero, and
// only the interval pairs of exactly two numbers kept.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "qzcore/cbp/qzCbpReader.h"
#include "qzcore/mdp/ActionCommand.h"
#include "tests/support/QZCbpWriter.h"

using qztest::CbpItem;

TEST(ActionCommand, FromADataTableRecord) {
  const std::string schema =
      "array<table<double nFrameStart, double nFrameCount, double nActionTime, bool bOneDir,"
      " array<array<double>> frameInterval>> rows";
  // Of these three entries only the first and last hold exactly two numbers. Their values are
  // joined into one flat list, so the record yields 2, 120, -3, 80 and the middle entry adds
  // nothing, not even its first two numbers.
  CbpItem pairs = CbpItem::box("frameInterval",
                               {CbpItem::box("", {CbpItem::num("", 2), CbpItem::num("", 120.9)}),
                                CbpItem::box("", {CbpItem::num("", 1), CbpItem::num("", 2),
                                                  CbpItem::num("", 3)}),  // skipped
                                CbpItem::box("", {CbpItem::num("", -3.7), CbpItem::num("", 80)})});
  CbpItem row = CbpItem::box(
      "", {CbpItem::num("nFrameStart", 8.9), CbpItem::num("nFrameCount", 4),
           CbpItem::num("nActionTime", -600.5), CbpItem::boolean("bOneDir", true), pairs});
  // Every field but the start is absent here, which must leave the interval list empty.
  CbpItem bare = CbpItem::box("", {CbpItem::num("nFrameStart", 1)});
  // A plain C++ cast of a double outside the int32 range, or of NaN, is undefined behaviour, so
  // the conversion has to handle these values before casting.
  CbpItem wild =
      CbpItem::box("", {CbpItem::num("nFrameStart", 1e12), CbpItem::num("nFrameCount", -1e12),
                        CbpItem::num("nActionTime", std::nan(""))});
  std::string s = schema;
  std::string file = qztest::cbpFile(qztest::cbpBody(CbpItem::box("rows", {row, bare, wild})));
  QZCBPReader reader;
  // Zero means the load succeeded; the rows read below depend on it, so a failure ends the test
  // here.
  ASSERT_EQ(reader.loadData(s, file.data(), uint32_t(file.size()), "actions.cbp"), 0);
  DSLData* rows = reader.getDSLData();
  ActionCommand a(rows->getObjectByIndex(0));
  // Rounding to nearest would give 9 here.
  EXPECT_EQ(a.nFrameStart, 8);
  EXPECT_EQ(a.nFrameCount, 4);
  // Rounding down would give -601; truncation drops the half toward zero.
  EXPECT_EQ(a.nActionTime, -600);
  EXPECT_TRUE(a.bOneDir);
  EXPECT_EQ(a.vFrameInterval, (std::vector<int32_t>{2, 120, -3, 80}));
  ActionCommand b(rows->getObjectByIndex(1));
  EXPECT_EQ(b.nFrameStart, 1);
  EXPECT_TRUE(b.vFrameInterval.empty());
  ActionCommand c(rows->getObjectByIndex(2));  // out of range and NaN: clamped, 0
  EXPECT_EQ(c.nFrameStart, INT32_MAX);
  EXPECT_EQ(c.nFrameCount, INT32_MIN);
  EXPECT_EQ(c.nActionTime, 0);
  ActionCommand copy = a;
  EXPECT_EQ(copy.vFrameInterval, a.vFrameInterval);
  // A null record is accepted and leaves the frame count at zero.
  ActionCommand none(nullptr);
  EXPECT_EQ(none.nFrameCount, 0);
  ActionCommand plain(3, 5, 900, false);
  EXPECT_EQ(plain.nActionTime, 900);
}
