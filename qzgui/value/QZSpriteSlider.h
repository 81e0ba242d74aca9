#pragma once
// A horizontal slider built from three sprites: a background that sets the
// track's width, a progress sprite cut to the thumb's place, and the thumb.
// It keeps a float value in [minimum, maximum]; a touch produces values
// only within the allowed range [minimum allowed, maximum allowed], which
// setMinimumValue and setMaximumValue reset to the full range. The thumb is
// darkened while held; the target fires on touch begin, on every move and
// on touch end.
#include "platform/engine/Geometry.h"
#include "qzgui/base/QZCallback.h"
#include "qzgui/base/QZWidget.h"

namespace engine {
class Sprite;
}

namespace QZGUI {

class QZSpriteSlider : public QZWidget, public QZCallback {
 public:
  // Three frames of the UI sprite-frame cache; null when one is missing.
  static QZSpriteSlider* create(const char* background, const char* progress, const char* thumb);
  static QZSpriteSlider* create(engine::Sprite* background, engine::Sprite* progress,
                                engine::Sprite* thumb);
  // No sprites: as large as the window, lays out nothing.
  static QZSpriteSlider* create();

  QZSpriteSlider();
  ~QZSpriteSlider() override;
  bool init() override;
  virtual bool initWithSprites(const char* background, const char* progress, const char* thumb);
  // Range [0, 1], value 0; the allowed range stays [0, 0] until a setter
  // of the maximum, so until then every touch gives 0.
  virtual bool initWithSprites(engine::Sprite* background, engine::Sprite* progress,
                               engine::Sprite* thumb);

  virtual float getValue() { return m_fValue; }
  // Kept within [minimum, maximum]; lays out the thumb and the progress
  // sprite. Does not fire the target.
  virtual void setValue(float value);
  virtual float getMinimumValue() { return m_fMinimumValue; }
  // Also the minimum allowed value; a maximum not above it becomes it + 1.
  virtual void setMinimumValue(float value);
  virtual float getMaximumValue() { return m_fMaximumValue; }
  // Also the maximum allowed value; a minimum not below it becomes it - 1.
  virtual void setMaximumValue(float value);
  virtual float getMinimumAllowedValue() { return m_fMinimumAllowedValue; }
  virtual void setMinimumAllowedValue(float value) { m_fMinimumAllowedValue = value; }
  virtual float getMaximumAllowedValue() { return m_fMaximumAllowedValue; }
  virtual void setMaximumAllowedValue(float value) { m_fMaximumAllowedValue = value; }

  // The three sprite setters only hold the sprite (retained); they add or
  // remove no child.
  virtual engine::Sprite* getThumbSprite() { return m_pThumbSprite; }
  virtual void setThumbSprite(engine::Sprite* sprite);
  virtual engine::Sprite* getProgressSprite() { return m_pProgressSprite; }
  virtual void setProgressSprite(engine::Sprite* sprite);
  virtual engine::Sprite* getBackgroundSprite() { return m_pBackgroundSprite; }
  virtual void setBackgroundSprite(engine::Sprite* sprite);

  // Thumb opacity 255 when enabled, 128 when disabled.
  void setEnabled(bool enabled) override;
  bool isEnabled() override { return QZWidget::isEnabled(); }

  static engine::Rect getRectUnion(const engine::Rect& a, const engine::Rect& b);
  // The touch in the slider's space, x limited to the track.
  engine::Point locationFromTouch(engine::Touch* touch);
  // The allowed value at the point; the minimum allowed value while the
  // background has no width.
  float valueForLocation(const engine::Point& location);
  // Thumb at the value's place, progress sprite cut there; the thumb stays
  // at the start while the range is empty.
  void needsLayout();
  void sliderBegan(const engine::Point& location);
  void sliderMoved(const engine::Point& location);
  // Applies the value of the thumb's own place.
  void sliderEnded();

  bool touchBegan(engine::Touch* touch, engine::Event* event) override;
  void touchMoved(engine::Touch* touch, engine::Event* event) override;
  void touchEnded(engine::Touch* touch, engine::Event* event) override;
  // Restores the thumb's colour; fires nothing.
  void touchCancelled(engine::Touch* touch, engine::Event* event) override;

 private:
  void applyValue(float value);

  float m_fValue;
  float m_fMinimumValue;
  float m_fMaximumValue;
  float m_fMinimumAllowedValue;
  float m_fMaximumAllowedValue;
  engine::Sprite* m_pThumbSprite;       // retained
  engine::Sprite* m_pProgressSprite;    // retained
  engine::Sprite* m_pBackgroundSprite;  // retained
};

}  // namespace QZGUI
