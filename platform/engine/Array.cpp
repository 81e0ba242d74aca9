/*
 * Wraps a vector of reference-counted objects, pairing a retain on each insertion with a release
 * on each removal. Null is never stored, so a null from objectAtIndex means the index was out of
 * range. Removals take the entry out of the vector before releasing it.
 */
#include "platform/engine/Array.h"

#include <utility>

namespace engine {

Array::~Array() {
  removeAllObjects();
}

Array* Array::create() {
  Array* a = new Array();
  a->autorelease();
  return a;
}

Array* Array::createWithCapacity(unsigned int capacity) {
  Array* a = create();
  // Only memory is reserved; the count stays 0.
  a->reserve(capacity);
  return a;
}

Array* Array::createWithArray(const Array* other) {
  Array* a = create();
  if (other) a->addObjectsFromArray(other);
  return a;
}

Object* Array::objectAtIndex(unsigned int index) const {
  return index < m_data.size() ? m_data[index] : nullptr;
}

unsigned int Array::indexOfObject(const Object* object) const {
  for (size_t i = 0; i < m_data.size(); ++i) {
    if (m_data[i] == object) return static_cast<unsigned int>(i);
  }
  return kNotFound;
}

void Array::addObject(Object* object) {
  if (!object) return;
  object->retain();
  m_data.push_back(object);
}

void Array::addObjectsFromArray(const Array* other) {
  if (!other || other == this) {
    if (other == this) {
      // Appending while iterating over m_data could reallocate it and invalidate the iterators, so
      // a copy is walked: [a, b] becomes [a, b, a, b].
      std::vector<Object*> same = m_data;
      for (Object* o : same) addObject(o);
    }
    return;
  }
  for (Object* o : other->m_data) addObject(o);
}

void Array::insertObject(Object* object, unsigned int index) {
  if (!object) return;
  object->retain();
  if (index >= m_data.size()) {
    m_data.push_back(object);
  } else {
    m_data.insert(m_data.begin() + index, object);
  }
}

void Array::removeObjectAtIndex(unsigned int index) {
  if (index >= m_data.size()) return;
  Object* o = m_data[index];
  m_data.erase(m_data.begin() + index);
  o->release();  // after the erase: the release may reach this array again
}

void Array::removeObject(Object* object) {
  unsigned int i = indexOfObject(object);
  if (i != kNotFound) removeObjectAtIndex(i);
}

void Array::removeLastObject() {
  if (!m_data.empty()) removeObjectAtIndex(count() - 1);
}

void Array::removeAllObjects() {
  std::vector<Object*> old;
  // The array is already empty when the releases start, so code they trigger cannot touch the list
  // being walked.
  old.swap(m_data);
  for (Object* o : old) o->release();
}

void Array::exchangeObjectAtIndex(unsigned int a, unsigned int b) {
  // Both references stay in the array, so no retain or release is needed; an index out of range
  // changes nothing.
  if (a < m_data.size() && b < m_data.size()) std::swap(m_data[a], m_data[b]);
}

}  // namespace engine
