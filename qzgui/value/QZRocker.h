#pragma once
// The on-screen joystick the player walks with: a round pad (the back
// sprite) and a thumb that follows the finger within a radius. The finger's
// place gives one of eight directions, 0 up then clockwise to 7 up-left, -1
// when released; every press, move and release fires the widget callback
// (script tap handler, then native target). On release the thumb springs
// back to the centre.
//
// Fixed mode: the pad stays where it was put and only touches on the left
// half of the window start it. Follow mode: the pad jumps to where the
// finger lands inside the allowed area and fades in there, and fades out on
// release; a still back sprite may stand in for it while it is faded out.
//
// The joystick is as large as the window and sits at the origin, so its own
// space is the window's.
#include <string>

#include "platform/engine/Geometry.h"
#include "qzgui/base/QZCallback.h"
#include "qzgui/base/QZWidget.h"

namespace engine {
class Sprite;
}

namespace QZGUI {

class QZRocker : public QZWidget, public QZCallback {
 public:
  // Where a follow-mode touch may start. The halves are strict: a point on
  // the middle line belongs to neither.
  enum enuArea : int {  // fixed: scripts may pass any number
    enuAll = 0,
    enuUp = 1,
    enuDown = 2,
    enuLeft = 3,
    enuRight = 4,
    enuExtra = 5,  // the 230 x 230 square at the lower-left corner
  };
  static constexpr float kExtraAreaSide = 230.0f;
  // Tags and z orders of the two sprites.
  static constexpr int kBackTag = 0;
  static constexpr int kThumbTag = 1;
  // The tag of the thumb's spring-back action.
  static constexpr int kSpringActionTag = 0x524b;

  static QZRocker* create();
  static QZRocker* create(engine::Sprite* thumb, engine::Sprite* back, float radius, bool follow,
                          const engine::Point& position);
  // Two frames of the UI sprite-frame cache; null when either is missing.
  static QZRocker* create(std::string thumbFrame, std::string backFrame, float radius, bool follow,
                          const engine::Point& position);

  QZRocker();
  ~QZRocker() override;
  bool init() override;
  bool initWithSprite(engine::Sprite* thumb, engine::Sprite* back, float radius, bool follow,
                      const engine::Point& position);

  // Each non-null sprite replaces the current one of its kind; the new ones
  // keep their own positions until the next setPosition.
  void setRockerSprite(engine::Sprite* thumb, engine::Sprite* back);
  void setRockerSprite(std::string thumbFrame, std::string backFrame);
  void setStillBackSprite(engine::Sprite* sprite);
  void setStillBackSprite(const char* frameName);

  // Moves the pad (all three sprites) to the point, which becomes the
  // centre and the target; the joystick node itself stays.
  void setPosition(const engine::Point& position) override;
  using QZWidget::setPosition;
  // The centre.
  const engine::Point& getPosition() const { return m_obCenter; }

  // Also the interact radius.
  void setRidius(float radius);
  float getRidius() const { return m_fRadius; }
  virtual float getInteractRadius() { return m_fInteractRadius; }
  virtual void setInteractRadius(float radius) { m_fInteractRadius = radius; }

  void setFollowRockerArea(enuArea area) { m_eFollowArea = area; }
  enuArea getFollowRockerArea() const { return m_eFollowArea; }
  bool isFollow() const { return m_bFollow; }
  // Fraction of the way to the target the thumb moves per touch event;
  // never below 0.1.
  void setMovePercent(float percent);
  float getMovePercent() const { return m_fMovePercent; }
  void setFadeTime(float fadeIn, float fadeOut);
  float getFadeInTime() const { return m_fFadeInTime; }
  float getFadeOutTime() const { return m_fFadeOutTime; }
  // When on, the pad is made transparent at once, fades in on each press
  // and out on each release.
  void setBackSpriteFade(bool on, float fadeIn, float fadeOut);
  bool isBackSpriteFade() const { return m_bBackFade; }

  void fadeInBack();
  void fadeOutBack();
  void fadeInRocker();
  void fadeOutRocker();
  // Follow mode only: puts a joystick that was never placed in the middle
  // of the window and fades it out over the time, so that it starts
  // invisible. The fade-in time is 0 afterwards.
  void openStartFadeOut(float time);

  int getDirection() const { return m_nDirection; }
  float getDistance() const { return m_obCenter.getDistance(m_obTarget); }
  // The unit vector from the centre towards the target (or the point);
  // (0, 0) when they coincide.
  engine::Point getTouchLocation() const;
  engine::Point getTouchLocation(const engine::Point& point) const;

  engine::Sprite* getThumbSprite() const { return m_pThumbSprite; }
  engine::Sprite* getBackSprite() const { return m_pBackSprite; }
  engine::Sprite* getStillBackSprite() const { return m_pStillBackSprite; }
  const engine::Point& getTargetPosition() const { return m_obTarget; }

  // The widget's flag and the touch registration together.
  void setEnabled(bool enabled) override;
  bool isEnabled() override { return QZWidget::isEnabled(); }

  bool isAllowArea(const engine::Point& point);
  bool isAllowDistance(const engine::Point& point);
  int calcDirection();
  // The direction of a clockwise angle from the rightward direction, in
  // degrees within [-180, 180].
  static int directionOfAngle(double degrees);
  void updateSprite(float dt);

  bool touchBegan(engine::Touch* touch, engine::Event* event) override;
  void touchMoved(engine::Touch* touch, engine::Event* event) override;
  void touchEnded(engine::Touch* touch, engine::Event* event) override;
  // Released as an ended touch is, so the player does not keep walking.
  void touchCancelled(engine::Touch* touch, engine::Event* event) override;

 private:
  void clampTarget(const engine::Point& point);
  void letGo();
  void replaceSprite(engine::Sprite*& slot, engine::Sprite* sprite, int z, int tag);

  float m_fInteractRadius;
  float m_fFadeInTime;
  float m_fFadeOutTime;
  float m_fRadius;
  enuArea m_eFollowArea;
  float m_fMovePercent;
  bool m_bFollow;
  bool m_bBackFade;
  // Retained as well: a script may remove the joystick's children.
  engine::Sprite* m_pThumbSprite;      // a child, tag 1, z 1
  engine::Sprite* m_pBackSprite;       // a child, tag 0, z 0
  engine::Sprite* m_pStillBackSprite;  // a child, z 0
  engine::Point m_obCenter;
  engine::Point m_obTarget;
  int m_nDirection;
};

}  // namespace QZGUI
