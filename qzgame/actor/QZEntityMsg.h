#pragma once
// A delayed message about an actor: a type, the server id of the actor it
// is about, a due time in world milliseconds and eight parameter slots. A
// slot holds one tagged value (an integer, a data-table row, a learned
// skill or an engine object) and is read through the accessor of its kind:
// a slot read as another kind than it holds answers false with a log line,
// so an integer posted by a script is never taken for a pointer.
//
// Engine objects in slots are retained by the message. Rows and skills are
// not owned (tables live for the run, skills belong to their subsystem).
#include <cstdint>

#include "platform/engine/Object.h"

class BaseActor;
class DSLData;
class QZUserSkill;

class QZEntityMsg : public engine::Object {
 public:
  enum SlotKind : uint8_t { kSlotNone = 0, kSlotInt, kSlotRow, kSlotSkill, kSlotObject };
  static constexpr int kSlotCount = 8;

  // Entity message types.
  enum Type : int32_t {
    kSkillResult = 1,
    kEffectReport = 2,
    kSceneEffect = 3,
    kHpChange = 4,
    kDeath = 10,
    kActRange = 13,
  };

  // Autoreleased; every field zero but the type and the target id.
  static QZEntityMsg* create(int nType, uint64_t qwTarget);
  static QZEntityMsg* create(int nType);
  // The actor's server id as the target id.
  static QZEntityMsg* create(int nType, BaseActor* pActor);

  explicit QZEntityMsg(int nType, uint64_t qwTarget = 0);
  QZEntityMsg(int nType, BaseActor* pActor);
  ~QZEntityMsg() override;

  // Writers; a slot outside 0-7 is logged and nothing changes.
  void setInt(int nSlot, int32_t nValue);
  void setRow(int nSlot, DSLData* pRow);
  void setSkill(int nSlot, QZUserSkill* pSkill);
  void setObject(int nSlot, engine::Object* pObject);

  // kSlotNone for an unset slot or one outside 0-7.
  SlotKind getSlotKind(int nSlot) const;
  // Readers: true with the value when the slot holds that kind; an unset
  // slot reads as 0 or null. False with a log line for a slot of another
  // kind or outside 0-7 (the output is then 0 or null).
  bool getInt(int nSlot, int32_t& nOut) const;
  bool getRow(int nSlot, DSLData*& pOut) const;
  bool getSkill(int nSlot, QZUserSkill*& pOut) const;
  bool getObject(int nSlot, engine::Object*& pOut) const;

  int32_t m_nType;
  bool m_bDone;
  bool m_bPosted;
  // Before posting the delay in ms (0: at once), after posting the world
  // time it is due at.
  uint32_t m_dwDueTime;
  uint64_t m_qwTarget;

 private:
  struct Slot {
    SlotKind kind;
    union {
      int32_t n;
      void* p;
    };
  };
  Slot* slotFor(int nSlot, const char* szWhat);
  const Slot* readable(int nSlot, SlotKind kind) const;
  void clearSlot(Slot& slot);

  Slot m_param[kSlotCount];
};
