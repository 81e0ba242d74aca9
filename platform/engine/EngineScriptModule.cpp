// The engine's own script module: declares the engine's types under the
// names of ScriptTypes.h with their bases, so that binding modules reuse
// them and objects of derived types pass the checks for their bases.
extern "C" {
#include <lua.h>
}
#include <tolua++.h>

#include "platform/engine/EngineScriptModule.h"
#include "platform/engine/ScriptTypes.h"

using namespace engine::script;

namespace {

struct TypeDecl {
  const char* name;
  const char* base;  // "" for none
};

const TypeDecl kTypes[] = {
    {kTypeObject, ""},
    {kTypeNode, kTypeObject},
    {kTypeLayer, kTypeNode},
    {kTypeScene, kTypeNode},
    {kTypeSprite, kTypeNode},
    {kTypeSpriteFrame, kTypeObject},
    {kTypeSpriteBatchNode, kTypeNode},
    {kTypeLabelProtocol, ""},
    {kTypeLabelTTF, kTypeSprite},
    {kTypeTouch, kTypeObject},
    {kTypeEvent, kTypeObject},
    {kTypeTouchDelegate, ""},
    {kTypeTexture2D, kTypeObject},
    {kTypeArray, kTypeObject},
    {kTypeDictionary, kTypeObject},
    {kTypeString, kTypeObject},
    {kTypePoint, ""},
    {kTypeSize, ""},
    {kTypeRect, ""},
    {kTypeColor3B, ""},
    {kTypeColor4B, ""},
    {kTypeColor4F, ""},
    {kTypeSelector, ""},
    {kTypeGUIReader, kTypeObject},
};

}  // namespace

int tolua_engine_open(lua_State* L) {
  tolua_open(L);
  for (const TypeDecl& t : kTypes) tolua_usertype(L, t.name);
  tolua_module(L, nullptr, 0);
  tolua_beginmodule(L, nullptr);
  for (const TypeDecl& t : kTypes) {
    tolua_cclass(L, t.name, t.name, t.base, nullptr);
    tolua_beginmodule(L, t.name);
    tolua_endmodule(L);
  }
  tolua_endmodule(L);
  return 1;
}
