/*
 * Builds tagged values and turns them into Lua values on a script stack. pushValue handles the
 * plain types itself and sends containers to pushDictAt or pushArrayAt, which call it back for
 * each element with the depth raised by one. A push that succeeds leaves exactly one new value on
 * the stack; one that fails removes what it had put there, so the caller finds the stack at its
 * old height.
 */
#include "qzcore/core/qzScriptValue.h"

extern "C" {
#include <lua.h>
}

namespace {
// Nesting a script table may have when pushed.
constexpr int kMaxDepth = 64;

bool pushValue(lua_State* L, const QZScriptValue& v, int depth);

bool pushArrayAt(lua_State* L, const QZScriptValueArray& a, int depth) {
  // The outermost table has depth 0, so 65 nested tables pass and a 66th fails the whole push. The
  // three slots cover a table, a key and a value.
  if (depth > kMaxDepth || !lua_checkstack(L, 3)) return false;
  lua_createtable(L, static_cast<int>(a.size()), 0);
  int i = 1;
  for (const QZScriptValue& v : a) {
    if (!pushValue(L, v, depth + 1)) {
      // The failed element left nothing behind, so the unfinished table is on top.
      lua_pop(L, 1);
      return false;
    }
    // Pops the value and stores it at i, starting from 1. A nil element uses up its index but
    // leaves a hole in the table.
    lua_rawseti(L, -2, i++);
  }
  return true;
}

bool pushDictAt(lua_State* L, const QZScriptValueDict& d, int depth) {
  if (depth > kMaxDepth || !lua_checkstack(L, 3)) return false;
  lua_createtable(L, 0, static_cast<int>(d.size()));
  for (const auto& entry : d) {
    // Passing the length keeps zero bytes inside a key.
    lua_pushlstring(L, entry.first.data(), entry.first.size());
    if (!pushValue(L, entry.second, depth + 1)) {
      // Two values go here: the key and the unfinished table.
      lua_pop(L, 2);
      return false;
    }
    lua_rawset(L, -3);
  }
  return true;
}

bool pushValue(lua_State* L, const QZScriptValue& v, int depth) {
  // Reserves the slot for a plain value; containers reserve their own again.
  if (!lua_checkstack(L, 1)) return false;
  switch (v.getType()) {
    case QZScriptValue::TYPE_INT: lua_pushinteger(L, v.intValue()); return true;
    case QZScriptValue::TYPE_FLOAT: lua_pushnumber(L, v.floatValue()); return true;
    case QZScriptValue::TYPE_BOOL: lua_pushboolean(L, v.boolValue()); return true;
    case QZScriptValue::TYPE_STRING:
      lua_pushlstring(L, v.stringValue().data(), v.stringValue().size());
      return true;
    case QZScriptValue::TYPE_DICT: return pushDictAt(L, v.dictValue(), depth);
    case QZScriptValue::TYPE_ARRAY: return pushArrayAt(L, v.arrayValue(), depth);
    default: lua_pushnil(L); return true;
  }
}

// Returned by reference when a value holds no container, so the accessors work on every type
// without a null check.
const QZScriptValueDict s_emptyDict;
const QZScriptValueArray s_emptyArray;

}  // namespace

QZScriptValue QZScriptValue::intValue(int n) {
  QZScriptValue v;
  v.m_eType = TYPE_INT;
  v.m_nInt = n;
  return v;
}

QZScriptValue QZScriptValue::floatValue(double d) {
  QZScriptValue v;
  v.m_eType = TYPE_FLOAT;
  v.m_dFloat = d;
  return v;
}

QZScriptValue QZScriptValue::boolValue(bool b) {
  QZScriptValue v;
  v.m_eType = TYPE_BOOL;
  v.m_bBool = b;
  return v;
}

QZScriptValue QZScriptValue::stringValue(const std::string& s) {
  QZScriptValue v;
  v.m_eType = TYPE_STRING;
  v.m_szString = s;
  return v;
}

QZScriptValue QZScriptValue::dictValue(const QZScriptValueDict& d) {
  QZScriptValue v;
  v.m_eType = TYPE_DICT;
  // Copies the caller's dictionary once. Copies of the resulting value then share it, which works
  // because the accessors give out const references.
  v.m_pDict = std::make_shared<QZScriptValueDict>(d);
  return v;
}

QZScriptValue QZScriptValue::arrayValue(const QZScriptValueArray& a) {
  QZScriptValue v;
  v.m_eType = TYPE_ARRAY;
  v.m_pArray = std::make_shared<QZScriptValueArray>(a);
  return v;
}

const QZScriptValueDict& QZScriptValue::dictValue() const { return m_pDict ? *m_pDict : s_emptyDict; }

const QZScriptValueArray& QZScriptValue::arrayValue() const {
  return m_pArray ? *m_pArray : s_emptyArray;
}

bool QZScriptValue::operator==(const QZScriptValue& o) const {
  // Types must match first: integer 1 and float 1.0 differ. Two nil values are equal.
  if (m_eType != o.m_eType) return false;
  switch (m_eType) {
    case TYPE_INT: return m_nInt == o.m_nInt;
    case TYPE_FLOAT: return m_dFloat == o.m_dFloat;
    case TYPE_BOOL: return m_bBool == o.m_bBool;
    case TYPE_STRING: return m_szString == o.m_szString;
    case TYPE_DICT: return dictValue() == o.dictValue();
    case TYPE_ARRAY: return arrayValue() == o.arrayValue();
    default: return true;
  }
}

bool QZScriptValue::push(lua_State* L) const { return pushValue(L, *this, 0); }

bool QZScriptValue::pushArray(lua_State* L, const QZScriptValueArray& a) { return pushArrayAt(L, a, 0); }

bool QZScriptValue::pushDict(lua_State* L, const QZScriptValueDict& d) { return pushDictAt(L, d, 0); }
