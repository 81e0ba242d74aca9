#pragma once
// Null-safe reads of data-table rows for the combat code: a missing row, key
// or element reads as 0, false or null, and every number is cut toward zero
// through the one saturating conversion (qzTrunc), so a hostile table can
// make a skill do nothing but never make the code overread or overflow.
#include <cstdint>

#include "qzcore/cbp/qzDslData.h"
#include "qzgame/actor/QZTableNumber.h"

namespace CombatRow {

inline double num(DSLData* pRow, const char* szKey) {
  return pRow != nullptr ? pRow->getNumber(szKey) : 0.0;
}
inline int32_t i32(DSLData* pRow, const char* szKey) {
  return qzTrunc<int32_t>(num(pRow, szKey));
}
inline uint32_t u32(DSLData* pRow, const char* szKey) {
  return qzTrunc<uint32_t>(num(pRow, szKey));
}
inline bool flag(DSLData* pRow, const char* szKey) {
  return pRow != nullptr && pRow->getBool(szKey);
}
// The array field, or null (a missing field logs nothing).
inline DSLData* array(DSLData* pRow, const char* szKey) {
  return (pRow != nullptr && pRow->isValid()) ? pRow->getArrayData(szKey) : nullptr;
}
inline unsigned count(DSLData* pArray) {
  return pArray != nullptr ? pArray->getArraySize() : 0;
}
inline DSLData* at(DSLData* pArray, unsigned i) {
  return pArray != nullptr ? pArray->getObjectByIndex(static_cast<int>(i)) : nullptr;
}

}  // namespace CombatRow
