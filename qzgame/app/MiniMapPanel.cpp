/*
 * Shows a scaled cut-out of the map picture in a round window and draws actors as dots above it.
 * create stores the sizes that init and the later drawing read, and setMinimapTexture derives the
 * picture's pixels per cell. A move event shifts the cut-out and redraws the dots, while a timer
 * redraws only the dots when no move has done so lately. The picture is centred on the map's
 * current cell, the dots on the main player's.
 */
#include "qzgame/app/MiniMapPanel.h"

#include <cmath>
#include <vector>

#include "platform/engine/Array.h"
#include "platform/render/ClippingNode.h"
#include "platform/render/DrawNode.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/Human.h"
#include "qzgame/app/QZClipperSupport.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/player/LocalPlayer.h"
#include "qzgame/world/QZGameWorld.h"
#include "qzgui/base/QZHeldNode.h"

int RaderWidth = 130;
int RaderHeight = 130;
int RederRadius = 65;
float Sprite_Scale = 0.5f;
float SpriteWidth = 0;
float SpriteHeight = 0;
float DiffValue = 0;

namespace {

const engine::Color4F kPlayerCycle[4] = {
    engine::Color4F(1, 1, 0, 1), engine::Color4F(0.05f, 1, 0.95f, 1), engine::Color4F(0, 1, 1, 1),
    engine::Color4F(0.95f, 0.05f, 1, 1)};
// Shared by the panels and advanced at each redraw, so the blinking keeps pace with redraws and
// not with time.
unsigned int s_uPlayerColour = 0;

QZEventDispatcher& bus() {
  return QZSingleton<QZEventDispatcher>::get_instance();
}

engine::Color4F colourOf(BaseActor* actor, int mainTeam) {
  switch (actor->getRace()) {
    case 0: {
      const Human* human = dynamic_cast<Human*>(actor);
      // Team 0 means no team, so two players without one are not coloured as teammates. A race 0
      // actor that is not a Human counts as teamless too.
      const int team = human != nullptr ? human->getTeamID() : 0;
      return team != 0 && team == mainTeam ? engine::Color4F(0, 0, 1, 1)
                                           : engine::Color4F(1, 1, 1, 1);
    }
    case 2:
      return engine::Color4F(1, 1, 0, 1);
    default:
      return actor->isSlaveActor() ? engine::Color4F(0.5f, 0, 1, 1) : engine::Color4F(1, 0, 0, 1);
  }
}

// The integer part of v when it lies in [0, limit), else -1 (compared as a
// float first: the conversion of a value outside the int range is undefined).
int cellOnPanel(float v, int limit) {
  // The negated comparisons also turn NaN into -1. Values between -1 and 0 pass and are cut to 0,
  // so -0.4 gives 0, and 129.9 with a limit of 130 gives 129.
  if (!(v > -1.0f) || !(v < static_cast<float>(limit))) return -1;
  return static_cast<int>(v);
}

}  // namespace

MiniMapPanel* MiniMapPanel::create(int width, int height, float scale) {
  // The sizes must be set before init reads them, and they change for panels that exist already.
  // 130 by 130 at scale 0.5 needs a picture section of 260 by 260, which makes DiffValue 130. The
  // scale is a divisor and must not be 0.
  RaderWidth = width;
  RaderHeight = height;
  RederRadius = width / 2;
  Sprite_Scale = scale;
  SpriteWidth = static_cast<float>(width) / scale;
  SpriteHeight = static_cast<float>(height) / scale;
  DiffValue = SpriteWidth - static_cast<float>(width);
  MiniMapPanel* panel = new MiniMapPanel();
  if (!panel->init()) {
    delete panel;
    return nullptr;
  }
  panel->autorelease();
  return panel;
}

MiniMapPanel::~MiniMapPanel() {
  // Listener and timer go first, so that neither can reach the nodes released below.
  destruct();
  engine::safeRelease(m_pFrame);
  engine::safeRelease(m_pMarkers);
  engine::safeRelease(m_pMapSprite);
  engine::safeRelease(m_pClipper);
}

