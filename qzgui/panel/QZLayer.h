#pragma once
// The plain panel that groups widgets: an optional background picture from
// the UI sprite-frame cache (the layer may size itself to it) and taps,
// optionally told apart as single and double. A tap is a touch that begins
// and ends on the layer, stays on it, and lasts at most the maximum tap
// duration on the UI clock.
//
// With double taps enabled a single tap is reported 0.25 s late with the
// flag false; a second tap within that time is reported at once with the
// flag true instead. The script handler receives (sender, flag); the
// native target receives the sender only. Touch is off until
// setTouchEnabled (true).
#include <string>

#include "platform/engine/Geometry.h"
#include "qzgui/base/QZCallback.h"
#include "qzgui/base/QZWidget.h"

namespace engine {
class Sprite;
}

namespace QZGUI {

class QZLayer : public QZWidget, public QZCallback {
 public:
  static constexpr float kDoubleTapWait = 0.25f;

  static QZLayer* create();
  static QZLayer* create(const engine::Point& position, const engine::Size& size);

  QZLayer();
  ~QZLayer() override;
  bool init() override;

  // The frame's sprite as the background (anchor (0, 0)); "" removes it.
  // The same name again changes nothing; a name the cache lacks leaves no
  // background (the name stays stored).
  void setBackgroudImg(const char* name);
  const std::string& getBackgroudImg() const { return m_sBackgroundName; }
  engine::Sprite* getBackgroundSprite() const { return m_pBackgroundSprite; }

  // While on, the content size is the background's and setContentSize is
  // ignored; switching it off keeps the current size.
  void setAutoSize(bool autoSize);
  virtual bool getAutoSize() { return m_bAutoSize; }
  void invalidataSize();
  void setContentSize(const engine::Size& size) override;

  // The touch-down point in the layer's space; (0, 0) when no tap is in
  // progress.
  engine::Point getTouchStartPoint() const { return m_obTouchBeginPoint; }
  void setDoubleTapEnable(bool enable) { m_bDoubleTapEnabled = enable; }
  bool isDoubleTapEnable() const { return m_bDoubleTapEnabled; }
  bool isDoubleTapPending() const { return m_bDoubleTapPending; }

  // The script handler with (sender, double-tap pending), then the native
  // target with the sender.
  virtual void invokeTarget(engine::Object* sender);
  // The end of the double-tap wait: a pending single tap is reported.
  void checkDoubleTouch(float dt);

  bool touchBegan(engine::Touch* touch, engine::Event* event) override;
  void touchMoved(engine::Touch* touch, engine::Event* event) override;
  void touchEnded(engine::Touch* touch, engine::Event* event) override;
  void touchCancelled(engine::Touch* touch, engine::Event* event) override;

 private:
  void endTap();

  bool m_bAutoSize;
  engine::Sprite* m_pBackgroundSprite;  // a child, also retained
  std::string m_sBackgroundName;
  bool m_bDoubleTapPending;
  bool m_bDoubleTapEnabled;
};

}  // namespace QZGUI
