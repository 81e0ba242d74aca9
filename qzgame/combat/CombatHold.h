#pragma once
// Keeps an engine object alive for the length of a scope: code that calls
// into the scripts holds what it still uses after the call. Casts and
// results call into scripts (every HP change reaches them), and a script
// may let go of the caster, the target or a learned skill meanwhile; an
// actor's events and the local player's path ends reach them too.
#include "platform/engine/Object.h"

template <typename T>
class CombatHold {
 public:
  explicit CombatHold(T* p) : m_p(p) {
    if (m_p != nullptr) m_p->retain();
  }
  ~CombatHold() {
    if (m_p != nullptr) m_p->release();
  }
  CombatHold(const CombatHold&) = delete;
  CombatHold& operator=(const CombatHold&) = delete;
  T* get() const { return m_p; }
  T* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }

 private:
  T* m_p;
};
