/*
 * Runs a core demo whose progress lives in one file-wide state. Launching builds a scene with a
 * caption and starts the app core, whose start() registers event handlers, begins the asset update
 * and opens the game connection. The update later calls loadScene(), which adds tiles, atlas
 * sprites and the movie to the same scene, so the scene must exist before start(). Before each
 * frame the caption is derived from the state and frames with a loaded movie are counted; done()
 * compares that count with its limit. finish() sums up the run, then stops the workers before it
 * releases what they load.
 */
#include "CoreDemoApplication.h"

#include "DemoAssetUpdate.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/render/LabelTTF.h"
#include "platform/render/LayerColor.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteFrame.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzcore/core/qzResourceManager.h"
#include "qzcore/loader/QZMapResLoader.h"
#include "qzcore/loader/QZSprite.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzcore/loader/WriteAblePath.h"
#include "qzcore/loader/qzAsyncWorker.h"
#include "qzcore/mdp/MDPMovie.h"
#include "qzcore/mdp/QZSyncAnimationManager.h"
#include "qznet/QZNetParser.h"

namespace qzhost {

namespace {

// Shared by the event handlers and the application's methods, so a process can hold one demo at a
// time. The movie pointer carries its own retain, taken in loadScene(); the scene and the label
// are kept as bare pointers.
struct DemoState {
  engine::Scene* scene = nullptr;
  engine::LabelTTF* status = nullptr;
  QZMapResLoader* tiles = nullptr;
  MDPMovie* movie = nullptr;
  bool sceneLoaded = false;
  bool connected = false;
  // -1 is also what onSocketState() makes of an event without arguments, so such an event arriving
  // first counts as a repeat and logs nothing.
  int lastState = -1;
  const char* phase = "connecting to the game server";
  int played = 0;     // frames drawn with the animation playing
  std::string shown;  // the caption on screen
};
DemoState g_demo;

// One console line (the host's output is the demo's log); the caption on
// screen follows the demo's state instead (see caption()).
void say(const char* text) {
  printf("demo: %s\n", text);
  fflush(stdout);
}

// The connection states by name.
const char* stateName(int state) {
  switch (state) {
    case NET_STATE_IDLE:
      return "idle";
    case NET_STATE_CONNECTED:
      return "connecting";
    case NET_STATE_KEYED:
      return "handshake";
    case NET_STATE_VERIFIED:
      return "connected";
    case NET_STATE_LOST:
      return "lost before the handshake ended";
    case NET_STATE_DROPPED:
      return "dropped";
    default:
      return "unknown";
  }
}

// The application core of the demo: no game world, world time = core time.
class DemoCoreApp : public QZCoreApp {
 public:
  explicit DemoCoreApp(const CoreDemoSettings& s) : m_Settings(s) {}
  void start() override;
  // The message itself is left unread; the count goes into the summary line of finish().
  void onServerMessage(QZStreamBuffer*) override { ++m_nMessages; }
  void onRender() override {}
  void onExit() override {}
  uint32_t getWorldTime() override { return getTime(); }
  QZCoreWorld* getGameWorld() override { return nullptr; }
  engine::Scene* getScene() override { return g_demo.scene; }
  int m_nMessages = 0;
  CoreDemoSettings m_Settings;
};
DemoCoreApp* g_app = nullptr;

// The asset update calls this when it ends. The flag is set before anything is loaded, so a second
// call returns at once and nothing is added to the scene twice.
void loadScene() {
  if (g_demo.sceneLoaded) return;
  g_demo.sceneLoaded = true;
  g_demo.phase = "loading the map tiles, the UI atlas and the animation";
  engine::Size win = engine::Director::sharedDirector()->getWinSize();
  // Map tiles of image set 1 from the store, a 2 x 2 block in the middle.
  g_demo.tiles = new QZMapResLoader("demo", emLoadAsync);
  for (int k = 0; k < 4; ++k) {
    QZSprite* tile = g_demo.tiles->getTileImg(1, k);
    // A tile that cannot be had leaves a gap in the block; the others keep their places because
    // the position comes from k alone.
    if (tile == nullptr) continue;
    tile->setAnchorPoint(engine::Point(0, 0));
    // k % 2 is the column and k / 2 the row. In an 800 x 480 window the corners run from (272,
    // 112) for k = 0 to (400, 240) for k = 3, so with the anchor at the tile's corner and steps of
    // 128 the block surrounds the centre.
    tile->setPosition(
        engine::Point(win.width / 2 - 128 + (k % 2) * 128, win.height / 2 - 128 + (k / 2) * 128));
    g_demo.scene->addChild(tile, 0);
  }
  // The UI atlas: its button and star frames.
  QZUISpriteFrameCache* ui = QZUISpriteFrameCache::getInstance();
  ui->loadMPKFile("ui/demo");
  engine::SpriteFrame* button = ui->spriteFrameByName("ui/demo/btn_ok.png");
  engine::SpriteFrame* star = ui->spriteFrameByName("ui/demo/star.png");
  // Both frames are needed: with one of them missing neither sprite is shown and the atlas is
  // logged as missing.
  if (button && star) {
    engine::Sprite* b = engine::Sprite::createWithSpriteFrame(button);
    b->setPosition(engine::Point(90, win.height - 40));
    g_demo.scene->addChild(b, 2);
    engine::Sprite* s = engine::Sprite::createWithSpriteFrame(star);
    s->setPosition(engine::Point(win.width - 40, win.height - 40));
    s->setScale(2.0f);
    g_demo.scene->addChild(s, 2);
    say("UI atlas ui/demo loaded: 2 frames");
  } else {
    say("UI atlas ui/demo missing");
  }
  // The animation package: entry 1 read on the file worker, played as a movie.
  QZResourceManager& rm = QZSingleton<QZResourceManager>::get_instance();
  rm.registerMDPResource("anim", 1, 1);
  MDPFrameCache* cache = rm.getMDPMovie("anim", 1);
  g_demo.movie = MDPMovie::create();
  // A reference for g_demo.movie itself, since caption(), beforeFrame() and finish() go on reading
  // the pointer in later frames, whatever the scene does with its child.
  g_demo.movie->retain();
  // The cache may still be loading here. The movie is set up and placed anyway, and the rest of
  // the demo treats it as playing only once getFrameCount() is above 0.
  g_demo.movie->setAsyncMovie(cache);
  g_demo.movie->setInterval(120);
  g_demo.movie->setPosition(engine::Point(win.width / 2 - 64, win.height / 2 + 64));
  g_demo.movie->setScale(2.0f);
  g_demo.movie->play(0);
  g_demo.scene->addChild(g_demo.movie, 3);
  say(cache && cache->getLoadComplete() ? "animation anim/00001 ready"
                                        : "animation anim/00001 loading");
}

// The state arrives as decimal text in the first argument. Repeats of the last state are dropped,
// which gives the log one line per change.
void onSocketState(const EVENT* event, void*) {
  int state = event->m_vArgs.empty() ? -1 : atoi(event->m_vArgs[0].c_str());
  if (state == g_demo.lastState) return;
  g_demo.lastState = state;
  char text[96];
  snprintf(text, sizeof(text), "connection: %s", stateName(state));
  // Set once and not cleared by a later loss, so finish() reports whether the handshake was ever
  // completed, not whether the link is still up.
  if (state == NET_STATE_VERIFIED) g_demo.connected = true;
  say(text);
}

// Registered before the movie exists, hence the null checks. The event's own arguments are
// ignored: the movie's package is asked whether it is complete, and the handler then takes itself
// off the bus so that the message appears once.
void onLoadComplete(const EVENT*, void*) {
  if (g_demo.movie && g_demo.movie->getMovie() && g_demo.movie->getMovie()->getLoadComplete()) {
    say("animation anim/00001 loaded: playing");
    QZSingleton<QZEventDispatcher>::get_instance().unregisterEventHandler(
        uint32_t(QZ_MDP_LOAD_COMPLETE), &onLoadComplete, nullptr);
  }
}

void DemoCoreApp::start() {
  engine::FileUtils* files = engine::FileUtils::sharedFileUtils();
  files->setWritablePath(m_Settings.writablePath);
  // The writable folder is also the one search path, so files looked up by relative name are
  // looked for there.
  files->setSearchPaths({m_Settings.writablePath});
  setWriteAblePath(m_Settings.writablePath.c_str());
  QZEventDispatcher& bus = QZSingleton<QZEventDispatcher>::get_instance();
  // The handlers go in before the update and the connection start, so that no event either of them
  // raises finds the bus without a listener.
  bus.registerEventHandler(uint32_t(QZ_SOCKET_STATE_CHANGE), &onSocketState, nullptr);
  bus.registerEventHandler(uint32_t(QZ_MDP_LOAD_COMPLETE), &onLoadComplete, nullptr);
  // finish() accepts the animation as playing only while this manager contains the movie.
  addTicker(QZSyncAnimationManager::getInstance());
  g_demo.phase = "updating the asset store";
  startDemoAssetUpdate(m_Settings, {"ui", "anim", "map"}, &say, &loadScene);
  // The connection does not wait for the update. A failed start is only logged and the scene can
  // still load, but finish() asks for a completed handshake before it returns 0.
  if (!initial(m_Settings.serverHost.c_str(), uint16_t(m_Settings.serverPort)))
    say("connection start failure");
}

}  // namespace

// Each line is cut at its first '=', so "store=a=b" gives the path "a=b". Nothing is trimmed,
// lines without '=' and unknown keys are skipped, and the last of a repeated key wins. A port that
// is not a number becomes 0 through atoi and fails the final check; host and preload may be left
// out because they have defaults.
bool loadCoreDemoSettings(const std::string& path, CoreDemoSettings* s) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string k = line.substr(0, eq), v = line.substr(eq + 1);
    if (k == "url")
      s->resourceUrl = v;
    else if (k == "host")
      s->serverHost = v;
    else if (k == "port")
      s->serverPort = atoi(v.c_str());
    else if (k == "store")
      s->storePath = v;
    else if (k == "writable")
      s->writablePath = v;
    else if (k == "preload")
      s->preload = v;
  }
  return !s->resourceUrl.empty() && s->serverPort > 0 && !s->storePath.empty() &&
         !s->writablePath.empty();
}

