#pragma once
// The small round map in a corner of the game screen: the map picture
// around the view's cell inside a circular window, coloured dots for the
// actors nearby (blue teammates, white other players, yellow NPCs, purple
// servants, red others) and the player's blinking dot, under an optional
// frame. It follows the view through core event 0 and redraws its dots on
// a one-second timer that the moves postpone.
//
//   MiniMapPanel* panel = MiniMapPanel::create(130, 130, 0.5f);
//   panel->setMinimapTexture(texture);   // once a map has loaded
//   ...
//   panel->destruct();                   // before letting it go: the
//                                        // scheduler holds it until then
//
// The sizes are process-wide settings that create sets and every panel
// shares, as is the player dot's colour cycle.
#include <cstdint>

#include "platform/engine/Geometry.h"
#include "qzgui/panel/QZLayer.h"

namespace engine {
class ClippingNode;
class DrawNode;
class Sprite;
class Texture2D;
}  // namespace engine
struct EVENT;

extern int RaderWidth;
extern int RaderHeight;
extern int RederRadius;
extern float Sprite_Scale;
extern float SpriteWidth;
extern float SpriteHeight;
extern float DiffValue;

class MiniMapPanel : public QZGUI::QZLayer {
 public:
  static constexpr int kClipperTag = 101;
  static constexpr int kMapSpriteTag = 102;
  static constexpr int kStencilPoints = 100;
  // Triangles of a dot. Dots of radius 2 at whole panel points cover the
  // pixels of the full 32-triangle circle with 10 when the panel is drawn
  // at 1, 1.5, 2, 2.5 or 3 times its size (fewer differ from 2 times on);
  // at other scales a pixel of the rim may differ.
  static constexpr int kDotSegments = 10;
  static constexpr float kDotRadius = 2.0f;

  static MiniMapPanel* create(int width, int height, float scale);
  ~MiniMapPanel() override;
  bool init() override;

  // The map's small picture (null removes it); texture pixels per cell
  // follow from the map's size in cells ((0, 0) for a map of no size).
  void setMinimapTexture(engine::Texture2D* texture);
  // The decorative frame over everything; null leaves none.
  void setMinimapBox(engine::Sprite* frame);
  void onMapPositionChanged();
  void drawMinimapActors();
  static void onPlayerPosChange(const EVENT* event, void* userData);
  void updateMiniMap(float dt);
  void onMapDescChanged() {}
  // Stops listening to the moves and the timer.
  void destruct();

  const engine::Point& getScalePoint() const { return m_obScale; }
  engine::ClippingNode* getClipper() const { return m_pClipper; }
  engine::Sprite* getMapSprite() const { return m_pMapSprite; }
  engine::DrawNode* getMarkers() const { return m_pMarkers; }
  engine::Sprite* getFrame() const { return m_pFrame; }
  uint32_t getNextDrawTime() const { return m_uNextDrawTime; }
  // Dots drawn by the last redraw, the player's included.
  int getDotsDrawn() const { return m_nDotsDrawn; }

 private:
  MiniMapPanel() = default;

  engine::Point m_obScale;
  engine::ClippingNode* m_pClipper = nullptr;
  engine::Sprite* m_pMapSprite = nullptr;
  engine::DrawNode* m_pMarkers = nullptr;
  uint32_t m_uNextDrawTime = 0;
  engine::Sprite* m_pFrame = nullptr;
  bool m_bListening = false;
  int m_nDotsDrawn = 0;
};
