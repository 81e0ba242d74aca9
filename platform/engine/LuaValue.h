// A tagged script value (integer, float, boolean, string, dictionary,
// array, engine object) and its containers, for passing values between
// native code and scripts.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace engine {

class Object;
class LuaValue;

typedef std::vector<LuaValue> LuaValueArray;
typedef std::map<std::string, LuaValue> LuaValueDict;

class LuaValue {
 public:
  enum Type { kTypeInt, kTypeFloat, kTypeBoolean, kTypeString, kTypeDict, kTypeArray, kTypeObject };

  LuaValue() = default;
  static LuaValue intValue(int value);
  static LuaValue floatValue(float value);
  static LuaValue booleanValue(bool value);
  static LuaValue stringValue(const std::string& value);
  static LuaValue dictValue(const LuaValueDict& value);
  static LuaValue arrayValue(const LuaValueArray& value);
  // The object is not retained; typeName is its script type.
  static LuaValue objectValue(Object* object, const char* typeName);

  Type getType() const { return m_eType; }
  int intValue() const { return m_nInt; }
  float floatValue() const { return m_fFloat; }
  bool booleanValue() const { return m_bBool; }
  const std::string& stringValue() const { return m_strString; }
  const LuaValueDict& dictValue() const { return m_dict; }
  const LuaValueArray& arrayValue() const { return m_array; }
  Object* objectValue() const { return m_pObject; }
  const std::string& objectTypeName() const { return m_strObjectType; }

 private:
  Type m_eType = kTypeInt;
  int m_nInt = 0;
  float m_fFloat = 0.f;
  bool m_bBool = false;
  std::string m_strString;
  LuaValueDict m_dict;
  LuaValueArray m_array;
  Object* m_pObject = nullptr;
  std::string m_strObjectType;
};

}  // namespace engine
