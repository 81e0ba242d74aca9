/*
 * Maps either integer or string keys to retained objects, with a separate ordered map for each
 * kind. The first object stored fixes the key kind through takeKeyType, and setObject refuses the
 * other kind from then on. Lookups return the stored pointer without retaining it, and the
 * template helpers keep the reference counts right for both maps.
 */
#include "platform/engine/Dictionary.h"

#include "platform/engine/Array.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Number.h"
#include "platform/engine/String.h"

namespace engine {

namespace {
template <typename Map, typename Key>
void putEntry(Map& map, const Key& key, Object* object) {
  // Retained before the old entry is released: storing the same object again under its key could
  // otherwise destroy it when the dictionary holds the last reference.
  object->retain();
  auto it = map.find(key);
  if (it == map.end()) {
    map.emplace(key, object);
  } else {
    Object* old = it->second;
    it->second = object;
    old->release();
  }
}

template <typename Map, typename Key>
void dropEntry(Map& map, const Key& key) {
  auto it = map.find(key);
  if (it == map.end()) return;
  Object* old = it->second;
  map.erase(it);
  // Released after the erase, so code run by the release finds the map without this entry.
  old->release();
}
}  // namespace

Dictionary::~Dictionary() {
  removeAllObjects();
}

Dictionary* Dictionary::create() {
  Dictionary* d = new Dictionary();
  d->autorelease();
  return d;
}

Dictionary* Dictionary::createWithDictionary(const Dictionary* other) {
  Dictionary* d = create();
  if (!other) return d;
  // Copied explicitly so that an emptied source passes on its key kind too, although no entry is
  // copied.
  d->m_keyType = other->m_keyType;
  for (const auto& e : other->m_intMap) d->setObject(e.second, e.first);
  for (const auto& e : other->m_stringMap) d->setObject(e.second, e.first);
  return d;
}

unsigned int Dictionary::count() const {
  return static_cast<unsigned int>(m_intMap.size() + m_stringMap.size());
}

bool Dictionary::takeKeyType(KeyType type) {
  if (m_keyType == kKeyNone) m_keyType = type;
  if (m_keyType != type) {
    engineLog(kLogError, "dictionary: key of the wrong kind refused");
    return false;
  }
  return true;
}

void Dictionary::setObject(Object* object, const std::string& key) {
  // The null test comes first, so a refused null does not fix the key kind.
  if (!object || !takeKeyType(kKeyString)) return;
  putEntry(m_stringMap, key, object);
}

void Dictionary::setObject(Object* object, int key) {
  if (!object || !takeKeyType(kKeyInt)) return;
  putEntry(m_intMap, key, object);
}

Object* Dictionary::objectForKey(const std::string& key) const {
  auto it = m_stringMap.find(key);
  return it == m_stringMap.end() ? nullptr : it->second;
}

Object* Dictionary::objectForKey(int key) const {
  auto it = m_intMap.find(key);
  return it == m_intMap.end() ? nullptr : it->second;
}

void Dictionary::removeObjectForKey(const std::string& key) {
  dropEntry(m_stringMap, key);
}
void Dictionary::removeObjectForKey(int key) {
  dropEntry(m_intMap, key);
}

// Both maps are emptied before any release. The key kind is kept, so a cleared dictionary still
// refuses the other kind.
void Dictionary::removeAllObjects() {
  std::map<int, Object*> ints;
  std::map<std::string, Object*> strings;
  ints.swap(m_intMap);
  strings.swap(m_stringMap);
  for (auto& e : ints) e.second->release();
  for (auto& e : strings) e.second->release();
}

Array* Dictionary::allKeys() const {
  // Null can stand for every object because setObject never stores it.
  return allKeysForObject(nullptr);
}

// Keys come back boxed as Integer or String objects in ascending map order, and an object stored
// under several keys yields each of them.
Array* Dictionary::allKeysForObject(const Object* object) const {
  Array* keys = Array::create();
  for (const auto& e : m_intMap) {
    if (!object || e.second == object) keys->addObject(Integer::create(e.first));
  }
  for (const auto& e : m_stringMap) {
    if (!object || e.second == object) keys->addObject(String::create(e.first));
  }
  return keys;
}

}  // namespace engine
