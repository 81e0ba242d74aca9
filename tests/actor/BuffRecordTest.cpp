// The buff record: the wire record read whole and cut at every byte, the
// merge of a newer buff of the same kind, and the giver's reference.
#include <gtest/gtest.h>

#include <string>

#include "common/base/QZStreamBuffer.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/QZDynamicBuff.h"

namespace {

// One record as the server writes it.
std::string record(uint16_t id, uint8_t type, uint8_t group, int32_t end, const std::string& name,
                   int32_t value, uint16_t interval, uint8_t icon, uint8_t display,
                   uint8_t status) {
  // The field order and widths here are the wire layout the reader must match: two bytes of id,
  // one each of type and group, four of end time, then the name.
  QZStreamBuffer* b = QZStreamBuffer::alloc_buffer(0);
  *b << id << type << group << end;
  b->writeString(name.c_str());
  *b << uint8_t(0xEE) << value << interval << icon << display << status;
  // The size is passed because the record holds zero bytes (id 12 has a zero high byte), where a
  // plain C string would stop.
  std::string out(b->get_data_ptr(), size_t(b->get_data_size()));
  b->release();
  return out;
}

// Takes the bytes by value so that the stream has a writable copy, which is gone on return: the
// buff may keep no pointer into it. The caller owns the one reference to the result.
QZDynamicBuff* readBuff(std::string bytes) {
  QZStreamBuffer* body = QZStreamBuffer::attach(&bytes[0], int(bytes.size()));
  QZDynamicBuff* buff = new QZDynamicBuff(body);
  body->release();
  return buff;
}

TEST(BuffRecord, ReadsTheWireRecord) {
  QZDynamicBuff* b = readBuff(record(12, 170, 2, 30000, "stone skin", -50, 1000, 3, 4, 1));
  EXPECT_EQ(b->GetId(), 12);
  EXPECT_EQ(b->btType, 170);
  EXPECT_EQ(b->btGroup, 2);
  EXPECT_EQ(b->GetRemainTime(), 30000);
  EXPECT_EQ(b->sBuffName, "stone skin");
  EXPECT_EQ(b->getIntValue(), -50);
  EXPECT_EQ(b->wInterval, 1000);
  EXPECT_EQ(b->icon, 3);
  EXPECT_EQ(b->displayId, 4);
  EXPECT_EQ(b->status, 1);
  // The record carries neither a config nor a giver, so both stay null after reading.
  EXPECT_EQ(b->pConfig, nullptr);
  EXPECT_EQ(b->getGiver(), nullptr);
  b->release();

  QZDynamicBuff* f = QZDynamicBuff::create();
  f->setFloatValue(0.25f);
  EXPECT_EQ(f->getFloatValue(), 0.25f);
  EXPECT_EQ(QZDynamicBuff(nullptr).sBuffName, "");
}

TEST(BuffRecord, ABodyCutAnywhereLeavesTheRestZero) {
  const std::string full = record(0xFFFF, 9, 8, -1, "ab", 7, 0xFFFF, 6, 5, 4);
  for (size_t cut = 0; cut <= full.size(); ++cut) {
    SCOPED_TRACE(cut);
    QZDynamicBuff* b = readBuff(full.substr(0, cut));
    // The last field is whole only in the whole record.
    EXPECT_EQ(b->status, cut == full.size() ? 4 : 0);
    if (cut < 2) {
      // With one byte of 0xFFFF present, it lands in the low half and the missing high half reads
      // as 0, giving 0xFF.
      EXPECT_EQ(b->GetId(), cut == 0 ? 0 : 0xFF);
    }
    // Eight bytes precede the name, so a cut below 11 leaves at most two bytes of its field.
    if (cut < 11) {
      EXPECT_EQ(b->sBuffName, "");
    }
    if (cut < 16) {
      EXPECT_EQ(b->wInterval, 0);
    }
    b->release();
  }
}

TEST(BuffRecord, CopyBuffTakesTheTimesAndLooks) {
  // The two records differ in every field, so each check below shows which one a value came from.
  QZDynamicBuff* held = readBuff(record(1, 5, 6, 100, "old", 10, 1, 1, 1, 1));
  QZDynamicBuff* fresh = readBuff(record(2, 7, 8, 900, "new", 20, 2, 2, 2, 2));
  held->copyBuff(fresh);
  EXPECT_EQ(held->GetRemainTime(), 900);
  EXPECT_EQ(held->GetId(), 2);
  EXPECT_EQ(held->wInterval, 2);
  EXPECT_EQ(held->icon, 2);
  EXPECT_EQ(held->displayId, 2);
  EXPECT_EQ(held->status, 2);
  EXPECT_EQ(held->sBuffName, "old");  // name, type, group and value stay
  EXPECT_EQ(held->btType, 5);
  EXPECT_EQ(held->btGroup, 6);
  EXPECT_EQ(held->getIntValue(), 10);
  held->release();
  fresh->release();
}

TEST(BuffRecord, TheGiverIsHeldUntilReplaced) {
  BaseActor* a = new BaseActor(1);
  BaseActor* b = new BaseActor(2);
  QZDynamicBuff* buff = new QZDynamicBuff();
  buff->setGiver(a);
  // One reference from new, one from the buff.
  EXPECT_EQ(a->retainCount(), 2u);
  buff->setGiver(a);  // the same giver again keeps one reference
  EXPECT_EQ(a->retainCount(), 2u);
  buff->setGiver(b);
  EXPECT_EQ(a->retainCount(), 1u);
  EXPECT_EQ(b->retainCount(), 2u);
  // This is the buff's last reference; its destruction gives up the giver, so b falls from 2 to 1.
  buff->release();
  EXPECT_EQ(b->retainCount(), 1u);
  a->release();
  b->release();
}

}  // namespace
