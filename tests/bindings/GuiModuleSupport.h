// The fixture of the widget module's tests: the widget tests' fixture with
// the script modules opened on its Lua state, test frames as Lua strings
// (F'red' is the atlas frame "red") and the running scene as the global
// `scene`.
#pragma once

extern "C" {
#include <lua.h>
}
#include <tolua++.h>

#include <string>
#include <utility>

#include "platform/engine/Object.h"
#include "platform/engine/ScriptTypes.h"
#include "qzgame/bindings/ScriptModules.h"
#include "tests/bindings/LuaRun.h"
#include "tests/gui/support/QZGuiTest.h"

namespace guimoduletest {

using Case = std::pair<const char*, const char*>;

class GuiModuleTest : public guitest::QZGuiTest {
 protected:
  void SetUp() override {
    QZGuiTest::SetUp();
    openScriptModules(L());
    luaRun("function F(name) return 'ui/test/' .. name .. '.png' end");
    luaSetObject("scene", scene(), engine::script::kTypeScene);
  }

  std::string run(const std::string& code) { return qztest::runLua(L(), code); }

  // Each case's code run as a chunk (after the prelude); its first result
  // through tostring, or "error: " and its whole error message (without the
  // chunk position), must be the expected text.
  template <size_t N>
  void expectCases(const char* prelude, const Case (&cases)[N]) {
    for (const Case& c : cases)
      EXPECT_EQ(qztest::caseText(run(std::string(prelude) + "\n" + c.first)), c.second) << c.first;
  }

  // The native object behind a script global (null for nil or another
  // kind of value).
  template <class T>
  T* object(const char* global) {
    lua_getglobal(L(), global);
    void* pointer = lua_isuserdata(L(), -1) ? tolua_tousertype(L(), -1, nullptr) : nullptr;
    lua_pop(L(), 1);
    return dynamic_cast<T*>(static_cast<engine::Object*>(pointer));
  }
};

}  // namespace guimoduletest
