/*
 * Boots the library, hands control to the first script, and from then on links the core, the world
 * and the scripts. The order in start matters: the view and the events come first, then the widget
 * library and its text format, then the file paths and the script engine, because
 * platform/preMain.lua runs last and may use any of them. Data also flows back from the scripts:
 * initial takes the server's host and port from script globals, and initLanguageFromLua fills a
 * fixed buffer from a script table. Event handlers are registered with this object's pointer, so
 * the destructor takes them off again.
 */
#include "qzgame/app/QZGameApp.h"

#include <cstring>
#include <vector>

#include "common/log/QZLog.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "platform/render/GLView.h"
#include "qzcore/core/qzLuaFunction.h"
#include "qzcore/loader/WriteAblePath.h"
#include "qzcore/mdp/QZSyncAnimationManager.h"
#include "qzgame/app/QZEventArgs.h"
#include "qzgame/app/QZScriptGlobals.h"
#include "qzgame/app/QZUIManager.h"
#include "qzgame/bindings/ScriptModules.h"
#include "qzgame/world/QZGameWorld.h"
#include "qzgame/world/QZWorldRouting.h"
#include "qzgui/base/QZTextFormat.h"
#include "qzgui/base/QZTextManager.h"
#include "qzgui/base/QZUIClock.h"
#include "qzgui/base/QZWidgetLibrary.h"

EVENT_DEFINE g_GameEventTable[] = {
    {QZ_VOICE_LOAD_COMPLETE, "QZ_VOICE_LOAD_COMPLETE", 0, {}, false},
    {QZ_STORAGE_COPIED_STATE, "QZ_STORAGE_COPIED_STATE", 0, {}, false},
};
// Must equal the number of rows above, since registerEventTable is given this count. Other files
// see the array declared without a bound and cannot work the count out themselves.
const int g_nGameEventTableCount = 2;

char LANG_GOLD[32] = {0};

namespace {

constexpr float kDesignWidth = 800.0f;
constexpr float kDesignHeight = 480.0f;

// Event 5: the connection state to the scripts as data event 6.
void onSocketStateChange(const EVENT* pEvent, void*) {
  const int nState = qzapp::eventInt(pEvent, 0);
  callGlobalLuaFunction("QZDataEventDispatcher_dispatchEvent", "ii>", 6, nState);
}

// Event 2: the selected actor changed, data event 5.
void onSelectActorChange(const EVENT*, void*) {
  callGlobalLuaFunction("QZDataEventDispatcher_dispatchEvent", "i>", 5);
}

}  // namespace

QZGameApp::QZGameApp() = default;

QZGameApp::QZGameApp(QZCoreApp::NoServices tag) : QZCoreApp(tag) {}

QZGameApp::~QZGameApp() {
  unregisterEventHandler();
  // Clears the global pointer only when it points here, so destroying an object made with the
  // NoServices tag leaves the running game's pointer alone.
  if (g_pCoreApp == this) g_pCoreApp = nullptr;
}

QZGameApp* QZGameApp::sharedInstance() {
  // Gives null when no application is set, and also when the one that is set is not a QZGameApp.
  return dynamic_cast<QZGameApp*>(g_pCoreApp);
}

// Each line here has a twin in unregisterEventHandler with the same event, function and pointer. A
// handler added to one must be added to the other, or the dispatcher keeps an entry for a
// destroyed application.
void QZGameApp::registerEventHandler() {
  QZEventDispatcher* pBus = QZSingleton<QZEventDispatcher>::get_instance_ptr();
  pBus->registerEventHandler(QZ_SOCKET_STATE_CHANGE, &onSocketStateChange, this);
  pBus->registerEventHandler(QZ_SELECT_ACTOR_CHANGE, &onSelectActorChange, this);
  pBus->registerEventHandler(QZ_PARSE_MANIFEST_STATE, &onParseManifestState, this);
  pBus->registerEventHandler(QZ_ASSET_PRELOAD_STATE, &onAssetPreloadState, this);
  pBus->registerEventHandler(QZ_STORAGE_COPIED_STATE, &onStorageCopiedState, this);
}

void QZGameApp::unregisterEventHandler() {
  QZEventDispatcher* pBus = QZSingleton<QZEventDispatcher>::get_instance_ptr();
  pBus->unregisterEventHandler(QZ_SOCKET_STATE_CHANGE, &onSocketStateChange, this);
  pBus->unregisterEventHandler(QZ_SELECT_ACTOR_CHANGE, &onSelectActorChange, this);
  pBus->unregisterEventHandler(QZ_PARSE_MANIFEST_STATE, &onParseManifestState, this);
  pBus->unregisterEventHandler(QZ_ASSET_PRELOAD_STATE, &onAssetPreloadState, this);
  pBus->unregisterEventHandler(QZ_STORAGE_COPIED_STATE, &onStorageCopiedState, this);
}

