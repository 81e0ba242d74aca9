#ifndef QZCORE_CBP_QZDSLDATA_H
#define QZCORE_CBP_QZDSLDATA_H

// DSLData: the read-only view into a decoded data table. A view is three
// words: the data pointer, the schema node and, for arrays, the element count.
// Table views are the first two words only (the count is never read from
// them). Views own nothing; a view is valid when both pointers are set. A
// missing or mistyped field reads as false, 0, the empty text or null.

#include <cstdint>

#include "qzcore/cbp/qzDslParser.h"

struct lua_State;

class DSLData {
 public:
  char* m_pData = nullptr;
  DSLNode* m_pNode = nullptr;
  uint32_t m_nCount = 0;

  bool isValid() const { return m_pData != nullptr && m_pNode != nullptr; }

  bool getBool(const char* szName);
  double getNumber(const char* szName);
  const char* getString(const char* szName);
  DSLData* getTableData(const char* szName);
  DSLData* getArrayData(const char* szName);

  unsigned getArraySize();
  DSLData* getObjectByIndex(int nIndex);
  double getNumberByIndex(int nIndex);
  const char* getStringByIndex(int nIndex);

  // Element of an array of tables whose number field szName equals dValue:
  // first the element at index dValue when it matches, then a scan from 0.
  DSLData* find(const char* szName, double dValue);
  // First element of an array of tables whose text field szName equals szValue.
  DSLData* sfind(const char* szName, const char* szValue);

  // Pushes exactly one script value for the key (script type "DSLData" for
  // views); returns 1.
  int __index(lua_State* L, const char* szKey);

  // Reads a numeric value of the given type at p (unaligned).
  static double readNumber(const char* p, uint16_t wType);

 private:
  DSLNode* field(const char* szName);
  // The view of a table or array field; szCaller names the asking method in
  // the log line of an invalid view.
  DSLData* childData(const char* szName, int nType, const char* szCaller);
  DSLNode* element();
};

static_assert(sizeof(DSLData) == kDSLArrayViewSize, "array view size");

// Script type name of DSLData views.
#define DSLDATA_SCRIPT_TYPE "DSLData"

#endif
