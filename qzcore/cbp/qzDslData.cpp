/*
 * Reads values out of decoded records for native callers and for Lua. A lookup first resolves its
 * schema node, through field() for a table view or element() for an array view, then reads at
 * m_pData plus the field's offset, or plus index times element size. Nested tables and arrays are
 * stored as views inside the record, so the getters return pointers into that memory and allocate
 * nothing. Such pointers are good only while the record memory and the schema tree both live.
 */
#include "qzcore/cbp/qzDslData.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <lua.h>
}
#include <tolua++.h>

#include "common/log/QZLog.h"

namespace {

const char* nodeName(const DSLNode* pNode) {
  return pNode ? pNode->getName() : "";
}
const char* textOrNull(const char* s) {
  return s ? s : "(null)";
}

// The slot holds the address of the text, not its characters.
const char* readPointer(const char* p) {
  const char* pText;
  memcpy(&pText, p, sizeof(pText));
  return pText;
}

// Leaves exactly one value on the stack: the height is compared afterwards, so nil takes the place
// when the view is invalid or the push added nothing.
void pushView(lua_State* L, DSLData* pView) {
  int nTop = lua_gettop(L);
  if (pView != nullptr && pView->isValid()) tolua_pushusertype(L, pView, DSLDATA_SCRIPT_TYPE);
  if (lua_gettop(L) == nTop) lua_pushnil(L);
}

}  // namespace

// Widening to double is exact for each type handled. DSL_BYTE and DSL_CHAR differ only in sign:
// the byte 0xFF reads as 255 for the first and -1 for the second.
double DSLData::readNumber(const char* p, uint16_t wType) {
  switch (wType) {
    case DSL_INT: {
      int32_t v;
      memcpy(&v, p, sizeof(v));
      return v;
    }
    case DSL_FLOAT: {
      float v;
      memcpy(&v, p, sizeof(v));
      return v;
    }
    case DSL_DOUBLE: {
      double v;
      memcpy(&v, p, sizeof(v));
      return v;
    }
    case DSL_WORD: {
      uint16_t v;
      memcpy(&v, p, sizeof(v));
      return v;
    }
    case DSL_BYTE:
      return static_cast<unsigned char>(*p);
    case DSL_CHAR:
      return static_cast<signed char>(*p);
    default:
      return 0;
  }
}

// Null for an array view too, so the element's declaration is not mistaken for a field.
DSLNode* DSLData::field(const char* szName) {
  if (!isValid() || m_pNode->m_wType != DSL_TABLE || szName == nullptr) return nullptr;
  return m_pNode->getDSLByName(szName);
}

// The declaration shared by the elements; its m_nSize is the distance between them. Callers test
// the result before they read m_nCount, which a table view does not have.
DSLNode* DSLData::element() {
  if (!isValid() || m_pNode->m_wType != DSL_ARRAY || m_pNode->m_vChildren.empty()) return nullptr;
  return &m_pNode->m_vChildren[0];
}

bool DSLData::getBool(const char* szName) {
  DSLNode* f = field(szName);
  return f != nullptr && f->m_wType == DSL_BOOL && m_pData[f->m_nOffset] != 0;
}

double DSLData::getNumber(const char* szName) {
  DSLNode* f = field(szName);
  if (f == nullptr || !f->isNumeric()) return 0;
  return readNumber(m_pData + f->m_nOffset, f->m_wType);
}

// An invalid view gives null, while a missing, mistyped or null text gives the empty string, so
// callers can tell the two apart.
const char* DSLData::getString(const char* szName) {
  if (!isValid()) return nullptr;
  DSLNode* f = field(szName);
  if (f == nullptr || f->m_wType != DSL_STRING) return "";
  const char* pText = readPointer(m_pData + f->m_nOffset);
  return pText ? pText : "";
}

// Only an invalid view is logged; a missing field or one of another type gives null silently. The
// result points at the view in this record's own slot.
DSLData* DSLData::childData(const char* szName, int nType, const char* szCaller) {
  if (!isValid()) {
    QZSingleton<QZLog>::get_instance().error(
        " ... DSLData::%s(szName) err szName: %s , _pNode name: %s", szCaller, textOrNull(szName),
        nodeName(m_pNode));
    return nullptr;
  }
  DSLNode* f = field(szName);
  if (f == nullptr || f->m_wType != nType) return nullptr;
  return reinterpret_cast<DSLData*>(m_pData + f->m_nOffset);
}

DSLData* DSLData::getTableData(const char* szName) {
  return childData(szName, DSL_TABLE, "getTableData");
}

DSLData* DSLData::getArrayData(const char* szName) {
  return childData(szName, DSL_ARRAY, "getArrayData");
}

unsigned DSLData::getArraySize() {
  if (!isValid() || m_pNode->m_wType != DSL_ARRAY) return 0;
  return m_nCount;
}

