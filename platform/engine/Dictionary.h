// A map from int or text keys to engine objects. The kind of key is fixed
// by the first insertion; the dictionary holds a reference to each value,
// and replacing a value releases the old one.
#pragma once

#include <map>
#include <string>

#include "platform/engine/Object.h"

namespace engine {

class Array;

class Dictionary : public Object {
 public:
  enum KeyType { kKeyNone, kKeyInt, kKeyString };

  Dictionary() = default;
  ~Dictionary() override;

  static Dictionary* create();
  // A new dictionary with the same keys and values (each retained once more).
  static Dictionary* createWithDictionary(const Dictionary* other);

  unsigned int count() const;
  KeyType getKeyType() const { return m_keyType; }

  // Null values are ignored; a key of the other kind is refused with a log line.
  void setObject(Object* object, const std::string& key);
  void setObject(Object* object, int key);
  Object* objectForKey(const std::string& key) const;
  Object* objectForKey(int key) const;
  void removeObjectForKey(const std::string& key);
  void removeObjectForKey(int key);
  void removeAllObjects();

  // Autoreleased arrays of String (text keys) or Integer (int keys).
  Array* allKeys() const;
  Array* allKeysForObject(const Object* object) const;

  Dictionary* copy() const { return createWithDictionary(this); }

  const std::map<int, Object*>& intEntries() const { return m_intMap; }
  const std::map<std::string, Object*>& stringEntries() const { return m_stringMap; }

 private:
  bool takeKeyType(KeyType type);

  KeyType m_keyType = kKeyNone;
  std::map<int, Object*> m_intMap;
  std::map<std::string, Object*> m_stringMap;
};

}  // namespace engine