bool MiniMapPanel::init() {
  if (!QZGUI::QZLayer::init()) return false;
  setSwallowTouch(true);
  setTouchEnabled(true);
  const float w = static_cast<float>(RaderWidth), h = static_cast<float>(RaderHeight);
  setContentSize(engine::Size(w, h));
  setAnchorPoint(engine::Point(0, 1));

  std::vector<engine::Point> circle;
  circle.reserve(kStencilPoints);
  const float radius = static_cast<float>(RederRadius);
  const double pi = 3.14159265358979323846;
  for (int k = 0; k < kStencilPoints; ++k) {
    // The points lie 3.6 degrees apart, the first at the right of the centre and number 25
    // straight above it.
    const double theta = k * 2 * pi / kStencilPoints;
    circle.emplace_back(static_cast<float>(w / 2 + radius * std::cos(theta)),
                        static_cast<float>(h / 2 + radius * std::sin(theta)));
  }
  // The panel holds its own nodes: a script may take them from it
  // (removeAllChildren) while its moves and timer still draw into them.
  // Those of an earlier init are let go.
  QZGUI::holdNode(m_pClipper, qzclip::addClipper(this, engine::Size(w, h), circle));
  m_pClipper->setTag(kClipperTag);
  QZGUI::holdNode(m_pMapSprite, engine::Sprite::create());
  m_pMapSprite->setAnchorPoint(engine::Point(0, 0));
  m_pMapSprite->setPosition(engine::Point(0, 0));
  m_pMapSprite->setScale(Sprite_Scale);
  m_pMapSprite->setTextureRect(engine::Rect(0, 0, w, h));
  m_pClipper->addChild(m_pMapSprite, 0, kMapSpriteTag);
  QZGUI::holdNode(m_pMarkers, engine::DrawNode::create());
  addChild(m_pMarkers);

  // The panel itself is the user data that onPlayerPosChange casts back. Unregistering passes the
  // same event, function and pointer.
  bus().registerEventHandler(uint32_t(QZ_LOCAL_POSCHANGED), &MiniMapPanel::onPlayerPosChange, this);
  m_bListening = true;
  schedule(schedule_selector(MiniMapPanel::updateMiniMap), 1.0f);
  return true;
}

void MiniMapPanel::destruct() {
  // The flag makes a second call harmless: the destructor calls this again after an explicit
  // destruct.
  if (m_bListening) {
    bus().unregisterEventHandler(uint32_t(QZ_LOCAL_POSCHANGED), &MiniMapPanel::onPlayerPosChange,
                                 this);
    m_bListening = false;
  }
  unschedule(schedule_selector(MiniMapPanel::updateMiniMap));
}

void MiniMapPanel::setMinimapTexture(engine::Texture2D* texture) {
  if (texture == nullptr) {
    m_pMapSprite->setTexture(nullptr);
    return;
  }
  m_pMapSprite->setTexture(texture);
  GameMap* map = GameMap::shareInstance();
  const int cellsWide = map->getMapWidth(), cellsHigh = map->getMapHeight();
  const engine::Size& size = texture->getContentSize();
  // A map of no size (none loaded yet) leaves the scale at (0, 0).
  m_obScale = cellsWide > 0 && cellsHigh > 0
                  ? engine::Point(size.width / cellsWide, size.height / cellsHigh)
                  : engine::Point(0, 0);
  // Comes after the scale, which both the cut-out and the dots use.
  onMapPositionChanged();
  m_pMapSprite->setVisible(true);
}

void MiniMapPanel::setMinimapBox(engine::Sprite* frame) {
  // Retained before the old frame is released, so passing the current frame again does not destroy
  // it.
  if (frame != nullptr) frame->retain();
  if (m_pFrame != nullptr) {
    // The old frame is removed only while it is still a child here, as it may have been moved to
    // another parent.
    if (m_pFrame->getParent() == this) removeChild(m_pFrame, true);
    m_pFrame->release();
  }
  m_pFrame = frame;
  if (frame == nullptr) return;
  frame->setAnchorPoint(engine::Point(0.5f, 0.5f));
  frame->setPosition(
      engine::Point(static_cast<float>(RaderWidth / 2), static_cast<float>(RaderHeight / 2)));
  // A node can have only one parent, so the frame leaves its former one before it is added.
  if (frame->getParent() != nullptr) frame->removeFromParent();
  addChild(frame);
}

