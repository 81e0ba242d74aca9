#ifndef QZCORE_CORE_QZSCRIPTVALUE_H
#define QZCORE_CORE_QZSCRIPTVALUE_H

// A tagged script value (integer, float, boolean, string, dictionary, array)
// as native code hands tables to scripts and takes them back: the 'a' and 't'
// letters of callGlobalLuaFunction.

#include <map>
#include <memory>
#include <string>
#include <vector>

class QZScriptValue;
typedef std::vector<QZScriptValue> QZScriptValueArray;
typedef std::map<std::string, QZScriptValue> QZScriptValueDict;

struct lua_State;

class QZScriptValue {
 public:
  enum Type { TYPE_NIL, TYPE_INT, TYPE_FLOAT, TYPE_BOOL, TYPE_STRING, TYPE_DICT, TYPE_ARRAY };

  QZScriptValue() = default;
  static QZScriptValue intValue(int n);
  static QZScriptValue floatValue(double d);
  static QZScriptValue boolValue(bool b);
  static QZScriptValue stringValue(const std::string& s);
  static QZScriptValue dictValue(const QZScriptValueDict& d);
  static QZScriptValue arrayValue(const QZScriptValueArray& a);

  Type getType() const { return m_eType; }
  int intValue() const { return m_nInt; }
  double floatValue() const { return m_dFloat; }
  bool boolValue() const { return m_bBool; }
  const std::string& stringValue() const { return m_szString; }
  const QZScriptValueDict& dictValue() const;
  const QZScriptValueArray& arrayValue() const;

  bool operator==(const QZScriptValue& o) const;

  // Pushes the value onto the script stack: arrays as tables indexed from 1,
  // dictionaries as tables keyed by text. False when the stack cannot grow.
  bool push(lua_State* L) const;
  static bool pushArray(lua_State* L, const QZScriptValueArray& a);
  static bool pushDict(lua_State* L, const QZScriptValueDict& d);

 private:
  Type m_eType = TYPE_NIL;
  int m_nInt = 0;
  double m_dFloat = 0;
  bool m_bBool = false;
  std::string m_szString;
  std::shared_ptr<QZScriptValueDict> m_pDict;
  std::shared_ptr<QZScriptValueArray> m_pArray;
};

#endif