CoreDemoApplication::~CoreDemoApplication() {}

bool CoreDemoApplication::applicationDidFinishLaunching() {
  engine::Director* director = engine::Director::sharedDirector();
  g_demo.scene = engine::Scene::create();
  engine::LayerColor* back = engine::LayerColor::create(engine::Color4B(20, 24, 40, 255));
  if (g_demo.scene == nullptr || back == nullptr) return false;
  // Drawing order in this scene: background -1, tiles 0, atlas sprites 2, movie 3, caption 4.
  g_demo.scene->addChild(back, -1);
  g_demo.status = engine::LabelTTF::create("starting", "DejaVu Sans", 18);
  // The label is optional: without it the demo still runs, and the caption text can be read
  // through shownCaption().
  if (g_demo.status) {
    engine::Size win = director->getWinSize();
    g_demo.status->setPosition(engine::Point(win.width / 2, 24));
    g_demo.scene->addChild(g_demo.status, 4);
  }
  director->runWithScene(g_demo.scene);
  g_app = new DemoCoreApp(m_Settings);
  // Set before start(), so that code reached from there which looks up the global finds this core.
  g_pCoreApp = g_app;
  g_app->start();
  return true;
}

// Until the movie has frames this is the current phase text. Afterwards the index, which counts
// from 0, is shown from 1: index 0 of 8 frames reads "frame 1 of 8".
std::string CoreDemoApplication::caption() {
  const bool playing = g_demo.movie && g_demo.movie->getFrameCount() > 0;
  if (!playing) return g_demo.phase;
  char text[160];
  snprintf(text, sizeof(text), "map tiles, UI atlas and animation anim/00001 at its frame %d of %d",
           g_demo.movie->getFrameIndex() + 1, g_demo.movie->getFrameCount());
  return text;
}