void MiniMapPanel::onMapPositionChanged() {
  GameMap* map = GameMap::shareInstance();
  const int x = map->getCurrentX(), y = map->getCurrentY();
  drawMinimapActors();
  // Each move puts off the timer's redraw by another 500 ms: 6000 becomes 7000 after two moves.
  // The dots are redrawn even without a picture.
  m_uNextDrawTime += 500;
  if (m_pMapSprite->getTexture() == nullptr) return;
  if (x >= 0 && x < map->getMapWidth() && y >= 0 && y < map->getMapHeight()) {
    // Half the panel plus half of DiffValue is half the section. At cell 100 with 4 pixels per
    // cell, a 130 panel and scale 0.5, the left edge is 400 - 65 - 65 = 270, and the 260 pixels
    // from there have 400 in the middle.
    const float d = DiffValue * 0.5f;
    m_pMapSprite->setTextureRect(
        engine::Rect(static_cast<float>(x) * m_obScale.x - static_cast<float>(RaderWidth / 2) - d,
                     static_cast<float>(y) * m_obScale.y - static_cast<float>(RaderHeight / 2) - d,
                     SpriteWidth, SpriteHeight));
    if (!m_pMapSprite->isVisible()) m_pMapSprite->setVisible(true);
  } else {
    m_pMapSprite->setVisible(false);
  }
}

void MiniMapPanel::drawMinimapActors() {
  LocalPlayer* player = LocalPlayer::getMainPlayer();
  // Returns before the clearing, so without a main player the dots of the last redraw remain.
  if (player == nullptr) return;
  m_pMarkers->clear();
  m_nDotsDrawn = 0;
  const int px = player->getCurrentX(), py = player->getCurrentY();
  const int hx = RaderWidth / 2, hy = RaderHeight / 2;
  const int mainTeam = player->getTeamID();
  if (engine::Array* actors = QZGameWorld::shareInstance()->getActors()) {
    for (engine::Object* o : *actors) {
      BaseActor* actor = dynamic_cast<BaseActor*>(o);
      if (actor == nullptr) continue;
      // The cell distance becomes picture pixels and then panel points: 10 cells to the right at 4
      // pixels and scale 0.5 are 20 points, so x is 20 - 1 + 65 = 84.
      const float fx = static_cast<float>(actor->getCurrentX() - px) * m_obScale.x * Sprite_Scale -
                       1.0f + static_cast<float>(hx);
      // The difference is reversed because map rows count downwards and node heights upwards.
      const float fy = static_cast<float>(py - actor->getCurrentY()) * m_obScale.y * Sprite_Scale -
                       1.0f + static_cast<float>(hy);
      const int mx = cellOnPanel(fx, RaderWidth), my = cellOnPanel(fy, RaderHeight);
      // The test is against the panel's rectangle. The markers are a child of the panel and not of
      // the clipper, so the circle does not cut them.
      if (mx < 0 || my < 0) continue;
      m_pMarkers->drawDot(engine::Point(static_cast<float>(mx), static_cast<float>(my)), kDotRadius,
                          colourOf(actor, mainTeam), kDotSegments);
      ++m_nDotsDrawn;
    }
  }
  // Drawn last to lie on top. An actor in the player's own cell lands on this same point, 64 in a
  // panel of 130, and is covered.
  m_pMarkers->drawDot(engine::Point(static_cast<float>(hx - 1), static_cast<float>(hy - 1)),
                      kDotRadius, kPlayerCycle[s_uPlayerColour], kDotSegments);
  s_uPlayerColour = (s_uPlayerColour + 1) % 4;
  ++m_nDotsDrawn;
}

void MiniMapPanel::onPlayerPosChange(const EVENT*, void* userData) {
  if (userData != nullptr) static_cast<MiniMapPanel*>(userData)->onMapPositionChanged();
}

void MiniMapPanel::updateMiniMap(float) {
  const uint32_t now = g_pCoreApp != nullptr ? g_pCoreApp->getTime() : 0;
  // After a redraw at 5000 the next is due at 6000; a move at 5200 shifts that to 6500, so the
  // call at 6000 is skipped and the one at 7000 draws.
  if (now < m_uNextDrawTime) return;
  m_uNextDrawTime = now + 1000;
  drawMinimapActors();
}
