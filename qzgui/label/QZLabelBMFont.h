#pragma once
// A widget around the engine's bitmap-font label. In auto-size mode (the
// default) it takes the label's size with the label at its centre; outside
// it the label wraps at the widget's width and is aligned inside the
// widget, horizontally by the label and vertically by this widget.
#include <cstdint>

#include "platform/engine/Geometry.h"
#include "platform/engine/Types.h"
#include "qzgui/base/QZWidget.h"
#include "qzgui/label/QZTextAlignment.h"

namespace engine {
class LabelBMFont;
}

namespace QZGUI {

class QZLabelBMFont : public QZWidget {
 public:
  // Autoreleased, or null when initialisation fails.
  static QZLabelBMFont* create();
  static QZLabelBMFont* create(const char* text, const char* fntFile, float width = 0,
                               QZTextAlignment alignment = kQZTextAlignmentLeft,
                               const engine::Point& imageOffset = engine::Point(0, 0));

  QZLabelBMFont();
  ~QZLabelBMFont() override;
  // The widget's init, then the size of the label in auto-size mode.
  bool init() override;
  // The bitmap label's own initialisation; its anchor becomes the centre.
  bool initWithString(const char* text, const char* fntFile, float width, QZTextAlignment alignment,
                      const engine::Point& imageOffset);

  // Replaces the bitmap label (the old one leaves with clean-up).
  void setBMFont(engine::LabelBMFont* label);
  engine::LabelBMFont* getBMFont() const { return m_pBMFont; }
  // False when the bitmap label cannot load the font (it stays as it was).
  bool setFntFile(const char* fntFile);
  const char* getFntFile() const;
  void setString(const char* text);
  const char* getString() const;
  void setLineBreakWithoutSpace(bool breakWithoutSpace);

  void setColor(const engine::Color3B& color);
  const engine::Color3B& getColor() const;
  void setOpacity(uint8_t opacity);
  uint8_t getOpacity() const;
  void setOpacityModifyRGB(bool modify);
  bool isOpacityModifyRGB() const;

  void setAlignment(QZTextAlignment alignment);
  QZTextAlignment getAlignment() const { return m_eAlignment; }
  // Ignored in auto-size mode.
  void setVerticalAlignment(QZVerticalTextAlignment alignment);
  QZVerticalTextAlignment getVerticalAlignment() const { return m_eVAlignment; }

  // Ignored in auto-size mode; otherwise also the label's line width.
  void setContentSize(const engine::Size& size) override;
  void setAutoSize(bool autoSize);
  bool isAutoSize() const { return m_bAutoSize; }

 private:
  void updateContentSize();

  bool m_bAutoSize;
  engine::LabelBMFont* m_pBMFont;  // a child, also retained
  QZTextAlignment m_eAlignment;
  QZVerticalTextAlignment m_eVAlignment;
};

}  // namespace QZGUI
