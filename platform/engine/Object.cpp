/*
 * Gives every object a unique id and a starting count of one, which belongs to its creator, and
 * destroys it when release takes the last reference.
 */
#include "platform/engine/Object.h"

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/ScriptEngineProtocol.h"

namespace engine {

namespace {
std::atomic<unsigned int> g_nextObjectId{0};
}

Object::Object() : m_uID(++g_nextObjectId), m_nLuaID(0), m_nRefCount(1) {
  if (m_uID == 0) m_uID = ++g_nextObjectId;  // skip 0 after a wrap
}

Object::~Object() {
  // Derived parts are already destroyed here, so the pointer serves the bridge as an identity
  // only.
  if (m_nLuaID != 0) {
    if (ScriptEngineProtocol* script = ScriptEngineManager::getScriptEngine()) {
      script->removeScriptObjectByObject(this);
    }
  }
}

void Object::retain() {
  int before = m_nRefCount.fetch_add(1, std::memory_order_relaxed);
  if (before <= 0) engineLog(kLogError, "retain of an object without references (id %u)", m_uID);
}

void Object::release() {
  // Acquire-release makes writes by threads that released earlier visible to the one that deletes.
  int before = m_nRefCount.fetch_sub(1, std::memory_order_acq_rel);
  if (before == 1) {
    delete this;
  } else if (before <= 0) {
    engineLog(kLogError, "release of an object without references (id %u)", m_uID);
  }
}

Object* Object::autorelease() {
  AutoreleasePool::sharedPool()->addObject(this);
  return this;
}

}  // namespace engine
