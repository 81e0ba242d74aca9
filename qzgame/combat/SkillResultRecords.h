#pragma once
// The two records a skill result travels in: the parameters of one dispatch
// (who casts, who is hit, which row or ready-made result, the act's cell and
// the flags an act pass carries from result to result), and the compact
// result that near attacks and burning cells hand over instead of a row.
#include <cstdint>

#include "platform/engine/Object.h"

class DSLData;

// A ready-made result (kinds 3 and 4 only). Allocated by its producer and
// deleted by the dispatch once handed over.
struct tagSkillResult {
  uint8_t type = 0;  // the result kind
  int32_t interval = 0;
  int32_t delay = 0;
  int32_t value = 0;
  int32_t rate = 0;
  uint8_t ignoreTargetDis = 0;
};

struct tagSkillResultParam {
  uint64_t casterId = 0;
  uint64_t targetId = 0;  // 0: no target
  DSLData* resultRow = nullptr;
  // Owned by the dispatch from the moment it is handed over; it is deleted
  // (or moved into a delayed message) and the field nulled.
  tagSkillResult* record = nullptr;
  int32_t skillId = 0;
  uint16_t x = 0;
  uint16_t y = 0;
  uint8_t ignoreDefence = 0;
  uint8_t ignoreMaxDropHp = 0;
  uint8_t useRecord = 0;  // 1: kind and numbers come from record
};

// A result record held by a delayed entity message: the message retains the
// object, so the record goes with the message whether it is carried out,
// dropped, purged or destroyed with its actor.
class CSkillResultHolder : public engine::Object {
 public:
  // Autoreleased; takes the record.
  static CSkillResultHolder* create(tagSkillResult* pRecord);
  ~CSkillResultHolder() override;
  const tagSkillResult* getRecord() const { return m_pRecord; }
  // Hands the record over (null when taken already).
  tagSkillResult* take();

 private:
  explicit CSkillResultHolder(tagSkillResult* pRecord) : m_pRecord(pRecord) {}
  tagSkillResult* m_pRecord;
};
