/*
 * Brings up a demo screen of widgets: the widget library and its clock first, then the search
 * path, Lua and the sprite atlas, and last a scene built either by a script alone or from a JSON
 * layout. In the layout case a Lua script runs once the tree stands, and its global functions are
 * matched by name to the widgets as tap handlers. The director gets the scene only at the end, so
 * a failure on the way shows no half-built screen. Widget time is a millisecond counter that the
 * host moves on through beforeFrame, not the machine's clock.
 */
#include "WidgetDemoApplication.h"

extern "C" {
#include <lua.h>
}

#include <cstdio>

#include "platform/engine/Array.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/GUIReader.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "platform/engine/ScriptTypes.h"
#include "platform/render/LayerColor.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzgame/bindings/ScriptModules.h"
#include "qzgui/base/QZCallback.h"
#include "qzgui/base/QZUIClock.h"
#include "qzgui/base/QZWidget.h"
#include "qzgui/base/QZWidgetLibrary.h"
#include "qzgui/richtext/QZCustomRichTextField.h"
#include "qzgui/value/QZProgressTimerBar.h"
#include "qzgui/value/QZRocker.h"

namespace qzhost {

namespace {

const char* const kAtlas = "ui/widgets";

// The atlas path is also the prefix of its frames' names: "pad" becomes "ui/widgets/pad.png".
std::string frame(const char* name) {
  return std::string(kAtlas) + "/" + name + ".png";
}

}  // namespace

bool WidgetDemoApplication::applicationDidFinishLaunching() {
  if (!QZGUI::initWidgetLibrary()) {
    std::fprintf(stderr, "widgets: the widget library did not start\n");
    return false;
  }
  QZGUI::setUISecondNow(m_uClock);
  engine::FileUtils::sharedFileUtils()->setSearchPaths({m_sFolder + "/"});
  engine::LuaEngine* lua = engine::LuaEngine::defaultEngine();
  engine::ScriptEngineManager::setScriptEngine(lua);
  // The modules go into the same Lua state that runs the script files later, so they have to be
  // open before either script starts.
  openScriptModules(lua->getLuaStack()->getLuaState());
  QZUISpriteFrameCache::getInstance()->loadMPKFile(kAtlas);

  engine::Scene* scene = engine::Scene::create();
  engine::LayerColor* background = engine::LayerColor::create(engine::Color4B(16, 20, 36, 255));
  if (scene == nullptr || background == nullptr) return false;
  scene->addChild(background);
  // A screen script takes the place of everything below: no layout, joystick or links, and no
  // handlers are bound, so boundHandlers() stays 0.
  if (!m_sScreenScript.empty()) {
    if (!buildScriptScreen(scene)) return false;
    engine::Director::sharedDirector()->runWithScene(scene);
    return true;
  }
  QZGUI::QZWidget* root = engine::GUIReader::shareReader()->qzwidgetFromJsonFile("widgets.json");
  if (root == nullptr) {
    std::fprintf(stderr, "widgets: no screen from %s/widgets.json\n", m_sFolder.c_str());
    return false;
  }
  scene->addChild(root);
  const engine::Size design = engine::GUIReader::shareReader()->getFileDesignSize("widgets.json");
  std::printf("widgets: screen of %g x %g from widgets.json\n", static_cast<double>(design.width),
              static_cast<double>(design.height));
  // A joystick that follows the finger in the lower-left corner. Its pad
  // fades out when the finger lifts (follow mode): a still pad shows its
  // place meanwhile.
  QZGUI::QZRocker* joystick =
      QZGUI::QZRocker::create(frame("stick"), frame("pad"), 50, true, engine::Point(115, 115));
  if (joystick != nullptr) {
    joystick->setName("joystick");
    joystick->setFollowRockerArea(QZGUI::QZRocker::enuExtra);
    joystick->setStillBackSprite(frame("pad").c_str());
    // Added to the scene and not to the layout's root: lookups from the root do not find it, but
    // bindHandlers, which starts at the scene, does reach it.
    scene->addChild(joystick);
  }
  // The timer bar fills twice over three seconds.
  if (QZGUI::QZProgressTimerBar* timer =
          dynamic_cast<QZGUI::QZProgressTimerBar*>(root->getChildWithName("timerBar"))) {
    timer->setIsInterval(true);
    timer->setSpeed(1.0f);
    timer->setProgress(60, 100, 2);
  }

  // Has to run before enableLinks and bindHandlers, which both read globals that the script
  // defines.
  if (lua->getLuaStack()->executeScriptFile("widgets.lua") != 0) {
    std::fprintf(stderr, "widgets: widgets.lua failed\n");
    return false;
  }
  enableLinks(root);
  bindHandlers(scene);
  std::printf("widgets: %d tap handlers from widgets.lua\n", m_nBound);
  std::fflush(stdout);
  engine::Director::sharedDirector()->runWithScene(scene);
  return true;
}

// The global is set before the script runs, as the script has no other scene handed to it.
// lua_setglobal pops the pushed object, so the Lua stack is left level. Showing the scene is up to
// the caller.
bool WidgetDemoApplication::buildScriptScreen(engine::Scene* scene) {
  engine::LuaStack* stack = engine::LuaEngine::defaultEngine()->getLuaStack();
  stack->pushObject(scene, engine::script::kTypeScene);
  lua_setglobal(stack->getLuaState(), "scene");
  if (stack->executeScriptFile(m_sScreenScript.c_str()) != 0) {
    std::fprintf(stderr, "widgets: %s failed\n", m_sScreenScript.c_str());
    return false;
  }
  std::fflush(stdout);
  return true;
}

void WidgetDemoApplication::enableLinks(QZGUI::QZWidget* root) {
  // A layout's rich text takes no touches (a touchable text field is an
  // input), and links are made only in a field that takes them: the script
  // hands the news its markup again once the field takes touches.
  QZGUI::QZCustomRichTextField* news =
      dynamic_cast<QZGUI::QZCustomRichTextField*>(root->getChildWithName("newsText"));
  lua_State* L = engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
  lua_getglobal(L, "newsMarkup");
  // lua_isstring also accepts a number, which lua_tostring then turns into text. The returned
  // pointer is good only while the value is on the stack, so the pop comes after richText.
  if (news != nullptr && lua_isstring(L, -1)) {
    news->setTouchEnabled(true);
    news->richText(lua_tostring(L, -1));
  }
  lua_pop(L, 1);
}

// Walks the tree from the given node down, the node included. Names alone decide: two widgets of
// one name both get the function and both count in m_nBound, and a name without a global function
// is passed over silently.
void WidgetDemoApplication::bindHandlers(engine::Node* node) {
  QZGUI::QZWidget* widget = dynamic_cast<QZGUI::QZWidget*>(node);
  QZGUI::QZCallback* callback = dynamic_cast<QZGUI::QZCallback*>(node);
  if (widget != nullptr && callback != nullptr) {
    lua_State* L = engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
    lua_getglobal(L, widget->getName().c_str());
    if (lua_isfunction(L, -1)) {
      callback->registerScriptTapHandler(engine::LuaStack::refFunction(L, -1));
      ++m_nBound;
    }
    // lua_getglobal pushes a nil for an unknown name too, so the pop has to run whether or not a
    // handler was bound.
    lua_pop(L, 1);
  }
  // Every node below, scroll boxes' containers included.
  engine::Array* children = node->getChildren();
  if (children == nullptr) return;
  for (unsigned int i = 0; i < children->count(); ++i)
    bindHandlers(static_cast<engine::Node*>(children->objectAtIndex(i)));
}

void WidgetDemoApplication::beforeFrame(double seconds) {
  // Adding 0.5 rounds to the nearest millisecond where the cast alone would cut off: a frame of
  // 1/60 s is 16.67 ms and moves the clock by 17.
  m_uClock += static_cast<uint32_t>(seconds * 1000.0 + 0.5);
  QZGUI::setUISecondNow(m_uClock);
}

}  // namespace qzhost
