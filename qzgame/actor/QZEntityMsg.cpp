/*
 * Implements a message whose parameter slots carry a kind tag beside their value. Writers go
 * through slotFor and clearSlot, so a slot's old content is given up before the new one is stored;
 * readers go through readable, which checks the range and the tag. Only objects are reference
 * counted, and the destructor releases those still held.
 */
#include "qzgame/actor/QZEntityMsg.h"

#include "common/base/QZSingleton.h"
#include "common/log/QZLog.h"
#include "qzgame/actor/BaseActor.h"

namespace {
// Indexed by SlotKind, so the order must match the enum and a new kind needs a name here.
const char* const kKindNames[] = {"none", "integer", "row", "skill", "object"};
}

QZEntityMsg* QZEntityMsg::create(int nType, uint64_t qwTarget) {
  QZEntityMsg* pMsg = new QZEntityMsg(nType, qwTarget);
  pMsg->autorelease();
  return pMsg;
}

QZEntityMsg* QZEntityMsg::create(int nType) {
  // The cast picks the id overload; a plain 0 would be ambiguous, as it also converts to a null
  // BaseActor pointer.
  return create(nType, uint64_t(0));
}

QZEntityMsg* QZEntityMsg::create(int nType, BaseActor* pActor) {
  QZEntityMsg* pMsg = new QZEntityMsg(nType, pActor);
  pMsg->autorelease();
  return pMsg;
}

QZEntityMsg::QZEntityMsg(int nType, BaseActor* pActor)
    : QZEntityMsg(nType, pActor ? pActor->getServerRecog() : 0) {}

QZEntityMsg::QZEntityMsg(int nType, uint64_t qwTarget)
    : m_nType(nType), m_bDone(false), m_bPosted(false), m_dwDueTime(0), m_qwTarget(qwTarget) {
  // The slots must be set up before any writer runs, because clearSlot reads the kind to decide
  // whether to release.
  for (Slot& s : m_param) {
    s.kind = kSlotNone;
    s.p = nullptr;
  }
}

QZEntityMsg::~QZEntityMsg() {
  for (Slot& s : m_param) clearSlot(s);
}

// Resetting the kind and pointer means a second clear releases nothing. Rows and skills are simply
// forgotten, as the message holds no reference to them.
void QZEntityMsg::clearSlot(Slot& slot) {
  if (slot.kind == kSlotObject && slot.p != nullptr)
    static_cast<engine::Object*>(slot.p)->release();
  slot.kind = kSlotNone;
  slot.p = nullptr;
}

// The range check shared by the writers; szWhat names the calling writer in the log line.
QZEntityMsg::Slot* QZEntityMsg::slotFor(int nSlot, const char* szWhat) {
  if (nSlot < 0 || nSlot >= kSlotCount) {
    QZSingleton<QZLog>::get_instance().error(" ... QZEntityMsg::%s slot %d out of range, type: %d",
                                             szWhat, nSlot, m_nType);
    return nullptr;
  }
  return &m_param[nSlot];
}

void QZEntityMsg::setInt(int nSlot, int32_t nValue) {
  Slot* s = slotFor(nSlot, "setInt");
  if (s == nullptr) return;
  // Must come before the write: it may have an object to release, and it resets the pointer that
  // shares storage with n.
  clearSlot(*s);
  s->kind = kSlotInt;
  s->n = nValue;
}

void QZEntityMsg::setRow(int nSlot, DSLData* pRow) {
  Slot* s = slotFor(nSlot, "setRow");
  if (s == nullptr) return;
  clearSlot(*s);
  s->kind = kSlotRow;
  s->p = pRow;
}

void QZEntityMsg::setSkill(int nSlot, QZUserSkill* pSkill) {
  Slot* s = slotFor(nSlot, "setSkill");
  if (s == nullptr) return;
  clearSlot(*s);
  s->kind = kSlotSkill;
  s->p = pSkill;
}

void QZEntityMsg::setObject(int nSlot, engine::Object* pObject) {
  Slot* s = slotFor(nSlot, "setObject");
  if (s == nullptr) return;
  if (pObject != nullptr) pObject->retain();  // before the old one goes: it may be the same
  clearSlot(*s);
  // A null object still marks the slot as an object slot, so reading it as an integer fails,
  // unlike an unset slot.
  s->kind = kSlotObject;
  s->p = pObject;
}

// Asks for the kind without logging, so a caller can probe a slot before choosing a reader.
QZEntityMsg::SlotKind QZEntityMsg::getSlotKind(int nSlot) const {
  if (nSlot < 0 || nSlot >= kSlotCount) return kSlotNone;
  return m_param[nSlot].kind;
}

const QZEntityMsg::Slot* QZEntityMsg::readable(int nSlot, SlotKind kind) const {
  if (nSlot < 0 || nSlot >= kSlotCount) {
    QZSingleton<QZLog>::get_instance().error(" ... QZEntityMsg slot %d out of range, type: %d",
                                             nSlot, m_nType);
    return nullptr;
  }
  const Slot& s = m_param[nSlot];
  // An unset slot passes for any kind, so the readers return true with 0 or null for it; null is
  // returned only for a bad index or another kind.
  if (s.kind != kind && s.kind != kSlotNone) {
    QZSingleton<QZLog>::get_instance().error(
        " ... QZEntityMsg slot %d holds %s, read as %s, type: %d", nSlot, kKindNames[s.kind],
        kKindNames[kind], m_nType);
    return nullptr;
  }
  return &s;
}

bool QZEntityMsg::getInt(int nSlot, int32_t& nOut) const {
  const Slot* s = readable(nSlot, kSlotInt);
  // The kind is tested again because an unset slot has p as its last written member, not n. The
  // pointer readers need no such test: an unset slot's p is already null.
  nOut = (s && s->kind == kSlotInt) ? s->n : 0;
  return s != nullptr;
}

bool QZEntityMsg::getRow(int nSlot, DSLData*& pOut) const {
  const Slot* s = readable(nSlot, kSlotRow);
  pOut = s ? static_cast<DSLData*>(s->p) : nullptr;
  return s != nullptr;
}

bool QZEntityMsg::getSkill(int nSlot, QZUserSkill*& pOut) const {
  const Slot* s = readable(nSlot, kSlotSkill);
  pOut = s ? static_cast<QZUserSkill*>(s->p) : nullptr;
  return s != nullptr;
}

bool QZEntityMsg::getObject(int nSlot, engine::Object*& pOut) const {
  const Slot* s = readable(nSlot, kSlotObject);
  // The object is handed out without a retain, so a caller that keeps it past the message's life
  // must retain it.
  pOut = s ? static_cast<engine::Object*>(s->p) : nullptr;
  return s != nullptr;
}
