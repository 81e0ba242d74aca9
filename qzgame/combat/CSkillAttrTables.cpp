/*
 * Answers two questions about a buff type by direct table lookup, with the type as index. Both
 * lookups check the range first and log a bad type, then return a fallback, so a bad record costs
 * a log line and not a read outside the table.
 */
#include "qzgame/combat/CSkillAttrTables.h"

#include "common/base/QZSingleton.h"
#include "common/log/QZLog.h"

// The number ending each row is the index of its first entry: type 45 is 13 places into row 32, a
// 5. The size is fixed, so a forgotten entry would compile and leave 0 at the end.
const int32_t CSkillAttrTables::AttrDataTypes[kTypeCount] = {
    5, 5, 7, 5, 7, 5, 7, 5, 7, 5, 7, 5, 7, 5, 7, 5,  // 0
    7, 5, 7, 5, 7, 5, 7, 5, 7, 5, 7, 5, 7, 5, 7, 5,  // 16
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 5, 7, 5,  // 32
    7, 5, 7, 5, 7, 5, 7, 5, 7, 5, 7, 5, 5, 5, 5, 5,  // 48
    5, 5, 5, 5, 5, 7, 5, 5, 7, 5, 7, 5, 7, 5, 7, 5,  // 64
    7, 5, 5, 5, 7, 5, 5, 5, 7, 5, 7, 5, 5, 5, 5, 5,  // 80
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,  // 96
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,  // 112
    5, 5, 5, 5, 5, 5, 5, 5, 5, 7, 5, 5, 5, 5, 5, 5,  // 128
    5, 5, 7, 7, 7, 7, 5, 5, 7, 5, 7, 5, 7, 5, 5, 5,  // 144
    5, 7, 5, 5, 5, 5, 5, 5, 5, 5, 5, 7, 5, 7, 5, 5,  // 160
};

const uint8_t CSkillAttrTables::AttrNeedCalc_[kTypeCount] = {
    0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 16
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 32
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0,  // 48
    0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 64
    1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0,  // 80
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 96
    0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 112
    1, 1, 1, 1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1,  // 128
    1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1,  // 144
    0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1,  // 160
};

// The fallback 0 equals neither kInteger nor kFloat, so isFloatType is false for a bad type, yet
// that does not make it an integer.
int32_t CSkillAttrTables::AttrDataType(int nType) {
  if (!isValidType(nType)) {
    QZSingleton<QZLog>::get_instance().error(" ... AttrDataTypes type %d out of range", nType);
    return 0;
  }
  return AttrDataTypes[nType];
}

uint8_t CSkillAttrTables::AttrNeedCalc(int nType) {
  if (!isValidType(nType)) {
    QZSingleton<QZLog>::get_instance().error(" ... AttrNeedCalc type %d out of range", nType);
    return 1;
  }
  return AttrNeedCalc_[nType];
}
