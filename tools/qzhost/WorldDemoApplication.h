// The world demo: the game world runs inside qzhost against the local
// servers, with the host standing in for the game application. It updates
// a fresh asset store (map, tiles, actor packages, UI atlases, data
// tables), registers the tables and packages, shows the world in the game
// scene (QZGameScene on the game layer of the user-interface stack, with a
// minimap panel at tag 111), connects, makes the hero the main actor as the login
// would, and routes the server's messages to the world as the game
// application does. Once the server's map change has loaded, the hero
// walks a path across the map (LocalPlayer::leaveFor) while the server's
// scene plays. Captures are taken when the map is shown, mid-walk, after
// the death and at the scene's end; the run ends with one summary line.
//
// What follows the server's scene starts in onSceneDone (called on the
// server's message 35.9); finished() says when the run may end, so a part
// that runs after the scene keeps it false until it is done. The summary
// line prints every field of WorldDemoCounters (add a field there and to
// summary()). The demo's data tables are tools/assets2/world-tables/
// (schema and JSON rows per table), the server's scene is
// tools/demo-server/DemoScene.cpp.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CoreDemoApplication.h"
#include "WorldFightPhase.h"
#include "platform/engine/Application.h"

namespace engine {
class GLView;
}

namespace qzhost {

// What the run showed; the summary line prints every field.
struct WorldDemoCounters {
  int mapShown = 0;       // the scene id of the map shown, 0 while none
  int actorsShown = 0;    // the most actors drawn on screen at a capture
  int cellsWalked = 0;    // cells the hero moved
  int damageNumbers = 0;  // health changes shown over an actor
  int deaths = 0;
  FightCounters fight;  // the local fight after the scene
  int minimapDots = 0;  // the most dots one redraw of the minimap drew
  std::string summary() const;
};

class WorldDemoApplication : public engine::Application {
 public:
  // Captures go into the settings' capture folder.
  explicit WorldDemoApplication(const CoreDemoSettings& settings);
  ~WorldDemoApplication() override;
  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override {}
  void applicationWillEnterForeground() override {}

  // After each frame the host drew: follows the walk and writes the
  // captures that are due.
  void afterFrame(engine::GLView* view);
  // True once the scene is done, the hero has arrived and the captures
  // asked for are written (the run may end).
  bool finished() const;
  // Prints the summary line and frees the world; 0 when an actor was shown.
  int finish();

  // ---- the run's steps (called by the world demo's core) ----
  void onAssetsReady();
  void onConnected();
  void onMapShown(int sceneId);
  void onServerMessage(int category, int subId, bool actorKnown);
  // The end of the server's scene: the capture "world-scene-end.png".
  void onSceneDone();

  WorldDemoCounters& counters() { return m_Counters; }

 private:
  void say(const char* text);
  // The local fight once the scene is done and the hero has arrived, then
  // each frame until it is over.
  void runFight();
  void requestCapture(const std::string& name, int afterFrames = 0);
  int countActorsOnScreen() const;

  struct PendingCapture {
    std::string name;
    int frame;
  };
  CoreDemoSettings m_Settings;
  std::string m_strCaptureFolder;
  WorldDemoCounters m_Counters;
  std::vector<PendingCapture> m_vCaptures;
  std::vector<std::string> m_vCaptured;
  int m_nFrame = 0;
  int m_nLastX = -1, m_nLastY = -1;
  bool m_bWalkStarted = false;
  bool m_bWalkCaptured = false;
  bool m_bArrived = false;
  bool m_bSceneDone = false;
  int m_nPathCells = 0;
  std::unique_ptr<WorldFightPhase> m_pFight;
  bool m_bFightDone = false;
  bool m_bMapLoading = true;  // the scene map's loading flag at the last frame
};

}  // namespace qzhost
