/*
 * Starts the framework services in a fixed order, drives one frame at a time and shuts the
 * services down. Within a frame the clock advances first, then received messages reach the derived
 * class, then tickers run, and queued events are dispatched last, so events posted by messages or
 * tickers can still go out in that frame. The constructor must run before initial, which needs the
 * network client it fetched. Display switches and the atlas release hook are file-level state,
 * shared by all application objects.
 */
#include "qzcore/core/qzCoreApp.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "common/base/QZStreamBuffer.h"
#include "common/base/time_help.h"
#include "common/log/QZLog.h"
#include "platform/engine/FileUtils.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzcore/core/qzGlobalSchedule.h"
#include "qzcore/core/qzTimeSystem.h"
#include "qznet/QZNetParser.h"

namespace {

bool s_bShowName = true;
bool s_bShowSkillEffect = true;
QZCoreApp::SpriteReleaseFn s_pfnReleaseSprite = nullptr;

constexpr uint32_t kSpriteReleaseMs = 2000;

// Each caller passes its own static flag, so a missing service is reported once for the whole run
// instead of once per frame, and one missing service does not hide another.
void logOnce(bool& bLogged, const char* szWhat) {
  if (bLogged) return;
  bLogged = true;
  QZSingleton<QZLog>::get_instance().error(" ... QZCoreApp frame without %s", szWhat);
}

}  // namespace

void QZCoreApp::setSpriteReleaseFn(SpriteReleaseFn pfnRelease) {
  s_pfnReleaseSprite = pfnRelease;
}

QZCoreApp::QZCoreApp(NoServices)
    : m_pNetParser(nullptr), m_pTimeSystem(nullptr), m_pDispatcher(nullptr), m_bServices(false) {}

QZCoreApp::QZCoreApp()
    : m_pNetParser(nullptr), m_pTimeSystem(nullptr), m_pDispatcher(nullptr), m_bServices(true) {
  try {
    srand48(static_cast<long>(get_time_ms()));

    std::string szLogPath = engine::FileUtils::sharedFileUtils()->getWritablePath() + "log.txt";
    QZSingleton<QZLog>::get_instance().init("./config/qzlog.config", szLogPath.c_str());
    QZSingleton<QZLog>::get_instance().attach_console();

    QZGlobalSchedule::start(0, 0);

    // The bus comes before the network hook: initial registers the core table, and until then a
    // posted QZ_SOCKET_STATE_CHANGE would find no definition and be dropped.
    m_pDispatcher = QZSingleton<QZEventDispatcher>::get_instance_ptr();
    assert(m_pDispatcher);
    if (m_pDispatcher != nullptr) m_pDispatcher->initial();

    m_pTimeSystem = new QZTimeSystem();
    assert(m_pTimeSystem);
    m_pTimeSystem->initial();

    m_pNetParser = QZNetParser::shareInstance();
    assert(m_pNetParser);
    // Only the hook is set here; the client itself is started later by initial, once the server
    // address is known.
    if (m_pNetParser != nullptr) m_pNetParser->m_pNetCallback = &QZCoreApp::net_callback;
  } catch (const char* szText) {
    puts(szText);
  } catch (const wchar_t* szText) {
    wprintf(L"%ls\n", szText);
  }
}

QZCoreApp::~QZCoreApp() {
  m_vTickers.clear();
}

bool QZCoreApp::initial(const char* szHost, uint16_t wPort) {
  try {
    // This is also the path of an object built with NoServices, whose parser pointer stays null.
    if (m_pNetParser == nullptr) {
      QZSingleton<QZLog>::get_instance().error(" ... net parser startup error!");
      return false;
    }
    m_pNetParser->setServerInfo(szHost ? szHost : "", wPort);
    if (m_pNetParser->startup() < 0) {
      QZSingleton<QZLog>::get_instance().error(" ... net parser startup error!");
      return false;
    }
  } catch (const char* szText) {
    puts(szText);
  } catch (const wchar_t* szText) {
    wprintf(L"%ls\n", szText);
  }
  return true;
}

void QZCoreApp::release() {
  // An object built with NoServices must not close the process-wide logger, which it never opened.
  if (!m_bServices) return;
  delete m_pTimeSystem;
  m_pTimeSystem = nullptr;
  if (m_pNetParser != nullptr) m_pNetParser->cleanup();
  // The logger closes last, so the shutdown steps before it can still log.
  QZSingleton<QZLog>::get_instance().close();
}

