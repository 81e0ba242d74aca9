/*
 * Carries queued actor work and attack steps as plain values that queues can copy freely. Copying
 * duplicates the object pointers without touching reference counts, so several copies may name the
 * same object while a single reference stands behind it. destory() is therefore called on just one
 * of them.
 */
#include "qzgame/actor/ActorMessage.h"

ActorMessage::ActorMessage(int nType, int nParam1, int nParam2, int nParam3,
                           const SpecialMoveInfo& move)
    : m_specialMove(move),
      m_nType(nType),
      m_nParam1(nParam1),
      m_nParam2(nParam2),
      m_nParam3(nParam3),
      m_pObject1(nullptr),
      m_pObject2(nullptr),
      m_pObject3(nullptr) {}

ActorMessage::ActorMessage(int nType, int nParam1, int nParam2, int nParam3,
                           engine::Object* pObject1, engine::Object* pObject2,
                           engine::Object* pObject3)
    : m_nType(nType),
      m_nParam1(nParam1),
      m_nParam2(nParam2),
      m_nParam3(nParam3),
      m_pObject1(pObject1),
      m_pObject2(pObject2),
      m_pObject3(pObject3) {}

// The base is default-constructed and the assignment leaves it alone, so a copy has its own
// reference count instead of the source's.
ActorMessage::ActorMessage(const ActorMessage& other) : engine::Object() {
  *this = other;
}

ActorMessage& ActorMessage::operator=(const ActorMessage& other) {
  m_specialMove = other.m_specialMove;
  m_nType = other.m_nType;
  m_nParam1 = other.m_nParam1;
  m_nParam2 = other.m_nParam2;
  m_nParam3 = other.m_nParam3;
  m_pObject1 = other.m_pObject1;
  m_pObject2 = other.m_pObject2;
  m_pObject3 = other.m_pObject3;
  return *this;
}

// Other copies keep their pointers after this and must be dropped without a second call.
void ActorMessage::destory() {
  engine::safeRelease(m_pObject1);
  engine::safeRelease(m_pObject2);
  engine::safeRelease(m_pObject3);
}

// Effect mode 1 is the default, a chop effect on the body root.
SkillAction::SkillAction(uint8_t btAct, uint16_t wEffect)
    : m_btAct(btAct), m_wEffect(wEffect), m_btEffectType(1) {}

SkillAction::SkillAction(const SkillAction& other) : engine::Object() {
  *this = other;
}

SkillAction& SkillAction::operator=(const SkillAction& other) {
  m_btAct = other.m_btAct;
  m_wEffect = other.m_wEffect;
  m_btEffectType = other.m_btEffectType;
  return *this;
}
