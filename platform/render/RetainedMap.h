// Caches of objects by name that hold one reference to each object: the
// steps the texture, sprite-frame and shader caches share. The objects are
// engine objects (retain, release, retainCount); null names find nothing.
// Lookups by C string compare in place (no key string is built).
#pragma once

#include <map>
#include <string>

namespace engine {

template <typename T>
using RetainedMap = std::map<std::string, T*, std::less<>>;

// Keeps the object under the name (a reference of the map's own), releasing
// the one it replaces.
template <typename T>
void retainedPut(RetainedMap<T>& map, const char* name, T* object) {
  if (!object || !name) return;
  object->retain();
  auto found = map.find(name);
  if (found != map.end()) {
    found->second->release();
    found->second = object;
  } else {
    map[name] = object;
  }
}

template <typename T>
T* retainedFind(const RetainedMap<T>& map, const char* name) {
  if (!name) return nullptr;
  auto found = map.find(name);
  return found == map.end() ? nullptr : found->second;
}

template <typename T>
void retainedErase(RetainedMap<T>& map, const char* name) {
  if (!name) return;
  auto found = map.find(name);
  if (found == map.end()) return;
  found->second->release();
  map.erase(found);
}

// Releases and drops every entry whose object the test picks.
template <typename T, typename Test>
void retainedEraseIf(RetainedMap<T>& map, Test picks) {
  for (auto it = map.begin(); it != map.end();) {
    if (picks(it->second)) {
      it->second->release();
      it = map.erase(it);
    } else {
      ++it;
    }
  }
}

// Releases and drops the entries only the map still holds.
template <typename T>
void retainedEraseUnused(RetainedMap<T>& map) {
  retainedEraseIf(map, [](T* object) { return object->retainCount() == 1; });
}

template <typename T>
void retainedClear(RetainedMap<T>& map) {
  for (auto& entry : map) entry.second->release();
  map.clear();
}

}  // namespace engine