void QZCoreApp::update() {
  onTick();
  onEvent();
}

void QZCoreApp::onTick() {
  static bool s_bNoTimeLogged = false;
  static bool s_bNoNetLogged = false;

  if (m_pTimeSystem != nullptr)
    m_pTimeSystem->tick();
  else
    logOnce(s_bNoTimeLogged, "time system");

  if (m_pNetParser != nullptr) {
    // Every complete message received since the last frame; each body goes
    // back to the parser before the next can be taken, empty ones included.
    // What arrives while they are handled waits for the next frame, so a
    // flood cannot hold one frame for as long as it lasts.
    const uint64_t nReceived = m_pNetParser->receivedMark();
    while (QZStreamBuffer* pMsg = m_pNetParser->peekMsgBefore(nReceived)) {
      if (pMsg->is_read_able()) onServerMessage(pMsg);
      m_pNetParser->clearMsg(0);
    }
  } else {
    logOnce(s_bNoNetLogged, "network client");
  }

  // Read once after the clock's tick, so every ticker of this frame gets the same time; without a
  // time system it is 0.
  const uint32_t now = getTime();
  // By index: a ticker that changes the list cannot invalidate the walk.
  for (size_t i = 0; i < m_vTickers.size(); ++i) m_vTickers[i]->onTick(now);

  // UI atlases nothing references: on the first frame (the threshold is still
  // 0), then at most every 2000 ms; the comparison survives the wrap of the
  // millisecond clock.
  if (g_nNextReleaseSpriteTick == 0 || static_cast<int32_t>(now - g_nNextReleaseSpriteTick) > 0) {
    if (s_pfnReleaseSprite != nullptr) s_pfnReleaseSprite();
    // Moves on even when no release function is installed. The sum may wrap: from now = 0xFFFFFF00
    // it becomes 1744. At 0xFFFFFF10 the signed difference is -1984, so nothing happens; at 1745
    // it is 1 and the release runs.
    g_nNextReleaseSpriteTick = now + kSpriteReleaseMs;
  }
}

void QZCoreApp::onEvent() {
  static bool s_bNoBusLogged = false;
  if (m_pDispatcher != nullptr)
    m_pDispatcher->processAllEvents();
  else
    logOnce(s_bNoBusLogged, "event dispatcher");
}

void QZCoreApp::addTicker(ITicker* pTicker) {
  if (pTicker != nullptr) m_vTickers.push_back(pTicker);
}

void QZCoreApp::delTicker(ITicker* pTicker) {
  if (pTicker == nullptr) return;
  // The index stays put after an erase because the next entry slides into that slot; this way
  // adjacent duplicates are removed as well.
  for (size_t i = 0; i < m_vTickers.size();) {
    if (m_vTickers[i] == pTicker)
      m_vTickers.erase(m_vTickers.begin() + static_cast<long>(i));
    else
      ++i;
  }
}

uint32_t QZCoreApp::getTime() const {
  return m_pTimeSystem ? m_pTimeSystem->getNowTime() : 0;
}

void QZCoreApp::setShowName(bool bShow) {
  if (s_bShowName != bShow) s_bShowName = bShow;
}

bool QZCoreApp::getShowName() const {
  return s_bShowName;
}

void QZCoreApp::setShowSkillEffect(bool bShow) {
  if (s_bShowSkillEffect != bShow) s_bShowSkillEffect = bShow;
}

bool QZCoreApp::getShowSkillEffect() const {
  return s_bShowSkillEffect;
}

// Only queues the state, as handlers belong to the main thread; they run when onEvent empties the
// bus. The state is read now, so the event carries the value at the time of the callback even if
// it changes before dispatch.
int QZCoreApp::net_callback(void*) {
  QZNetParser* pParser = QZNetParser::shareInstance();
  QZEventDispatcher* pBus = QZSingleton<QZEventDispatcher>::get_instance_ptr();
  if (pParser != nullptr && pBus != nullptr)
    pBus->pushEvent(static_cast<uint32_t>(QZ_SOCKET_STATE_CHANGE), pParser->getCurNetworkState());
  return 0;
}
