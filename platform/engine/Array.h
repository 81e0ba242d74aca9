// An ordered sequence of engine objects; the array holds a reference to
// each entry (an object present twice is held twice).
#pragma once

#include <cstddef>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {

class Array : public Object {
 public:
  static constexpr unsigned int kNotFound = 0xffffffffu;

  Array() = default;
  ~Array() override;

  static Array* create();
  static Array* createWithCapacity(unsigned int capacity);
  // A new array holding the same objects (each retained once more).
  static Array* createWithArray(const Array* other);

  unsigned int count() const { return static_cast<unsigned int>(m_data.size()); }
  // Null when out of range.
  Object* objectAtIndex(unsigned int index) const;
  Object* lastObject() const { return m_data.empty() ? nullptr : m_data.back(); }
  // Index of the first entry that is the object (by pointer), or kNotFound.
  unsigned int indexOfObject(const Object* object) const;
  bool containsObject(const Object* object) const { return indexOfObject(object) != kNotFound; }

  void addObject(Object* object);  // null is ignored
  void addObjectsFromArray(const Array* other);
  // An index past the end appends.
  void insertObject(Object* object, unsigned int index);
  void removeObjectAtIndex(unsigned int index);
  // Removes the first entry that is the object.
  void removeObject(Object* object);
  void removeLastObject();
  void removeAllObjects();
  void exchangeObjectAtIndex(unsigned int a, unsigned int b);
  void reserve(unsigned int capacity) { m_data.reserve(capacity); }

  // A shallow copy, autoreleased.
  Array* copy() const { return createWithArray(this); }

  Object* const* begin() const { return m_data.data(); }
  Object* const* end() const { return m_data.data() + m_data.size(); }

 private:
  std::vector<Object*> m_data;
};

}  // namespace engine
