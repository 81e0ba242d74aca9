/*
 * Creates buffs, either empty or filled from a server message, and manages the two members that
 * need care. The value is kept as 32 raw bits that can be read as an integer or a float, and the
 * giver is a counted reference held until it is replaced or the buff is destroyed.
 */
#include "qzgame/actor/QZDynamicBuff.h"

#include <cstring>

#include "common/base/QZStreamBuffer.h"
#include "qzgame/actor/BaseActor.h"

namespace {

// The next little-endian value, 0 when the body has ended (a value cut by
// the end keeps the bytes that were there).
template <typename T>
T next(QZStreamBuffer* pBody) {
  T v = 0;
  *pBody >> v;
  return v;
}

}  // namespace

QZDynamicBuff* QZDynamicBuff::create() {
  QZDynamicBuff* p = new QZDynamicBuff();
  // The caller must retain the buff to keep it beyond the current autorelease pool.
  p->autorelease();
  return p;
}

QZDynamicBuff::QZDynamicBuff()
    : endTime(0),
      wBuffId(0),
      wInterval(0),
      btType(0),
      btGroup(0),
      icon(0),
      displayId(0),
      status(0),
      pConfig(nullptr),
      wActWait(0),
      dwTwice(0),
      mCreateTime(0),
      bSetVest(false),
      wAuxParam(0),
      m_dwValue(0),
      mGiver(nullptr) {}

// Delegating first gives every field its zero, so a null body still leaves a valid empty buff.
QZDynamicBuff::QZDynamicBuff(QZStreamBuffer* pBody) : QZDynamicBuff() {
  readFrom(pBody);
}

QZDynamicBuff::~QZDynamicBuff() {
  engine::safeRelease(mGiver);
}

// Each read advances the body, so the order of these lines is the wire format; even the reserved
// byte must be consumed, or the value and all later fields would shift.
void QZDynamicBuff::readFrom(QZStreamBuffer* pBody) {
  if (pBody == nullptr) return;
  wBuffId = next<unsigned short>(pBody);
  btType = next<unsigned char>(pBody);
  btGroup = next<unsigned char>(pBody);
  endTime = next<int>(pBody);
  if (pBody->is_read_able()) *pBody >> sBuffName;
  (void)next<unsigned char>(pBody);  // reserved
  m_dwValue = uint32_t(next<int>(pBody));
  wInterval = next<unsigned short>(pBody);
  icon = next<unsigned char>(pBody);
  displayId = next<unsigned char>(pBody);
  status = next<unsigned char>(pBody);
}

void QZDynamicBuff::copyBuff(const QZDynamicBuff* pOther) {
  if (pOther == nullptr || pOther == this) return;
  endTime = pOther->endTime;
  wBuffId = pOther->wBuffId;
  wInterval = pOther->wInterval;
  icon = pOther->icon;
  displayId = pOther->displayId;
  status = pOther->status;
}

void QZDynamicBuff::setGiver(BaseActor* pGiver) {
  // Retaining first matters when the same giver is set again: if this buff held the last
  // reference, releasing first would destroy it.
  if (pGiver != nullptr) pGiver->retain();
  engine::safeRelease(mGiver);
  mGiver = pGiver;
}

int32_t QZDynamicBuff::getIntValue() const {
  return int32_t(m_dwValue);
}

void QZDynamicBuff::setIntValue(int32_t n) {
  m_dwValue = uint32_t(n);
}

float QZDynamicBuff::getFloatValue() const {
  float f;
  // Copies the bits without converting: 1.0f is stored as 0x3F800000, which getIntValue would
  // return as 1065353216. The caller must know which kind was stored.
  std::memcpy(&f, &m_dwValue, sizeof f);
  return f;
}

void QZDynamicBuff::setFloatValue(float f) {
  std::memcpy(&m_dwValue, &f, sizeof f);
}
