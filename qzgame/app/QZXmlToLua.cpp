#include "qzgame/app/QZXmlToLua.h"

#include <pugixml.hpp>

#include "common/log/QZLog.h"
#include "platform/engine/LuaEngine.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// Stack slots one level of the walk needs: the node table, a key, a value
// and the child array.
constexpr int kSlotsPerLevel = 6;

// The keys of a node table and the empty text, pushed once per document
// and copied from their slots for every node.
struct Keys {
  int name, value, atts, child, empty;
};

Keys pushKeys(lua_State* L) {
  if (!lua_checkstack(L, 5)) luaL_error(L, "xmlToLua: script stack overflow");
  const int top = lua_gettop(L);
  lua_pushliteral(L, "name");
  lua_pushliteral(L, "value");
  lua_pushliteral(L, "atts");
  lua_pushliteral(L, "child");
  lua_pushliteral(L, "");
  return Keys{top + 1, top + 2, top + 3, top + 4, top + 5};
}

void pushText(lua_State* L, const char* text, const Keys& keys) {
  if (*text == '\0')
    lua_pushvalue(L, keys.empty);
  else
    lua_pushstring(L, text);
}

void pushNodeTable(lua_State* L, const pugi::xml_node& node, int depth, const Keys& keys) {
  if (depth > kXmlToLuaMaxDepth) {
    luaL_error(L, "xmlToLua: nesting deeper than %d levels", kXmlToLuaMaxDepth);
    return;
  }
  if (!lua_checkstack(L, kSlotsPerLevel)) {
    luaL_error(L, "xmlToLua: script stack overflow at depth %d", depth);
    return;
  }
  lua_createtable(L, 0, 4);
  lua_pushvalue(L, keys.name);
  pushText(L, node.name(), keys);
  lua_rawset(L, -3);
  lua_pushvalue(L, keys.value);
  pushText(L, node.value(), keys);
  lua_rawset(L, -3);

  lua_pushvalue(L, keys.atts);
  int nAtts = 0;
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) ++nAtts;
  lua_createtable(L, 0, nAtts);
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    pushText(L, a.name(), keys);
    pushText(L, a.value(), keys);
    lua_rawset(L, -3);  // a later attribute of the same name wins
  }
  lua_rawset(L, -3);

  lua_pushvalue(L, keys.child);
  int nChildren = 0;
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) ++nChildren;
  lua_createtable(L, nChildren, 0);
  int i = 1;
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    pushNodeTable(L, c, depth + 1, keys);
    lua_rawseti(L, -2, i++);
  }
  lua_rawset(L, -3);
}

// Deepest nesting below the document (its top-level nodes are depth 1),
// walked without recursion; stops counting once past the limit.
int documentDepth(const pugi::xml_node& root) {
  int depth = 0, deepest = 0;
  pugi::xml_node n = root.first_child();
  if (n) depth = 1;
  while (n && deepest <= kXmlToLuaMaxDepth) {
    if (depth > deepest) deepest = depth;
    if (n.first_child()) {
      n = n.first_child();
      ++depth;
      continue;
    }
    while (n && !n.next_sibling()) {
      n = n.parent();
      --depth;
      if (n == root) n = pugi::xml_node();
    }
    if (n) n = n.next_sibling();
  }
  return deepest;
}

}  // namespace

void xmlnodeToLuaTable(lua_State* L, const pugi::xml_node& node) {
  const Keys keys = pushKeys(L);
  pushNodeTable(L, node, 0, keys);
  lua_replace(L, keys.name);
  lua_settop(L, keys.name);
}

void xmlToLua(lua_State* L, const char* xml) {
  // The stack stays as it is: the text is most often a string on it (the
  // function's argument), which must outlive the parse.
  if (!lua_checkstack(L, 1)) luaL_error(L, "xmlToLua: script stack overflow");
  lua_newtable(L);
  if (!xml) {
    QZSingleton<QZLog>::get_instance().error(" ... xmlToLua: no text");
    return;
  }
  bool tooDeep = false;
  {
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_string(xml);
    if (!result) {
      QZSingleton<QZLog>::get_instance().error(" ... xmlToLua: %s at offset %ld",
                                               result.description(),
                                               static_cast<long>(result.offset));
      return;
    }
    // Checked before any table is built, so the error below leaves no
    // document behind.
    const int depth = documentDepth(doc);
    tooDeep = depth > kXmlToLuaMaxDepth || !lua_checkstack(L, (depth + 1) * kSlotsPerLevel);
    if (!tooDeep) {
      const int array = lua_gettop(L);
      const Keys keys = pushKeys(L);
      int i = 1;
      for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling()) {
        pushNodeTable(L, c, 1, keys);
        lua_rawseti(L, array, i++);
      }
      lua_settop(L, array);
    }
  }
  if (tooDeep) {
    QZSingleton<QZLog>::get_instance().error(" ... xmlToLua: document nested deeper than %d levels",
                                             kXmlToLuaMaxDepth);
    luaL_error(L, "xmlToLua: nesting deeper than %d levels", kXmlToLuaMaxDepth);
  }
}

void xmlToLua(const char* xml) {
  xmlToLua(engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState(), xml);
}
