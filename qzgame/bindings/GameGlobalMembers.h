// The game module's global functions that work on the script's own
// strings: counts are cut to the string's length (the string is the first
// argument), the bit field writer writes into the string's bytes.
#pragma once

#include <string>

struct lua_State;

int qzGetStringBit(lua_State* L, const char* bytes, int length, int width, int index);
bool qzSetStringBit(lua_State* L, const char* bytes, int length, int width, int index,
                    unsigned char value);
std::string qzToMD5(lua_State* L, const char* bytes, int length);

// Written by hand in place of the generated entries: xmlToLua leaves its
// one table; dataToString takes a light userdata and a count.
int tolua_RegisterQZGame_xmlToLua00(lua_State* tolua_S);
int tolua_RegisterQZGame_dataToString00(lua_State* tolua_S);
