#pragma once
// A TTF label laid out from a text format: its text is centred in its own
// box, which either follows the text (auto size, the default) or is set by
// the owner, the text wrapping and aligning inside it. When the format asks
// for an outline, the outline is stamped once into a render texture behind
// the text (twelve additive copies of the text in the outline colour around
// the text's place) and rebuilt on every change of text, format, alignment
// or size.
#include "platform/engine/Geometry.h"
#include "platform/engine/Types.h"
#include "qzgui/base/QZWidget.h"
#include "qzgui/label/QZTextAlignment.h"

namespace engine {
class LabelTTF;
class RenderTexture;
}  // namespace engine

namespace QZGUI {

class QZTextFormat;

class QZLabel : public QZWidget {
 public:
  // Autoreleased, or null when initialisation fails.
  static QZLabel* create();
  static QZLabel* create(const char* text, QZTextFormat* format);

  // Starts from a copy of the default text format, empty text, centred.
  QZLabel();
  ~QZLabel() override;
  bool init() override;
  // The widget's init, then the text and the format (each ignored when
  // null).
  virtual bool initWithTextFormat(const char* text, QZTextFormat* format);
  virtual bool getAutoSizeWithLabel() { return m_bAutoSize; }
  // The widget's size; outside auto size also the text's box.
  virtual void setRealContentSize(const engine::Size& size);

  void setLabelStringAndTextFormat(const char* text, QZTextFormat* format);
  // Keeps the format (retained; shared with whoever else holds it) and
  // takes its font, size and colour.
  void setLabelTextFormat(QZTextFormat* format);
  QZTextFormat* getLabelTextFormat() const { return m_pTextFormat; }
  void setString(const char* text);
  const char* getString() const;
  // Recolours the text and writes the colour into the held format; the
  // outline is not redrawn.
  void setColor(const engine::Color3B& color);
  void setAutoSizeWithLabel(bool autoSize);
  // Ignored in auto-size mode.
  void setContentSize(const engine::Size& size) override;
  void setHorizontalAlignment(QZTextAlignment alignment);
  QZTextAlignment getHorizontalAlignment() const;
  void setVerticalAlignment(QZVerticalTextAlignment alignment);
  QZVerticalTextAlignment getVerticalAlignment() const;

  engine::LabelTTF* getContentLabel() const { return m_pContentLabel; }
  // Null while the format has no outline.
  engine::RenderTexture* getOutlineTexture() const { return m_pOutlineTexture; }

  void invalidataSize();
  void updateContentLabelPos();
  void updateStroke();

 private:
  bool m_bAutoSize;
  engine::LabelTTF* m_pContentLabel;         // a child, also retained
  engine::RenderTexture* m_pOutlineTexture;  // a child
  QZTextFormat* m_pTextFormat;               // retained
};

}  // namespace QZGUI
