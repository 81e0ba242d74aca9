#pragma once
// The work posted to an actor: an ActorMessage on one of its two queues
// (carried out on a later tick of the actor), the extra data of a special
// move, and one step of an attack sequence.
//
// Ownership: a poster hands one reference of each object to the message
// (a fresh object, or an autoreleased one it retained once). Queues keep
// shallow copies; the actor dispatches a copy of the front entry, calls
// destory() on the copy (each object released once) and erases the entry.
#include <cstdint>

#include "platform/engine/Object.h"

struct SpecialMoveInfo {
  uint16_t m_wSpeed = 0;      // ms per cell
  bool m_bReverse = false;    // move against the facing direction
  bool m_bAltAction = false;  // play ACT_SPRINT2 instead of ACT_SPRINT
};

class ActorMessage : public engine::Object {
 public:
  ActorMessage(int nType, int nParam1, int nParam2, int nParam3, const SpecialMoveInfo& move);
  ActorMessage(int nType, int nParam1, int nParam2, int nParam3, engine::Object* pObject1 = nullptr,
               engine::Object* pObject2 = nullptr, engine::Object* pObject3 = nullptr);
  // Shallow: the objects are neither retained nor released.
  ActorMessage(const ActorMessage& other);
  ActorMessage& operator=(const ActorMessage& other);
  // Releases nothing; destory() hands the references back.
  ~ActorMessage() override = default;

  // Releases each object once and forgets it.
  void destory();

  SpecialMoveInfo m_specialMove;
  int32_t m_nType;
  int32_t m_nParam1;  // as a rule the target cell x
  int32_t m_nParam2;  // as a rule the target cell y
  int32_t m_nParam3;  // as a rule a direction or a count
  engine::Object* m_pObject1;
  engine::Object* m_pObject2;
  engine::Object* m_pObject3;
};

// One step of an attack sequence: the actor plays ACT_HIT1 + m_btAct and,
// when m_wEffect is set, attaches that skill effect in m_btEffectType mode.
class SkillAction : public engine::Object {
 public:
  SkillAction(uint8_t btAct, uint16_t wEffect);
  SkillAction(const SkillAction& other);
  SkillAction& operator=(const SkillAction& other);

  uint8_t m_btAct;
  uint16_t m_wEffect;
  uint8_t m_btEffectType;
};
