// The two natives of com.dovrant.kelmcommon.PlatformMgr through which the
// Java shell reaches the scripts. They use the script state, so they answer
// only on the thread that runs the scripts, once the scripts exist: called
// elsewhere they log an error and return a null string.
#include <jni.h>

#include <string>

#include "common/log/QZLog.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "platform/jni/JavaBridge.h"

extern "C" {
#include <lua.h>
}

namespace {

// The scripts' state, or null (logged) off their thread or before they exist.
lua_State* scriptState(const char* what) {
  auto* lua = dynamic_cast<engine::LuaEngine*>(engine::ScriptEngineManager::getScriptEngine());
  if (!lua || !engine::ScriptEngineManager::isScriptThread()) {
    QZSingleton<QZLog>::get_instance().error(
        " ... PlatformMgr.%s refused: %s", what,
        lua ? "not called on the scripts' thread" : "the scripts are not running");
    return nullptr;
  }
  return lua->getLuaStack()->getLuaState();
}

// The value at the top as a new Java string; null unless a text or number.
// The stack goes back to nTop: the shell may be answering a call that a
// script made, whose member still reads its frame.
jstring topAsJavaString(JNIEnv* env, lua_State* L, int nTop) {
  jstring result = nullptr;
  if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) {
    size_t n = 0;
    const char* text = lua_tolstring(L, -1, &n);
    result = engine::JavaBridge::newString(env, std::string(text, n));
  }
  lua_settop(L, nTop);
  return result;
}

}  // namespace

extern "C" {

JNIEXPORT jstring JNICALL Java_com_dovrant_kelmcommon_PlatformMgr_getSPID(JNIEnv* env, jclass) {
  lua_State* L = scriptState("getSPID");
  if (!L || !lua_checkstack(L, 1)) return nullptr;
  const int nTop = lua_gettop(L);
  lua_getglobal(L, "QZGlobal_spid");
  return topAsJavaString(env, L, nTop);
}

JNIEXPORT jstring JNICALL Java_com_dovrant_kelmcommon_PlatformMgr_callLua(JNIEnv* env, jclass,
                                                                          jstring function,
                                                                          jstring argument) {
  lua_State* L = scriptState("callLua");
  if (!L || !lua_checkstack(L, 2)) return nullptr;
  const std::string name = engine::JavaBridge::toUtf8(env, function);
  const std::string text = engine::JavaBridge::toUtf8(env, argument);
  const int nTop = lua_gettop(L);
  lua_getglobal(L, name.c_str());
  lua_pushlstring(L, text.data(), text.size());
  lua_pcall(L, 1, 1, 0);  // on failure the error message is the value left
  return topAsJavaString(env, L, nTop);
}

}  // extern "C"
