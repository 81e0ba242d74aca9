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

void pushNodeTable(lua_State* L, const pugi::xml_node& node, int depth) {
  if (depth > kXmlToLuaMaxDepth) {
    luaL_error(L, "xmlToLua: nesting deeper than %d levels", kXmlToLuaMaxDepth);
    return;
  }
  if (!lua_checkstack(L, kSlotsPerLevel)) {
    luaL_error(L, "xmlToLua: script stack overflow at depth %d", depth);
    return;
  }
  lua_createtable(L, 0, 4);
  lua_pushstring(L, node.name());
  lua_setfield(L, -2, "name");
  lua_pushstring(L, node.value());
  lua_setfield(L, -2, "value");
  lua_newtable(L);
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    lua_pushstring(L, a.value());
    lua_setfield(L, -2, a.name());
  }
  lua_setfield(L, -2, "atts");
  lua_newtable(L);
  int i = 1;
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    pushNodeTable(L, c, depth + 1);
    lua_rawseti(L, -2, i++);
  }
  lua_setfield(L, -2, "child");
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
  pushNodeTable(L, node, 0);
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
      int i = 1;
      for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling()) {
        pushNodeTable(L, c, 1);
        lua_rawseti(L, -2, i++);
      }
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
