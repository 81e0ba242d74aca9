#pragma once
// XML text as script tables. Each node becomes a table
//   { name = <element name or "">, value = <text or "">,
//     atts = { <attribute> = <value>, ... }, child = { <node table>, ... } }
// (a later attribute of the same name wins).
struct lua_State;

namespace pugi {
class xml_node;
}

// Deepest element nesting turned into tables; a deeper document gives a Lua
// error that says so.
constexpr int kXmlToLuaMaxDepth = 200;

// Parses the text (pugixml's default options) and pushes onto the stack of
// the default script engine one array of the node tables of the document's
// top-level nodes; what lies below on the stack (often the text itself, a
// script's string) stays. A text that does not parse gives an empty array
// (logged).
void xmlToLua(const char* xml);
// The same on the given state.
void xmlToLua(lua_State* L, const char* xml);

// Pushes the node table of `node`, built recursively. Raises a Lua error
// when the stack cannot grow or the nesting passes kXmlToLuaMaxDepth.
void xmlnodeToLuaTable(lua_State* L, const pugi::xml_node& node);
