/*
 * Plays a scripted tour of the game world against a demo server, counting what appears and saving
 * captures on the way. Callbacks drive the start: the finished asset update builds the layers and
 * opens the connection, and the verified connection creates the hero and asks the server for its
 * scene. Server messages then pass through routeToWorld to the world first and the application
 * second. The rest is polled in afterFrame: the map's appearance, the walk, the fight once scene
 * and walk are over, and the captures that are due. finished() tells when all of it is done, and
 * finish() takes it down and gives the exit code.
 */
#include "WorldDemoApplication.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "DemoAssetUpdate.h"
#include "WorldDemoScript.h"
#include "common/base/QZStreamBuffer.h"
#include "common/log/QZLog.h"
#include "platform/engine/Array.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/Scene.h"
#include "platform/render/GLView.h"
#include "platform/render/LabelTTF.h"
#include "platform/render/LayerColor.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzcore/core/qzResourceManager.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzcore/loader/WriteAblePath.h"
#include "qzcore/loader/qzAsyncWorker.h"
#include "qzgame/actor/ActorMakers.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/app/MiniMapPanel.h"
#include "qzgame/app/QZGameScene.h"
#include "qzgame/app/QZUIManager.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/player/LocalPlayer.h"
#include "qzgame/world/QZGameWorld.h"
#include "qzgame/world/QZWorldRouting.h"
#include "qznet/QZNetParser.h"

namespace qzhost {

namespace {

// The hero of the demo server's scene (tools/demo-server/DemoScene.h).
constexpr unsigned long long kHeroId = 7;
// The entry request carries no position, so this cell and the id above have to agree with the
// server's scene.
constexpr int kHeroX = 6, kHeroY = 20;
// Where the hero walks: across the meadow, round the pond.
constexpr int kWalkToX = 36, kWalkToY = 9;
// The demo server's entry request (it starts the scene) and the scene's end.
constexpr int kEnterCategory = 0, kEnterSubId = 1;
constexpr int kSceneDoneCategory = 35, kSceneDoneSubId = 9;
// The animation packages, read in place (MDP) on the main thread: the
// actors' bodies and the fight's burning cells.
const char* const kPackages[] = {"human/model", "monster", "otherentity"};
// Frames (25 ms) between a death and its capture: the fall has played.
constexpr int kDeathCaptureFrames = 30;

// Kept at file level because the socket handler and the core are called without an application
// pointer. The destructor clears app, and finish clears the layer and minimap, so code running
// afterwards has to test these for null, as the functions here do.
struct WorldState {
  engine::Scene* scene = nullptr;
  engine::LabelTTF* status = nullptr;
  QZGameScene* layer = nullptr;     // in the game layer of the stack
  MiniMapPanel* minimap = nullptr;  // tag 111 of the game scene
  WorldDemoApplication* app = nullptr;
  int lastSocketState = -1;
};
WorldState g_world;

// The game application's routing, counting the health changes that show a
// number over an actor that is there.
void routeToWorld(QZGameWorld* world, QZStreamBuffer* msg) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(msg->get_data_ptr());
  const int n = msg->get_data_size();
  // A missing byte becomes -1, which matches no message, so short or empty messages need no
  // further checks.
  const int category = n > 0 ? p[0] : -1, sub = n > 1 ? p[1] : -1;
  bool actorKnown = false;
  if (category == 5 && sub == 7 && n >= 10) {
    unsigned long long id = 0;
    // The actor's id is eight bytes from offset 2, lowest byte first, so the loop goes from the
    // highest down: 07 followed by seven zeros gives 7. The test for n >= 10 covers p[9], the last
    // byte read.
    for (int i = 9; i >= 2; --i) id = (id << 8) | p[i];
    // Looked up before the routing, which may change the world, so it tells whether the actor was
    // there when the message came.
    actorKnown = world->findActor(id) != nullptr;
  }
  qzworld::routeServerMessage(world, msg);
  if (g_world.app) g_world.app->onServerMessage(category, sub, actorKnown);
}

// The application core of the world demo: the world's time and routing.
class WorldCoreApp : public QZCoreApp {
 public:
  void start() override {}
  void onServerMessage(QZStreamBuffer* msg) override {
    // Messages that come while there is no world are dropped.
    if (msg != nullptr && QZGameWorld::hasInstance())
      routeToWorld(QZGameWorld::shareInstance(), msg);
  }
  void onRender() override {}
  void onExit() override {}
  // Falls back to the core's own time while there is no world, so that callers such as runFight
  // get a time either way.
  uint32_t getWorldTime() override {
    return QZGameWorld::hasInstance() ? QZGameWorld::shareInstance()->getWorldTime() : getTime();
  }
  QZCoreWorld* getGameWorld() override {
    return QZGameWorld::hasInstance() ? QZGameWorld::shareInstance() : nullptr;
  }
  engine::Scene* getScene() override { return g_world.scene; }
};
WorldCoreApp* g_core = nullptr;

void onSocketState(const EVENT* event, void*) {
  int state = event->m_vArgs.empty() ? -1 : atoi(event->m_vArgs[0].c_str());
  // Only a change of state counts. Without this, a repeated verified event would create the hero
  // and send the entry request again; leaving that state and coming back does run onConnected once
  // more.
  if (state == g_world.lastSocketState) return;
  g_world.lastSocketState = state;
  char text[64];
  snprintf(text, sizeof(text), "connection state %d%s", state,
           state == NET_STATE_VERIFIED ? " (verified)" : "");
  printf("world: %s\n", text);
  if (state == NET_STATE_VERIFIED && g_world.app) g_world.app->onConnected();
}

// The name is both the provider's key and the file stem: "scene" gives tables/scene.dsl and
// tables/scene.cbp.
void registerTable(const char* name) {
  const std::string base = std::string("tables/") + name;
  QZGameDataProvider::shareInstance()->addDataProvider(name, (base + ".dsl").c_str(),
                                                       (base + ".cbp").c_str());
}

}  // namespace

