#pragma once
// One buff on an actor: what the server reports inside its buff messages
// (and what the buff system builds locally). The actor queue's buff
// messages carry it and the actor's buff list holds it.
//
// Wire record (little-endian), read by the body constructor:
//   u16 wBuffId, u8 btType, u8 btGroup, i32 endTime,
//   text sBuffName (only while bytes remain), u8 reserved,
//   32-bit value, u16 wInterval, u8 icon, u8 displayId, u8 status.
// A body shorter than the record leaves the missing fields 0 (the name
// empty); a text is a 16-bit length, the bytes and a zero byte.
#include <cstdint>
#include <string>

#include "platform/engine/Object.h"

class BaseActor;
class DSLData;
class QZStreamBuffer;

class QZDynamicBuff : public engine::Object {
 public:
  // An empty buff, autoreleased.
  static QZDynamicBuff* create();
  QZDynamicBuff();
  // The empty buff, then the wire record read from the body (a null body
  // leaves it empty).
  explicit QZDynamicBuff(QZStreamBuffer* pBody);
  ~QZDynamicBuff() override;
  QZDynamicBuff(const QZDynamicBuff&) = delete;
  QZDynamicBuff& operator=(const QZDynamicBuff&) = delete;

  // Reads the wire record into the buff (fields past the body's end stay
  // as they were set by the caller, 0 for a fresh buff).
  void readFrom(QZStreamBuffer* pBody);
  // Takes over the remaining time, end time, id, interval, icon, display id
  // and status of another buff (the merge of a buff of the same type and
  // group); name, type, group and the rest stay.
  void copyBuff(const QZDynamicBuff* pOther);
  // Retains the new giver before releasing the old one.
  void setGiver(BaseActor* pGiver);
  BaseActor* getGiver() const { return mGiver; }

  int32_t GetRemainTime() const { return endTime; }
  uint16_t GetId() const { return wBuffId; }

  // The value: a signed integer, or a float for attributes of float type.
  int32_t getIntValue() const;
  void setIntValue(int32_t n);
  float getFloatValue() const;
  void setFloatValue(float f);

  std::string sBuffName;
  int32_t endTime;
  uint16_t wBuffId;
  uint16_t wInterval;
  uint8_t btType;
  uint8_t btGroup;
  uint8_t icon;
  uint8_t displayId;
  uint8_t status;
  DSLData* pConfig;  // the row of "buff" (not owned)
  uint16_t wActWait;
  int32_t dwTwice;
  uint32_t mCreateTime;
  bool bSetVest;
  uint16_t wAuxParam;

 private:
  uint32_t m_dwValue;  // the value's 32 bits
  BaseActor* mGiver;   // retained
};
