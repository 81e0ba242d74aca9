#pragma once
// Reads back every view of a decoded CBP table, so that the sanitizers see
// each access the decoder's layout allows (bounded in depth and width).
#include <cstring>

#include "qzcore/cbp/qzCbpReader.h"

namespace qzfuzz {

inline double walk(DSLData* v, int depth) {
  if (v == nullptr || !v->isValid() || depth > 8) return 0;
  double sum = 0;
  DSLNode* node = v->m_pNode;
  if (node->m_wType == DSL_ARRAY) {
    unsigned n = v->getArraySize();
    for (unsigned i = 0; i < n && i < 64; ++i) {
      sum += v->getNumberByIndex(static_cast<int>(i));
      if (const char* s = v->getStringByIndex(static_cast<int>(i))) sum += strlen(s);
      sum += walk(v->getObjectByIndex(static_cast<int>(i)), depth + 1);
    }
    if (v->find("id", 1) != nullptr) sum += 1;
    if (v->sfind("name", "a") != nullptr) sum += 1;
    return sum;
  }
  for (DSLNode& f : node->m_vChildren) {
    const char* name = f.getName();
    sum += v->getNumber(name) + v->getBool(name) + strlen(v->getString(name));
    sum += walk(v->getTableData(name), depth + 1);
    sum += walk(v->getArrayData(name), depth + 1);
  }
  return sum;
}

}  // namespace qzfuzz
