// Integer and double values boxed as engine objects.
#pragma once

#include "platform/engine/Object.h"

namespace engine {

// A mutable box compared by type and value. The cast in isEqual gives null for a null or
// differently typed object, so an Integer 3 does not equal a Double 3.0.
class Integer : public Object {
 public:
  explicit Integer(int value) : m_nValue(value) {}
  static Integer* create(int value) {
    // The box is autoreleased, so retain it to keep it.
    Integer* box = new Integer(value);
    box->autorelease();
    return box;
  }
  int getValue() const { return m_nValue; }
  void setValue(int value) { m_nValue = value; }
  bool isEqual(const Object* other) const override {
    const Integer* o = dynamic_cast<const Integer*>(other);
    return o && o->m_nValue == m_nValue;
  }

 private:
  int m_nValue;
};

class Double : public Object {
 public:
  explicit Double(double value) : m_dValue(value) {}
  static Double* create(double value) {
    Double* box = new Double(value);
    box->autorelease();
    return box;
  }
  double getValue() const { return m_dValue; }
  void setValue(double value) { m_dValue = value; }
  bool isEqual(const Object* other) const override {
    const Double* o = dynamic_cast<const Double*>(other);
    // Exact comparison without tolerance: 0.1 + 0.2 does not equal 0.3, and NaN does not equal
    // itself.
    return o && o->m_dValue == m_dValue;
  }

 private:
  double m_dValue;
};

}  // namespace engine
