/*
 * Gives scripts narrower forms of application and panel calls, with some arguments fixed, plus
 * three entries that work on the Lua stack directly. The two constructors share newApp and differ
 * in who ends the object: the script explicitly, or Lua's collector. Server messages are handled
 * over a copied buffer, and timer handlers are found by comparing the functions behind their ids.
 */
#include "qzgame/bindings/GameAppMembers.h"

extern "C" {
#include <lua.h>
}
#include <tolua++.h>

#include "platform/engine/LuaStack.h"
#include "platform/engine/ScriptBinding.h"
#include "qzgame/bindings/GameStreamMembers.h"

engine::Node* qzUIShowModal(engine::Node* node, bool centred, bool top) {
  QZUIManager::showModal(node, centred, top);
  // Handing the node back lets a script create, show and keep a dialog in one expression.
  return node;
}

QZProgressColorBar* qzColorBarCreate(const engine::Size& size, float borderWidth,
                                     const engine::Color4F& barColor,
                                     const engine::Color4F& borderColor) {
  return QZProgressColorBar::create(size, borderWidth, barColor, borderColor, false);
}

QZGuideClippingNode* qzGuideCreate() {
  return QZGuideClippingNode::create(engine::Color4B(0, 0, 0, 100));
}

void qzGuideSetVisRect(QZGuideClippingNode* self, const engine::Rect& rect) {
  self->setVisRect(rect, 1);
}

void qzGameAppRelease(QZGameApp* self) {
  // The cast makes the lookup of release start in QZCoreApp, which selects that class's function.
  static_cast<QZCoreApp*>(self)->release();
}

bool qzGameAppSendLogin(QZGameApp* self, const char* name, const char* password) {
  return self->sendLoginInfoMsg(name, password) != 0;
}

void qzGameAppServerMessage(QZGameApp* self, lua_State* L, QZStreamBuffer* message) {
  // A null message has nothing to copy and is passed on as it is.
  if (message == nullptr) {
    self->onServerMessage(message);
    return;
  }
  readCopyOf(L, 2, message, [&](QZStreamBuffer* copy) {
    self->onServerMessage(copy);
    return 0;
  });
}

namespace {

// new and new_local: an application object of the script's own, which
// starts no service and is never g_pCoreApp.
int newApp(lua_State* L, bool collected) {
  tolua_Error err;
  if (!tolua_isusertable(L, 1, "QZGameApp", 0, &err) || !tolua_isnoobj(L, 2, &err)) {
    tolua_error(L, "#ferror in function 'new'.", &err);
    return 0;
  }
  QZGameApp* app = new QZGameApp(QZCoreApp::NoServices());
  // Ownership is recorded for new only; for new_local the collector is registered after the push,
  // because tolua_register_gc takes the stack position of the finished value.
  if (!collected) engine::script::ownNew(L, app);
  engine::script::pushEngineObject(L, app, "QZGameApp");
  if (collected) tolua_register_gc(L, lua_gettop(L));
  return 1;
}

}  // namespace

int tolua_RegisterQZGame_QZGameApp_new00(lua_State* tolua_S) {
  return newApp(tolua_S, false);
}

int tolua_RegisterQZGame_QZGameApp_new00_local(lua_State* tolua_S) {
  return newApp(tolua_S, true);
}

// Each registration made a handler id of its own: the entries whose
// function is the one given end (after the next tick, as any
// unregistration). No reference to the function is taken.
int tolua_RegisterQZGame_QZMainTimer_unregisterScriptHandler00(lua_State* tolua_S) {
  tolua_Error err;
  if (!tolua_isusertype(tolua_S, 1, "QZMainTimer", 0, &err) ||
      !engine::LuaStack::isFunction(tolua_S, 2, &err) || !tolua_isnoobj(tolua_S, 3, &err)) {
    tolua_error(tolua_S, "#ferror in function 'unregisterScriptHandler'.", &err);
    return 0;
  }
  QZMainTimer* self = engine::script::toEngineObject(tolua_S, 1, nullptr);
  // The type check above lets nil through, so a missing self is caught here.
  if (!self) {
    tolua_error(tolua_S, "invalid 'self' in function 'unregisterScriptHandler'", nullptr);
    return 0;
  }
  // There is no early exit, since one function may have several ids: if ids 4 and 9 hold the given
  // function and 7 another, 4 and 9 end and 7 stays.
  for (int handler : self->getHandlers()) {
    engine::LuaStack::pushFunctionByHandler(tolua_S, handler);
    // Raw equality compares identity: two closures made from the same source text are different
    // functions. The pop that follows keeps the stack level for the next round.
    const bool same = lua_rawequal(tolua_S, -1, 2) != 0;
    lua_pop(tolua_S, 1);
    if (same) self->unregisterScriptHandler(handler);
  }
  return 0;
}
