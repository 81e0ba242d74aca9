// The layer the world demo shows the game world in, standing in for the
// game application's scene (not built yet): while it exists the world is
// ticked by the application, and the map loads through it. On core event 3
// (a map is needed) it posts event 4; on event 4 it gives the scene map
// its scene record, loads "clientdata/map/" + name + ".dkm", sets the
// minimap picture "clientdata/map/" + name + ".jpg", moves the view to the
// main player and lets the world place its objects again; 2.0 s later it
// clears the loading flag, places the player again and resumes its path.
// The script functions "ShowLoadingPanel" and "HideLoadingPanel" are
// called as the map loads. Touches on the map are not taken.
#pragma once

#include <functional>

#include "platform/engine/Layer.h"

class QZCoreApp;
struct EVENT;

namespace qzhost {

class WorldSceneLayer : public engine::Layer {
 public:
  // Autoreleased, or null.
  static WorldSceneLayer* create(QZCoreApp* app);
  ~WorldSceneLayer() override;
  bool init() override;

  // Called when a map has finished loading (after the delayed completion),
  // with the scene id.
  void setMapShownCallback(std::function<void(int)> callback) { m_MapShown = std::move(callback); }
  int mapsLoaded() const { return m_nMapsLoaded; }

 private:
  explicit WorldSceneLayer(QZCoreApp* app);
  static void onNeedLoadMap(const EVENT* event, void* user);
  static void onLoadMapComplete(const EVENT* event, void* user);
  void onDelayComplete(float);

  QZCoreApp* m_pApp;
  std::function<void(int)> m_MapShown;
  int m_nMapsLoaded = 0;
};

}  // namespace qzhost
