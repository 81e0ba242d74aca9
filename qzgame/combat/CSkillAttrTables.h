#pragma once
// What a buff (attribute) type 0..175 is: its value kind (AttrDataTypes: 5 an
// integer, 7 a float) and whether it works as a calculated modifier
// (AttrNeedCalc 1) or through the buff system's periodic effect step (0).
// Types come from data tables and server records, so the tables are read
// only through these range-checked accessors.
#include <cstdint>

class CSkillAttrTables {
 public:
  static constexpr int kTypeCount = 176;
  static constexpr int32_t kInteger = 5;
  static constexpr int32_t kFloat = 7;

  static bool isValidType(int nType) { return nType >= 0 && nType < kTypeCount; }
  // 5 or 7; 0 with a log line outside 0..175.
  static int32_t AttrDataType(int nType);
  static bool isFloatType(int nType) { return AttrDataType(nType) == kFloat; }
  // 0 or 1; 1 (no periodic effect) with a log line outside 0..175.
  static uint8_t AttrNeedCalc(int nType);

 private:
  static const int32_t AttrDataTypes[kTypeCount];
  static const uint8_t AttrNeedCalc_[kTypeCount];
};
