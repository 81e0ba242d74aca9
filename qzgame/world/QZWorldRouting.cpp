/*
 * Takes two bytes off the front of a message, lets at most one world handler read on from there,
 * and passes the same buffer to Lua. Handler and script share one read position, so whatever a
 * handler consumes is gone for the script. The buffer is only borrowed: script values pointing to
 * it are invalidated before the function returns.
 */
#include "qzgame/world/QZWorldRouting.h"

#include "common/base/QZStreamBuffer.h"
#include "common/log/QZLog.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "platform/engine/ScriptBinding.h"
#include "qzcore/core/qzLuaFunction.h"
#include "qzgame/world/QZGameWorld.h"

namespace qzworld {

bool routeServerMessage(QZGameWorld* pWorld, QZStreamBuffer* pMsg, int* pLeft) {
  if (pWorld == nullptr || pMsg == nullptr) return false;
  if (!pMsg->is_read_able()) {
    QZSingleton<QZLog>::get_instance().error(" ... server message without a category dropped");
    return false;
  }
  const int nCategory = pMsg->is_read_able() ? pMsg->readUnsignedChar() : 0;
  const uint16_t wSubId = pMsg->is_read_able() ? pMsg->readUnsignedChar() : 0;
  int nResult = 0;
  switch (nCategory) {
    case 0:
      nResult = pWorld->onNetMessage(wSubId, pMsg);
      break;
    case 4:
      nResult = pWorld->catchBuffMsg(wSubId, pMsg);
      break;
    case 5:
      nResult = pWorld->catchSkillMsg(wSubId, pMsg);
      break;
    case 15:
      pWorld->onDropMsg(wSubId, pMsg);
      break;
    case 35:
      pWorld->catchTrafficMsg(wSubId, pMsg);
      break;
    default:
      break;
  }
  // Categories 15 and 35 and the unlisted ones leave nResult at 0, so they cannot keep a message
  // from the scripts.
  if (nResult != 0) return false;
  // Measured before the call, because the script may read further and shrink the count.
  if (pLeft != nullptr) *pLeft = pMsg->get_data_size();
  callGlobalLuaFunction("onServerMessage", "iip>", nCategory, int(wSubId),
                        static_cast<void*>(pMsg));
  // The body goes back to the parser's pool: a buffer value a script made
  // of it (tolua.cast) and kept is invalid from now on.
  if (engine::LuaStack* pStack = engine::LuaEngine::defaultEngine()->getLuaStack())
    engine::script::invalidatePointerValue(pStack->getLuaState(), pMsg, "QZStreamBuffer");
  return true;
}

}  // namespace qzworld
