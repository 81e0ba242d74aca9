#pragma once
// A picture shown in grey with chosen rectangles of it in colour: the
// coloured copy lies in a clipping node whose stencil is the union of the
// highlight rectangles. A touch that begins and ends in the same highlight
// rectangle fires the target; the rectangle's index is then the selected
// index. Touches outside every rectangle are left to the widgets below.
#include <string>
#include <vector>

#include "platform/engine/Geometry.h"
#include "qzgui/base/QZCallback.h"
#include "qzgui/base/QZWidget.h"

namespace engine {
class ClippingNode;
class DrawNode;
}  // namespace engine

namespace QZGUI {

class QZGraySprite;

class QZMapLayer : public QZWidget, public QZCallback {
 public:
  // Null when the UI sprite-frame cache has no such frame.
  static QZMapLayer* create(const char* pictureName);

  QZMapLayer();
  ~QZMapLayer() override;
  // The grey picture, the clipper above it with the coloured copy, touch
  // on, sized to the picture. A null name builds nothing and succeeds.
  virtual bool init(const char* pictureName);
  using QZWidget::init;
  // The rectangle that began the last claimed touch (-1 before any).
  virtual int getSelectedIndex() { return m_nSelectedIndex; }

  // In the layer's own space; shown in colour from now on.
  void setHighlightRect(const engine::Rect& rect);
  const std::vector<engine::Rect>& getHighlightRects() const { return m_vHighlightRects; }
  // The first rectangle, in the order added, holding the touch; -1 for none.
  int getTouchRectIndex(engine::Touch* touch);

  QZGraySprite* getGrayPicture() const { return m_pGrayPicture; }
  engine::ClippingNode* getClipper() const { return m_pClipper; }
  const std::string& getPictureName() const { return m_sPictureName; }

  // Claimed only in a rectangle, while enabled, visible with all ancestors
  // and inside every enclosing scroll view.
  bool touchBegan(engine::Touch* touch, engine::Event* event) override;
  void touchMoved(engine::Touch* touch, engine::Event* event) override;
  void touchEnded(engine::Touch* touch, engine::Event* event) override;
  void touchCancelled(engine::Touch* touch, engine::Event* event) override;

 private:
  int m_nSelectedIndex;
  QZGraySprite* m_pGrayPicture;      // a child
  engine::ClippingNode* m_pClipper;  // a child
  engine::DrawNode* m_pStencil;      // held by the clipper, and retained: a script may remove it
  std::string m_sPictureName;
  std::vector<engine::Rect> m_vHighlightRects;
};

}  // namespace QZGUI
