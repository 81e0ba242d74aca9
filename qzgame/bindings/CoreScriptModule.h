// What the core script module's package includes: the reader's delete
// policy and file loading, the push of views, and the hand-written members
// of DSLData under the names of the generated functions they replace.
#pragma once

#include <string>

#include "platform/engine/ScriptBinding.h"
#include "qzcore/cbp/qzCbpReader.h"
#include "qzcore/cbp/qzDslData.h"

// loadFile for the scripts: the views of the reader's previous data become
// invalid when the load replaced it.
int qzLoadCBPFile(QZCBPReader* self, lua_State* L, std::string& szSchema, const char* szPath);

// The push of a DSLData result: nil for a view without data; a view got
// from a reader (the object at index 1) belongs to that reader.
void qzPushDSLData(lua_State* L, void* view, const char* typeName);

// DSLData's two registered members (DSLDataScript.cpp).
int tolua_RegisterQZCore_DSLData___index00(lua_State* tolua_S);
int tolua_RegisterQZCore_DSLData___len00(lua_State* tolua_S);

namespace engine {
namespace script {

// A reader's views become invalid when the script lets go of it.
template <>
struct DeletePolicy<QZCBPReader> {
  static void destroy(lua_State* L, QZCBPReader* reader);
};

}  // namespace script
}  // namespace engine
