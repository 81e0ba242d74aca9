#include "qzgame/app/QZXmlToLua.h"

#include <cstddef>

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

// Deepest nesting below the document (its top-level nodes are depth 1) and
// the number of nodes, walked without recursion; stops once past the depth
// limit.
struct Shape {
  int depth = 0;
  size_t nodes = 0;
};

Shape documentShape(const pugi::xml_node& root) {
  Shape shape;
  int depth = 0;
  pugi::xml_node n = root.first_child();
  if (n) depth = 1;
  while (n && shape.depth <= kXmlToLuaMaxDepth) {
    ++shape.nodes;
    if (depth > shape.depth) shape.depth = depth;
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
  return shape;
}

// Bytes of script heap a node takes at the least: its table with four keys
// and its two inner tables, strings and attributes not counted.
constexpr size_t kMinBytesPerNode = 3 * 64 + 4 * 24;

// Holds the collector still while a document's tables are built, when the
// tables will take at least half of what the heap may grow by before the
// collector's pause ends. Every table built is alive until the array is
// handed over, so a cycle run during the build only marks them, again and
// again as the heap doubles; the collector's current cycle (or a new one,
// when it is between cycles) is run to its end before the build instead,
// while the heap holds only what the scripts had, and the build runs without
// steps. Such a cycle costs about what the build's steps would have done on
// a heap that small, and it collects the documents the scripts dropped
// before the next one is built. The collector then resumes as after any
// cycle: the next one starts when the heap, tables included, has grown by
// the state's pause. Nothing is put off. A collector stopped by the scripts
// is left alone, and so is one that a document this small beside the heap
// would hardly wake.
class CollectorHold {
 public:
  CollectorHold(lua_State* L, size_t nodes) : m_L(L) {
    if (!lua_gc(L, LUA_GCISRUNNING, 0)) return;
    const int pause = lua_gc(L, LUA_GCSETPAUSE, 0);
    lua_gc(L, LUA_GCSETPAUSE, pause);
    const double heapKB = lua_gc(L, LUA_GCCOUNT, 0);
    const double tablesKB = static_cast<double>(nodes) * kMinBytesPerNode / 1024;
    if (tablesKB < heapKB * (pause - 100) / 100 / 2) return;
    // The current cycle to its end, in steps as large as it needs.
    const int stepmul = lua_gc(L, LUA_GCSETSTEPMUL, 1 << 20);
    for (int i = 0; i < 1 << 16 && lua_gc(L, LUA_GCSTEP, 0) == 0; ++i) {
    }
    lua_gc(L, LUA_GCSETSTEPMUL, stepmul);
    lua_gc(L, LUA_GCSTOP, 0);
    m_bHeld = true;
  }
  // Also when an error leaves the build.
  ~CollectorHold() {
    if (m_bHeld) lua_gc(m_L, LUA_GCRESTART, -1);  // next cycle after the pause
  }
  CollectorHold(const CollectorHold&) = delete;
  CollectorHold& operator=(const CollectorHold&) = delete;

 private:
  lua_State* m_L;
  bool m_bHeld = false;
};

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
    const Shape shape = documentShape(doc);
    tooDeep =
        shape.depth > kXmlToLuaMaxDepth || !lua_checkstack(L, (shape.depth + 1) * kSlotsPerLevel);
    if (!tooDeep) {
      const CollectorHold hold(L, shape.nodes);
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
