#pragma once
// The layer the game world is shown in. While it exists the world is ticked
// by the application and maps load through it: core event 3 (a map is
// needed) shows the scripts' loading panel and posts event 4 for a later
// frame; event 4 gives the scene map its scene record, loads
// "clientdata/map/" + name + ".dkm", sets the minimap picture
// "clientdata/map/" + name + ".jpg" (also on a MiniMapPanel child of tag
// 111), moves the view to the given cell or the main player's, and 2.0 s
// later the loading panel is hidden, the player placed again, its path
// resumed and the scene's music played. Touches on the map go to the
// layer's script touch handler (1 began, 2 moved, 3 ended) while a main
// player exists and no map is loading (priority 0, swallowed when
// claimed).
//
// The world, the scene map and the main player belong to every scene alive
// (a script may show a new scene while one runs): destroying the last one
// ends them, stops the music and frees the textures and frames nothing
// uses. A scene that goes while another lives only stops taking the map's
// events and hands the map's display, when it held it, to the newest scene
// left.
#include "platform/engine/Layer.h"

struct EVENT;

class QZGameScene : public engine::Layer {
 public:
  static constexpr int kMinimapTag = 111;
  static constexpr float kCompletionDelay = 2.0f;

  static QZGameScene* create();
  QZGameScene();
  ~QZGameScene() override;
  bool init() override;

  bool touchBegan(engine::Touch* touch, engine::Event* event) override;
  void touchMoved(engine::Touch* touch, engine::Event* event) override;
  void touchEnded(engine::Touch* touch, engine::Event* event) override;
  void touchCancelled(engine::Touch* touch, engine::Event* event) override;
  void registerTouchDelegate() override;

  void onExcuteScriptTouchHandler(int eventType, engine::Touch* touch);
  static void onNeedLoadMap(const EVENT* event, void* userData);
  static void onLoadMapComplete(const EVENT* event, void* userData);
  void onDelayComplete(float dt);

 private:
  // Loading flag off, "HideLoadingPanel", the player placed again and its
  // suspended path resumed.
  static void finishLoading();
  static void playSceneMusic();
};
