#ifndef QZCORE_CORE_QZCOREAPP_H
#define QZCORE_CORE_QZCOREAPP_H

// The framework half of the application object. Its constructor builds the
// framework services (random seed, logger, global schedule, event bus, time
// system, the hook into the network client); every frame the global schedule
// calls update: onTick (time, server-message pump, tickers, release of unused
// UI atlases) and then onEvent (the event bus). Everything that knows the game
// is left to the derived game application.

#include <cstdint>
#include <vector>

#include "qzcore/core/ITicker.h"

class QZNetParser;
class QZStreamBuffer;
class QZTimeSystem;
class QZEventDispatcher;
class QZCoreWorld;
namespace engine {
class Scene;
}

class QZCoreApp {
 public:
  // The tag of an application object that starts none of the services:
  // its release and destruction leave them alone too.
  struct NoServices {};

  QZCoreApp();
  explicit QZCoreApp(NoServices);
  // Frees only the ticker list; the services are shut down by release.
  virtual ~QZCoreApp();

  virtual void start() = 0;
  // Stores the server address and starts the network client; false when the
  // client fails to start.
  virtual bool initial(const char* szHost, uint16_t wPort);
  virtual void release();
  virtual void setShowName(bool bShow);
  virtual void onServerMessage(QZStreamBuffer* pMsg) = 0;
  virtual void onTick();
  virtual void onEvent();
  virtual void onRender() = 0;
  virtual void onExit() = 0;
  virtual uint32_t getWorldTime() = 0;
  virtual QZCoreWorld* getGameWorld() = 0;
  virtual engine::Scene* getScene() = 0;

  // onTick, then onEvent.
  void update();

  // Tickers run every frame in insertion order; the same ticker may stand in
  // the list more than once. Not owned.
  void addTicker(ITicker* pTicker);
  void delTicker(ITicker* pTicker);

  uint32_t getTime() const;
  QZTimeSystem* getTimeSystem() const { return m_pTimeSystem; }

  bool getShowName() const;
  void setShowSkillEffect(bool bShow);
  bool getShowSkillEffect() const;

  // The network client's state callback: posts QZ_SOCKET_STATE_CHANGE with
  // the client's state. Runs on the network thread.
  static int net_callback(void* pIgnored);

  // Releases the UI atlases nothing references any more (the UI sprite-frame
  // cache installs it); called on the first frame and then every 2000 ms.
  typedef void (*SpriteReleaseFn)();
  static void setSpriteReleaseFn(SpriteReleaseFn pfnRelease);

 protected:
  QZNetParser* m_pNetParser;
  QZTimeSystem* m_pTimeSystem;
  QZEventDispatcher* m_pDispatcher;
  std::vector<ITicker*> m_vTickers;
  bool m_bServices;
};

// The one application object; null until the game application stores it.
extern QZCoreApp* g_pCoreApp;

// Application time in ms before which the UI atlases are not released again.
extern uint32_t g_nNextReleaseSpriteTick;

#endif