void QZGameApp::InitEGLView() {
  engine::GLView* pView = engine::GLView::sharedOpenGLView();
  const engine::Size frame = pView->getFrameSize();
  float s = 1.0f;
  if (frame.width > 0 && frame.height > 0) {
    const float rx = frame.width / kDesignWidth;
    const float ry = frame.height / kDesignHeight;
    // The larger ratio over the smaller, so s is at least 1. A frame of 1600 x 720 gives rx 2 and
    // ry 1.5, so s is about 1.33 and the design size about 1067 x 640. Covering the frame then
    // takes a scale of 1.5, which leaves 1067 x 480 units visible: one side always keeps its 800
    // or 480.
    s = rx > ry ? rx / ry : ry / rx;
  } else {
    QZSingleton<QZLog>::get_instance().error(" ... InitEGLView: frame %g x %g, design 800 x 480",
                                             double(frame.width), double(frame.height));
  }
  pView->setDesignResolutionSize(kDesignWidth * s, kDesignHeight * s, engine::kResolutionNoBorder);
}

void QZGameApp::start() {
  InitEGLView();
  QZSingleton<QZEventDispatcher>::get_instance_ptr()->registerEventTable(g_GameEventTable,
                                                                         g_nGameEventTableCount);
  registerEventHandler();
  addTicker(QZSyncAnimationManager::getInstance());
  QZGUI::initWidgetLibrary();
  {
    QZGUI::QZTextFormat* pFormat = new QZGUI::QZTextFormat("SimSun", 18, 0xFFFFFF, 0, 0, 0);
    QZGUI::QZTextManager::SetDefaultTextFormat(*pFormat);
    // Gives up the reference that new created in this block.
    pFormat->release();
  }
  engine::FileUtils* pFiles = engine::FileUtils::sharedFileUtils();
  const std::string sWritable = pFiles->getWritablePath();
  pFiles->setSearchPaths(std::vector<std::string>{sWritable});
  setWriteAblePath(sWritable.c_str());

  engine::LuaEngine* pEngine = engine::LuaEngine::defaultEngine();
  engine::ScriptEngineManager::setScriptEngine(pEngine);
  // The modules have to be open in the Lua state before preMain.lua runs, as that script is the
  // first that can call them.
  openScriptModules(pEngine->getLuaStack()->getLuaState());
  pEngine->executeScriptFile("platform/preMain.lua");
}

bool QZGameApp::initial(const char*, uint16_t) {
  std::string sHost;
  if (!qzapp::globalText("QZGlobalData_ServerIp", sHost) || sHost.empty()) {
    QZSingleton<QZLog>::get_instance().error(" ... initial: QZGlobalData_ServerIp holds no host");
    return false;
  }
  int64_t nPort = 0;
  // The range is tested on the 64-bit value, before the cast below: 70000 would otherwise turn
  // into port 4464 without notice.
  if (!qzapp::globalInteger("QZGlobalData_ServerPort", nPort) || nPort < 1 || nPort > 65535) {
    QZSingleton<QZLog>::get_instance().error(
        " ... initial: QZGlobalData_ServerPort holds no port of 1 to 65535");
    return false;
  }
  return QZCoreApp::initial(sHost.c_str(), static_cast<uint16_t>(nPort));
}

void QZGameApp::setShowName(bool bShow) {
  // An unchanged value stops here, so the world is told only of real changes.
  if (bShow == getShowName()) return;
  QZCoreApp::setShowName(bShow);
  QZGameWorld::shareInstance()->setActorNameShow(bShow);
}

void QZGameApp::onServerMessage(QZStreamBuffer* pMsg) {
  qzworld::routeServerMessage(QZGameWorld::shareInstance(), pMsg);
}

void QZGameApp::onTick() {
  QZCoreApp::onTick();
  QZGUI::setUISecondNow(getTime());
  QZUIManager::doHandle();
}

uint32_t QZGameApp::getWorldTime() {
  return QZGameWorld::shareInstance()->getWorldTime();
}

QZCoreWorld* QZGameApp::getGameWorld() {
  return QZGameWorld::shareInstance();
}

void initLanguageFromLua() {
  std::string sGold;
  if (!qzapp::tableText("Lang", "gold", sGold)) {
    QZSingleton<QZLog>::get_instance().error(" ... initLanguageFromLua: no text Lang.gold");
    return;
  }
  // The limit is 31 bytes, which leaves the last byte of LANG_GOLD for the zero written below even
  // when the text is cut.
  const size_t nLen = qzapp::cutAtCharacter(sGold.data(), sGold.size(), sizeof(LANG_GOLD) - 1);
  std::memcpy(LANG_GOLD, sGold.data(), nLen);
  LANG_GOLD[nLen] = 0;
}