// The two death counts do not overlap: the first holds deaths reported before the fight existed,
// the second is the fight's own.
std::string WorldDemoCounters::summary() const {
  char line[256];
  snprintf(line, sizeof(line),
           "world: map %d shown, %d actors shown, player walked %d cells, %d damage numbers, "
           "%d death%s; fight: %d hits, %d death%s, player HP %d; minimap %d dots",
           mapShown, actorsShown, cellsWalked, damageNumbers, deaths, deaths == 1 ? "" : "s",
           fight.hits, fight.deaths, fight.deaths == 1 ? "" : "s", fight.playerHp, minimapDots);
  return line;
}

WorldDemoApplication::WorldDemoApplication(const CoreDemoSettings& settings)
    : m_Settings(settings), m_strCaptureFolder(settings.captureFolder) {}

WorldDemoApplication::~WorldDemoApplication() {
  g_world.app = nullptr;
}

// Flushed at once so that progress also shows when the output goes to a pipe. The label is tested
// because steps may be reported without one.
void WorldDemoApplication::say(const char* text) {
  printf("world: %s\n", text);
  fflush(stdout);
  QZSingleton<QZLog>::get_instance().info(" ... world demo: %s", text);
  if (g_world.status) g_world.status->setString(text);
}

// Shows just a plain scene with a status line; the game's layers wait for onAssetsReady, as their
// files may not be in the store yet.
bool WorldDemoApplication::applicationDidFinishLaunching() {
  engine::Director* director = engine::Director::sharedDirector();
  g_world.app = this;
  g_world.scene = engine::Scene::create();
  engine::LayerColor* back = engine::LayerColor::create(engine::Color4B(16, 20, 28, 255));
  if (g_world.scene == nullptr || back == nullptr) return false;
  g_world.scene->addChild(back, -1);
  g_world.status = engine::LabelTTF::create("starting", "DejaVu Sans", 16);
  if (g_world.status) {
    engine::Size win = director->getWinSize();
    g_world.status->setPosition(engine::Point(win.width / 2, 16));
    g_world.scene->addChild(g_world.status, 10);
  }
  director->runWithScene(g_world.scene);

  engine::FileUtils* files = engine::FileUtils::sharedFileUtils();
  files->setWritablePath(m_Settings.writablePath);
  files->setSearchPaths({m_Settings.writablePath});
  setWriteAblePath(m_Settings.writablePath.c_str());
  // The core and the socket handler have to be in place before the update starts, because its
  // completion opens the connection through g_core and the first state changes must find their
  // handler.
  g_core = new WorldCoreApp();
  g_pCoreApp = g_core;
  QZSingleton<QZEventDispatcher>::get_instance().registerEventHandler(
      uint32_t(QZ_SOCKET_STATE_CHANGE), &onSocketState, nullptr);
  // Both callbacks hold this, so the application has to outlive the update.
  return startDemoAssetUpdate(
      m_Settings, {"ui", "map", "clientdata", "human", "monster", "otherentity", "tables"},
      [this](const char* text) { say(text); }, [this] { onAssetsReady(); });
}

