/*
 * Builds tagged values through one factory per type. Each starts from a default value and sets the
 * tag and the matching member, so the rest keep their defaults and getters never convert:
 * intValue(5).floatValue() is 0. Dictionaries and arrays are copied in.
 */
#include "platform/engine/LuaValue.h"

namespace engine {

LuaValue LuaValue::intValue(int value) {
  LuaValue v;
  v.m_eType = kTypeInt;
  v.m_nInt = value;
  return v;
}

LuaValue LuaValue::floatValue(float value) {
  LuaValue v;
  v.m_eType = kTypeFloat;
  v.m_fFloat = value;
  return v;
}

LuaValue LuaValue::booleanValue(bool value) {
  LuaValue v;
  v.m_eType = kTypeBoolean;
  v.m_bBool = value;
  return v;
}

LuaValue LuaValue::stringValue(const std::string& value) {
  LuaValue v;
  v.m_eType = kTypeString;
  v.m_strString = value;
  return v;
}

LuaValue LuaValue::dictValue(const LuaValueDict& value) {
  LuaValue v;
  v.m_eType = kTypeDict;
  v.m_dict = value;
  return v;
}

LuaValue LuaValue::arrayValue(const LuaValueArray& value) {
  LuaValue v;
  v.m_eType = kTypeArray;
  v.m_array = value;
  return v;
}

LuaValue LuaValue::objectValue(Object* object, const char* typeName) {
  LuaValue v;
  v.m_eType = kTypeObject;
  v.m_pObject = object;
  // A std::string cannot be built from a null pointer, so a null name becomes empty.
  v.m_strObjectType = typeName ? typeName : "";
  return v;
}

}  // namespace engine
