// DSLData for the scripts, written by hand: __index answers the eleven
// member names with their functions and any other key with the field or
// element of that name (DSLData::__index); __len is the element count.
// Every function checks its arguments first and raises the frame's errors
// with its own name; a view whose reader let go of the data raises
// "invalid 'self'".
#include <cstdio>
#include <cstring>

#include "qzgame/bindings/CoreScriptModule.h"
#include "qzgame/bindings/DSLDataViews.h"

namespace {

// Raises "#ferror in function 'name'." with tolua++'s error record.
void raiseArgumentError(lua_State* L, const char* name, tolua_Error* err) {
  char message[96];
  snprintf(message, sizeof(message), "#ferror in function '%s'.", name);
  tolua_error(L, message, err);
}

// Checks the view at 1, one argument per letter of args ('s' string, 'n'
// number) and nothing after them; returns the view. Raises the member's
// errors.
DSLData* checkView(lua_State* L, const char* name, const char* args) {
  tolua_Error err;
  bool ok = tolua_isusertype(L, 1, DSLDATA_SCRIPT_TYPE, 0, &err) != 0;
  int pos = 2;
  for (const char* a = args; ok && *a; ++a, ++pos) {
    ok = (*a == 's' ? tolua_isstring(L, pos, 0, &err) : tolua_isnumber(L, pos, 0, &err)) != 0;
  }
  if (ok) ok = tolua_isnoobj(L, pos, &err) != 0;
  if (!ok) raiseArgumentError(L, name, &err);
  DSLData* self = static_cast<DSLData*>(tolua_tousertype(L, 1, nullptr));
  if (!self) {
    char message[96];
    snprintf(message, sizeof(message), "invalid 'self' in function '%s'", name);
    tolua_error(L, message, nullptr);
  }
  return self;
}

const char* stringArg(lua_State* L, int pos) {
  return tolua_tostring(L, pos, nullptr);
}
int indexArg(lua_State* L, int pos) {
  return engine::script::toInteger<int>(tolua_tonumber(L, pos, 0));
}

void pushChildView(lua_State* L, DSLData* view) {
  qzbind::pushView(L, qzbind::viewOwner(L, 1), view);
}

int getBool(lua_State* L) {
  DSLData* self = checkView(L, "getBool", "s");
  lua_pushboolean(L, self->getBool(stringArg(L, 2)));
  return 1;
}

int getNumber(lua_State* L) {
  DSLData* self = checkView(L, "getNumber", "s");
  lua_pushnumber(L, self->getNumber(stringArg(L, 2)));
  return 1;
}

int getString(lua_State* L) {
  DSLData* self = checkView(L, "getString", "s");
  tolua_pushstring(L, self->getString(stringArg(L, 2)));
  return 1;
}

int getTableData(lua_State* L) {
  DSLData* self = checkView(L, "getTableData", "s");
  pushChildView(L, self->getTableData(stringArg(L, 2)));
  return 1;
}

int getArrayData(lua_State* L) {
  DSLData* self = checkView(L, "getArrayData", "s");
  pushChildView(L, self->getArrayData(stringArg(L, 2)));
  return 1;
}

int getArraySize(lua_State* L) {
  DSLData* self = checkView(L, "getArraySize", "");
  lua_pushnumber(L, self->getArraySize());
  return 1;
}

int getStringByIndex(lua_State* L) {
  DSLData* self = checkView(L, "getStringByIndex", "n");
  tolua_pushstring(L, self->getStringByIndex(indexArg(L, 2)));
  return 1;
}

int getObjectByIndex(lua_State* L) {
  DSLData* self = checkView(L, "getObjectByIndex", "n");
  pushChildView(L, self->getObjectByIndex(indexArg(L, 2)));
  return 1;
}

int getNumberByIndex(lua_State* L) {
  DSLData* self = checkView(L, "getNumberByIndex", "n");
  lua_pushnumber(L, self->getNumberByIndex(indexArg(L, 2)));
  return 1;
}

int find(lua_State* L) {
  DSLData* self = checkView(L, "find", "sn");
  pushChildView(L, self->find(stringArg(L, 2), tolua_tonumber(L, 3, 0)));
  return 1;
}

int sfind(lua_State* L) {
  DSLData* self = checkView(L, "sfind", "ss");
  pushChildView(L, self->sfind(stringArg(L, 2), stringArg(L, 3)));
  return 1;
}

struct Member {
  const char* name;
  lua_CFunction function;
};

// In the order __index compares them.
const Member kMembers[] = {
    {"getBool", getBool},
    {"getNumber", getNumber},
    {"getString", getString},
    {"getTableData", getTableData},
    {"getArrayData", getArrayData},
    {"getArraySize", getArraySize},
    {"getStringByIndex", getStringByIndex},
    {"getObjectByIndex", getObjectByIndex},
    {"getNumberByIndex", getNumberByIndex},
    {"find", find},
    {"sfind", sfind},
};

}  // namespace

int tolua_RegisterQZCore_DSLData___index00(lua_State* tolua_S) {
  lua_State* L = tolua_S;
  tolua_Error err;
  if (!tolua_isusertype(L, 1, DSLDATA_SCRIPT_TYPE, 0, &err) || !tolua_isstring(L, 2, 0, &err) ||
      !tolua_isnoobj(L, 3, &err)) {
    raiseArgumentError(L, "__index", &err);
  }
  const char* key = tolua_tostring(L, 2, nullptr);
  if (!key) {
    lua_pushnil(L);
    return 1;
  }
  for (const Member& m : kMembers) {
    if (strcmp(key, m.name) == 0) {
      lua_pushcfunction(L, m.function);
      return 1;
    }
  }
  DSLData* self = static_cast<DSLData*>(tolua_tousertype(L, 1, nullptr));
  if (!self) tolua_error(L, "invalid 'self' in function '__index'", nullptr);
  self->__index(L, key);
  // A table or array field comes back as a view of the same reader.
  qzbind::adoptView(L, qzbind::viewOwner(L, 1), -1);
  return 1;
}

int tolua_RegisterQZCore_DSLData___len00(lua_State* tolua_S) {
  lua_State* L = tolua_S;
  tolua_Error err;
  if (!tolua_isusertype(L, 1, DSLDATA_SCRIPT_TYPE, 0, &err)) {
    raiseArgumentError(L, "DSLData __len", &err);
  }
  DSLData* self = static_cast<DSLData*>(tolua_tousertype(L, 1, nullptr));
  if (!self) tolua_error(L, "invalid 'self' in function 'DSLData __len'", nullptr);
  lua_pushnumber(L, self->getArraySize());
  return 1;
}
