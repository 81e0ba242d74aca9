/*
 * Ties the script values of DSLData views to the reader behind them: a pushed view is recorded
 * under its reader, and a load that replaces the data, or the reader's deletion, invalidates the
 * recorded views.
 */
#include "qzgame/bindings/CoreScriptModule.h"

#include "qzgame/bindings/DSLDataViews.h"

int qzLoadCBPFile(QZCBPReader* self, lua_State* L, std::string& szSchema, const char* szPath) {
  // The old pointer is only compared, not read, after the load; an unchanged pointer leaves the
  // views valid.
  const DSLData* before = self->getDSLData();
  int result = self->loadFile(szSchema, szPath);
  if (self->getDSLData() != before) qzbind::forgetViews(L, self);
  return result;
}

void qzPushDSLData(lua_State* L, void* view, const char* typeName) {
  (void)typeName;
  // Generated members push views of their own object, the one at index 1.
  const void* owner = nullptr;
  tolua_Error err;
  // tolua_isusertype accepts nil too, hence the second test.
  if (tolua_isusertype(L, 1, "QZCBPReader", 0, &err) && !lua_isnil(L, 1)) {
    owner = tolua_tousertype(L, 1, nullptr);
  } else {
    owner = qzbind::viewOwner(L, 1);
  }
  qzbind::pushView(L, owner, static_cast<DSLData*>(view));
}

namespace engine {
namespace script {

void DeletePolicy<QZCBPReader>::destroy(lua_State* L, QZCBPReader* reader) {
  qzbind::forgetViews(L, reader);
  delete reader;
}

}  // namespace script
}  // namespace engine