void WorldDemoApplication::onAssetsReady() {
  say("assets in the store: tables, atlases, packages");
  for (const char* table :
       {"scene", CBP_ACTIONCONFIG, "monster", "skill", "ai", "buff", "monstersay"})
    registerTable(table);
  QZUISpriteFrameCache::getInstance()->loadMPKFile("ui/common_x_new");
  QZUISpriteFrameCache::getInstance()->loadMPKFile("ui/number_x_new");
  QZResourceManager& rm = QZSingleton<QZResourceManager>::get_instance();
  for (const char* package : kPackages) rm.registerMDPResource(package, 0, 0);
  if (!installWorldDemoScript()) say("world script failure");
  installActorMakers();
  // The layer stack under the scene, the game scene in its game layer,
  // the minimap in the scene's top-right corner.
  QZUIManager::initialize(g_world.scene);
  g_world.layer = QZGameScene::create();
  if (g_world.layer == nullptr) {
    say("game scene failure");
    return;
  }
  QZUIManager::showGame(g_world.layer, true);
  g_world.minimap = MiniMapPanel::create(130, 130, 0.5f);
  if (g_world.minimap != nullptr) {
    const engine::Size win = engine::Director::sharedDirector()->getWinSize();
    // 138 is the panel's width of 130 plus a margin of 8, the same 8 that is taken off the top.
    g_world.minimap->setPosition(engine::Point(win.width - 138, win.height - 8));
    g_world.layer->addChild(g_world.minimap, 10000, QZGameScene::kMinimapTag);  // over the map
  }
  // Connecting comes last because onConnected and the server's messages rely on the tables,
  // packages, actor makers and layers set up above.
  if (!g_core->initial(m_Settings.serverHost.c_str(), uint16_t(m_Settings.serverPort)))
    say("connection start failure");
}

void WorldDemoApplication::onConnected() {
  // As the login answer would: the hero becomes the main actor.
  CharDescription desc;
  desc.nJob = 1;
  desc.nGender = 1;
  desc.nBody = 1;
  desc.nMoveSpeed = 500;
  desc.nHitSpeed = 900;
  QZActorProperty prop;
  prop.curHp = prop.maxHp = 400;
  prop.curMp = prop.maxMp = 100;
  prop.moveSpeed = 500;
  prop.level = 30;
  BaseActor* hero =
      QZGameWorld::shareInstance()->createMainActor(kHeroId, "Hero", kHeroX, kHeroY, desc, prop);
  LocalPlayer* player = dynamic_cast<LocalPlayer*>(hero);
  // The cast gives null both for a failed creation and for an actor of another type, so one test
  // covers the two. No entry request is sent then, and the server's scene does not start.
  if (player == nullptr) {
    say("no main player");
    return;
  }
  player->setCurrentXY(kHeroX, kHeroY);
  player->setMoveSpeed(500);
  say("the hero is the main player");
  // The login's last step: the demo server plays its scene from here.
  QZStreamBuffer* enter = QZStreamBuffer::alloc_buffer(0);
  // The casts choose the one-byte form of <<, so the request is the two bytes 0 and 1, in the same
  // category and sub-id order that routeToWorld reads.
  if (enter != nullptr) {
    *enter << static_cast<unsigned char>(kEnterCategory) << static_cast<unsigned char>(kEnterSubId);
    QZNetParser::shareInstance()->pushMsg(enter);
    enter->release();
  }
}

// Runs for each map that finishes loading, but the walk is started only once; later maps are just
// announced and captured.
void WorldDemoApplication::onMapShown(int sceneId) {
  m_Counters.mapShown = sceneId;
  char text[64];
  snprintf(text, sizeof(text), "map %d shown", sceneId);
  say(text);
  requestCapture("world-map.png");
  LocalPlayer* player = LocalPlayer::getMainPlayer();
  if (player == nullptr || m_bWalkStarted) return;
  // The starting cell is the base from which afterFrame counts the steps.
  m_nLastX = player->getCurrentX();
  m_nLastY = player->getCurrentY();
  PathEndAction end;
  if (player->leaveFor(kWalkToX, kWalkToY, end, "") != 0 && player->getUnderPath()) {
    m_bWalkStarted = true;
    // A diagonal step counts as one cell, so the distance is the larger of the two differences:
    // from (6, 20) to (36, 9) it is max(30, 11) = 30. Going round an obstacle can take more, so
    // this serves only to find the middle of the walk.
    m_nPathCells = std::max(std::abs(kWalkToX - m_nLastX), std::abs(kWalkToY - m_nLastY));
    snprintf(text, sizeof(text), "the hero walks to (%d, %d)", kWalkToX, kWalkToY);
    say(text);
  } else {
    say("no path across the map");
  }
}

