// The fixture of the game module's application tests: the widget module's
// fixture with the layer stack initialised on the running scene and a data
// event handler that appends "id:type of the argument," to the global
// `events`.
#pragma once

#include "qzgame/app/QZUIManager.h"
#include "tests/bindings/GuiModuleSupport.h"

namespace guimoduletest {

class GameLayersTest : public GuiModuleTest {
 protected:
  void SetUp() override {
    GuiModuleTest::SetUp();
    QZUIManager::initialize(scene());
    luaRun(
        "events = '' function QZDataEventDispatcher_dispatchEvent(id, node) "
        "events = events .. id .. ':' .. type(node) .. ',' end");
  }
};

}  // namespace guimoduletest