// To be called once before each drawn frame. The caption is stored as well as shown, so it can be
// read after drawing even if the movie has moved on. Frames spent connecting or downloading are
// not counted, which keeps them from using up the frames done() waits for.
void CoreDemoApplication::beforeFrame() {
  g_demo.shown = caption();
  if (g_demo.status) g_demo.status->setString(g_demo.shown.c_str());
  if (g_demo.movie && g_demo.movie->getFrameCount() > 0) ++g_demo.played;
}

bool CoreDemoApplication::done() {
  return g_demo.played >= kPlayFrames;
}

const std::string& CoreDemoApplication::shownCaption() {
  return g_demo.shown;
}

int CoreDemoApplication::playedFrames() {
  return g_demo.played;
}

int CoreDemoApplication::finish() {
  // Read before the shutdown below, which takes away what these checks look at. A movie with
  // frames is not enough: it must be in the playing state and be held by the animation manager.
  const bool playing = g_demo.movie && g_demo.movie->getFrameCount() > 0 &&
                       g_demo.movie->getPlaying() &&
                       QZSyncAnimationManager::getInstance()->contains(g_demo.movie);
  const int messages = g_app ? g_app->m_nMessages : 0;
  printf("demo: %s, %d server %s, %s, %s\n", g_demo.connected ? "connected" : "not connected",
         messages, messages == 1 ? "message" : "messages",
         g_demo.sceneLoaded ? "map tiles and UI atlas shown" : "no scene",
         playing ? "the animation playing" : "the animation not playing");
  // Stop the background threads before the process ends; the packages
  // registered go with the resource manager's release.
  QZAsyncWorker::shareInstance()->close();
  QZSingleton<QZResourceManager>::get_instance().release();
  if (g_app != nullptr) g_app->release();
  return g_demo.connected && g_demo.sceneLoaded && playing ? 0 : 1;
}

}  // namespace qzhost