// Called from within the message routing, so it only counts and queues; the images are taken in
// afterFrame.
void WorldDemoApplication::onServerMessage(int category, int subId, bool actorKnown) {
  if (category == 5 && subId == 7 && actorKnown) ++m_Counters.damageNumbers;
  if (category == 0 && subId == 35 && !m_pFight) {  // the fight counts its own
    ++m_Counters.deaths;
    requestCapture("world-death.png", kDeathCaptureFrames);
  }
  if (category == kSceneDoneCategory && subId == kSceneDoneSubId) onSceneDone();
}

void WorldDemoApplication::onSceneDone() {
  m_bSceneDone = true;
  say("the server's scene is done");
  requestCapture("world-scene-end.png");
}

// Queues a capture for the frame number reached after the wait: asked for at frame 100 with a wait
// of 30, it is due at 130. With no wait, a request made inside afterFrame before its capture loop
// is served in that same call.
void WorldDemoApplication::requestCapture(const std::string& name, int afterFrames) {
  m_vCaptures.push_back({name, m_nFrame + afterFrames});
}

int WorldDemoApplication::countActorsOnScreen() const {
  if (!QZGameWorld::hasInstance()) return 0;
  engine::Array* all = QZGameWorld::shareInstance()->getAllActors();
  const engine::Size win = engine::Director::sharedDirector()->getWinSize();
  int n = 0;
  for (unsigned i = 0; i < all->count(); ++i) {
    engine::Node* actor = dynamic_cast<engine::Node*>(all->objectAtIndex(i));
    // An actor can be in the world's list without hanging in the scene; it has no parent then and
    // cannot be on the screen.
    if (actor == nullptr || !actor->isVisible() || actor->getParent() == nullptr) continue;
    // A node's position is relative to its parent, so it is the parent that converts it. Only this
    // point is tested, not the extent of the picture: an actor standing just outside the edge is
    // not counted even if part of it shows.
    engine::Point p = actor->getParent()->convertToWorldSpace(actor->getPosition());
    if (p.x >= 0 && p.y >= 0 && p.x < win.width && p.y < win.height) ++n;
  }
  return n;
}

// The order matters: map, walk and fight are looked at first and may ask for captures, and the
// loop at the end then serves those that are due from the frame just drawn.
void WorldDemoApplication::afterFrame(engine::GLView* view) {
  ++m_nFrame;
  // As the game application's tick: the layer stack's touch re-sort.
  QZUIManager::doHandle();
  if (g_world.layer != nullptr) {
    // A map is shown when the scene's delayed completion clears the flag.
    GameMap* map = GameMap::shareInstance();
    const bool loading = map->isLoadingMap();
    // Fires once per load, on the first frame where the flag is down after having been up. The
    // width test leaves out a load that ended without a map.
    if (m_bMapLoading && !loading && map->getMapWidth() > 0) onMapShown(map->getSceneId());
    m_bMapLoading = loading;
  }
  if (g_world.minimap != nullptr)
    m_Counters.minimapDots = std::max(m_Counters.minimapDots, g_world.minimap->getDotsDrawn());
  LocalPlayer* player = LocalPlayer::getMainPlayer();
  if (player != nullptr && m_bWalkStarted) {
    const int x = player->getCurrentX(), y = player->getCurrentY();
    // Adds the cells moved since the last frame, with a diagonal as one: from (6, 20) to (8, 19)
    // adds 2. The last cell must be updated right after, or the same steps would be counted again.
    m_Counters.cellsWalked += std::max(std::abs(x - m_nLastX), std::abs(y - m_nLastY));
    m_nLastX = x;
    m_nLastY = y;
    // Doubling the count avoids halving an odd length in integers: for a path of 30 cells the
    // capture is asked for at 15.
    if (!m_bWalkCaptured && m_Counters.cellsWalked * 2 >= m_nPathCells) {
      m_bWalkCaptured = true;
      requestCapture("world-walk.png");
    }
    // Arrival means that no path is left. The target cell is not compared, so the message names
    // the cell the hero really stands on.
    if (!m_bArrived && !player->getUnderPath()) {
      m_bArrived = true;
      char text[80];
      snprintf(text, sizeof(text), "the hero arrived on (%d, %d) after %d cells", x, y,
               m_Counters.cellsWalked);
      say(text);
    }
  }
  runFight();
  // The index moves on only past entries that are not due yet; erasing one brings the next into
  // its place.
  for (size_t i = 0; i < m_vCaptures.size();) {
    if (m_vCaptures[i].frame > m_nFrame) {
      ++i;
      continue;
    }
    const std::string path = m_strCaptureFolder + m_vCaptures[i].name;
    // Actors are counted only on frames with a due capture, before the save, so a failed save does
    // not lose the count. The best value is kept, and finish needs it above zero.
    m_Counters.actorsShown = std::max(m_Counters.actorsShown, countActorsOnScreen());
    if (view != nullptr && view->saveFrameToFile(path)) {
      m_vCaptured.push_back(m_vCaptures[i].name);
      printf("world: capture %s\n", path.c_str());
    } else {
      fprintf(stderr, "world: capture %s failed\n", path.c_str());
    }
    // Failed captures are removed as well, because finished() waits for the list to be empty.
    m_vCaptures.erase(m_vCaptures.begin() + long(i));
  }
}

