#pragma once
// A horizontal slider made of a progress bar and a thumb sprite. Its value
// is the bar's percentage: a touch at a fraction of the track gives that
// fraction of the bar's maximum, read as a percent (with the default
// maximum of 100 the thumb follows the finger), limited to the allowed
// range. The track is the room between the left and right spaces, known
// from setBarSpaces on. The thumb is darkened while held; the target fires
// at touch begin, at every move and at touch end.
#include "platform/engine/Geometry.h"
#include "qzgui/base/QZCallback.h"
#include "qzgui/value/QZProgressBar.h"

namespace engine {
class Sprite;
}

namespace QZGUI {

enum {
  enuProgressSliderThumb = 2,  // the thumb's z order
};

class QZScale9Slider : public QZProgressBar, public QZCallback {
 public:
  // Null when an argument is missing, the bar fails or the thumb's frame is
  // not in the UI sprite-frame cache.
  static QZScale9Slider* create(QZ9SpriteInfo* background, const char* barPath,
                                const char* thumbFrameName);

  QZScale9Slider();
  ~QZScale9Slider() override;
  bool initWithSprites(QZ9SpriteInfo* background, const char* barPath, const char* thumbFrameName);

  virtual float getMinimumAllowedValue() { return m_fMinimumAllowedValue; }
  virtual void setMinimumAllowedValue(float value) { m_fMinimumAllowedValue = value; }
  virtual float getMaximumAllowedValue() { return m_fMaximumAllowedValue; }
  virtual void setMaximumAllowedValue(float value) { m_fMaximumAllowedValue = value; }
  virtual engine::Sprite* getThumbSprite() { return m_pThumbSprite; }
  // Only holds the sprite (retained); adds or removes no child.
  virtual void setThumbSprite(engine::Sprite* sprite);
  float getBarLength() const { return m_fBarLength; }

  // Also puts the thumb on the bar's middle and measures the track.
  void setBarSpaces(int left, int top, int right, int bottom) override;
  // Also the maximum allowed value.
  void setMax(int maximum) override;
  // Fills the bar, moves the thumb to the percent of the track (as given,
  // sign included) and fires the target.
  void setPercent(int percent) override;
  // Thumb opacity 255 when enabled, 128 when disabled.
  void setEnabled(bool enabled) override;
  bool isEnabled() override { return QZWidget::isEnabled(); }

  // The touch in the slider's space, x limited to the track, y the thumb's.
  engine::Point locationFromTouch(engine::Touch* touch);
  // The allowed value at the point; the minimum allowed value while the
  // track has no length.
  float valueForLocation(const engine::Point& location);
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

  float m_fMinimumAllowedValue;
  float m_fMaximumAllowedValue;
  engine::Sprite* m_pThumbSprite;  // retained, and a child
  float m_fBarLength;
};

}  // namespace QZGUI