DSLData* DSLData::getObjectByIndex(int nIndex) {
  DSLNode* e = element();
  if (e == nullptr || !e->isContainer() || nIndex < 0 || static_cast<uint32_t>(nIndex) >= m_nCount)
    return nullptr;
  // A container element begins with its view, so with 32-byte elements index 3 is read at byte 96.
  // The cast to size_t comes before the multiplication, which keeps the product out of int range
  // limits.
  return reinterpret_cast<DSLData*>(m_pData + static_cast<size_t>(nIndex) * e->m_nSize);
}

double DSLData::getNumberByIndex(int nIndex) {
  if (!isValid()) {
    QZSingleton<QZLog>::get_instance().error(
        " ... DSLData::getNumberByIndex(int IN index) err index: %d , _pNode name: %s", nIndex,
        nodeName(m_pNode));
    return 0;
  }
  DSLNode* e = element();
  if (e == nullptr || !e->isNumeric() || nIndex < 0 || static_cast<uint32_t>(nIndex) >= m_nCount)
    return 0;
  return readNumber(m_pData + static_cast<size_t>(nIndex) * e->m_nSize, e->m_wType);
}

const char* DSLData::getStringByIndex(int nIndex) {
  if (!isValid()) {
    QZSingleton<QZLog>::get_instance().error(
        " ... DSLData::getStringByIndex(int IN index) err index: %d , _pNode name: %s", nIndex,
        nodeName(m_pNode));
    return nullptr;
  }
  DSLNode* e = element();
  if (e == nullptr || e->m_wType != DSL_STRING || nIndex < 0 ||
      static_cast<uint32_t>(nIndex) >= m_nCount)
    return nullptr;
  return readPointer(m_pData + static_cast<size_t>(nIndex) * e->m_nSize);
}

DSLData* DSLData::find(const char* szName, double dValue) {
  DSLNode* e = element();
  if (e == nullptr || e->m_wType != DSL_TABLE) return nullptr;
  // The value comes from scripts: only an in-range number is used as an index.
  if (dValue >= 0 && dValue < static_cast<double>(m_nCount)) {
    // The index is only a guess that the comparison must confirm. With ids 2, 1, 2 a search for 2
    // returns element 2 at once, although element 0 matches as well.
    DSLData* pRow = getObjectByIndex(static_cast<int>(dValue));
    if (pRow != nullptr && pRow->getNumber(szName) == dValue) return pRow;
  }
  for (uint32_t i = 0; i < m_nCount; ++i) {
    DSLData* pRow = getObjectByIndex(static_cast<int>(i));
    if (pRow->getNumber(szName) == dValue) return pRow;
  }
  return nullptr;
}

DSLData* DSLData::sfind(const char* szName, const char* szValue) {
  DSLNode* e = element();
  if (e == nullptr || e->m_wType != DSL_TABLE || szValue == nullptr) return nullptr;
  for (uint32_t i = 0; i < m_nCount; ++i) {
    DSLData* pRow = getObjectByIndex(static_cast<int>(i));
    // A row without this text field reads as the empty string, so an empty szValue matches it.
    const char* pText = pRow->getString(szName);
    if (pText != nullptr && strcmp(pText, szValue) == 0) return pRow;
  }
  return nullptr;
}

int DSLData::__index(lua_State* L, const char* szKey) {
  if (!isValid() || szKey == nullptr) {
    lua_pushnil(L);
    return 1;
  }

  if (DSLNode* f = field(szKey)) {
    switch (f->m_wType) {
      case DSL_BOOL:
        lua_pushboolean(L, getBool(szKey));
        return 1;
      case DSL_STRING:
        lua_pushstring(L, getString(szKey));
        return 1;
      case DSL_TABLE:
      case DSL_ARRAY:
        pushView(L, reinterpret_cast<DSLData*>(m_pData + f->m_nOffset));
        return 1;
      case DSL_NONE:
        break;
      default:
        lua_pushnumber(L, getNumber(szKey));
        return 1;
    }
  }

  if (DSLNode* e = element()) {
    // Leading decimal digits, as atoi reads them; no digits read as 0.
    long nIndex = strtol(szKey, nullptr, 10);
    if (nIndex >= 0 && static_cast<unsigned long>(nIndex) < m_nCount) {
      const char* p = m_pData + static_cast<size_t>(nIndex) * e->m_nSize;
      if (e->isNumeric()) {
        lua_pushnumber(L, readNumber(p, e->m_wType));
        return 1;
      }
      if (e->isContainer()) {
        pushView(L, reinterpret_cast<DSLData*>(const_cast<char*>(p)));
        return 1;
      }
      if (e->m_wType == DSL_STRING) {
        const char* pText = readPointer(p);
        // An empty array element gives nil, whereas an empty string field above gives the empty
        // string.
        if (pText != nullptr && *pText != '\0')
          lua_pushstring(L, pText);
        else
          lua_pushnil(L);
        return 1;
      }
    }
  }
  lua_pushnil(L);
  return 1;
}