// Called every frame, but does nothing until the server's scene is done and a walk that was
// started has ended. The first call after that creates the fight, later ones step it, and
// m_bFightDone closes it for good.
void WorldDemoApplication::runFight() {
  if (m_bFightDone || !m_bSceneDone || (m_bWalkStarted && !m_bArrived)) return;
  const uint32_t now = g_core != nullptr ? g_core->getWorldTime() : 0;
  if (!m_pFight) {
    m_pFight.reset(new WorldFightPhase([this](const std::string& name) { requestCapture(name); }));
    if (!m_pFight->begin(LocalPlayer::getMainPlayer(), now)) {
      // A fight that cannot begin still counts as done, or finished() would never turn true. The
      // object stays, so that finish can ask it whether a fight took place.
      m_bFightDone = true;
      return;
    }
    char text[96];
    snprintf(text, sizeof(text), "the fight begins: local logic on, %d monsters around the hero",
             m_pFight->counters().monsters);
    say(text);
  }
  const bool going = m_pFight->onFrame(now);
  // Copied before the check, so the counters of the last step reach the closing message and the
  // summary too.
  m_Counters.fight = m_pFight->counters();
  if (going) return;
  // Ended but not destroyed: finish still calls fought() on it, and a set m_pFight keeps later
  // deaths out of the server's count.
  m_pFight->end();
  m_bFightDone = true;
  char text[128];
  snprintf(text, sizeof(text), "the fight is over: %d of %d monsters dead, %d fires, %d buffed",
           m_Counters.fight.deaths, m_Counters.fight.monsters, m_Counters.fight.fires,
           m_Counters.fight.buffs);
  say(text);
}

// A walk that never started does not hold this back, while one that did needs a player with no
// path left. Captures still waiting for their frame keep the host running.
bool WorldDemoApplication::finished() const {
  LocalPlayer* player = LocalPlayer::getMainPlayer();
  const bool arrived = !m_bWalkStarted || (player != nullptr && !player->getUnderPath());
  return m_bSceneDone && arrived && m_bFightDone && m_vCaptures.empty();
}

int WorldDemoApplication::finish() {
  QZSingleton<QZLog>::get_instance().info(" ... world demo: paths started %d, ended %d",
                                          worldDemoDataEvents(1), worldDemoDataEvents(2));
  printf("%s\n", m_Counters.summary().c_str());
  fflush(stdout);
  // The fight lets go of its actors while the world still stands.
  const bool fought = m_pFight && m_pFight->fought();
  if (!fought) fprintf(stderr, "world: no local fight took place\n");
  m_pFight.reset();
  if (g_world.minimap) {
    g_world.minimap->destruct();  // the scheduler lets go of it
    g_world.minimap = nullptr;
  }
  if (g_world.layer) {
    g_world.layer->removeFromParent();
    g_world.layer = nullptr;
  }
  QZResourceManager& rm = QZSingleton<QZResourceManager>::get_instance();
  // The packages are given up only after the layer has left the scene, and the core is released
  // last, after the tables and the worker.
  for (const char* package : kPackages) rm.unregisterMDPResource(package);
  QZGameDataProvider::destroyInstance();
  QZAsyncWorker::shareInstance()->close();
  if (g_core != nullptr) {
    g_core->release();
    g_core = nullptr;
  }
  // The test as a whole picks the result: 0 needs both an actor seen on a capture frame and a
  // fight that took place. Failed captures do not change it by themselves.
  return m_Counters.actorsShown > 0 && fought ? 0 : 1;
}

}  // namespace qzhost
