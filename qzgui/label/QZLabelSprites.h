#pragma once
// A label cut from a picture strip that shows its text as one child sprite
// per character, character width apart from x = 0 (anchor bottom-left).
// Its content size is (characters x width, cell height). Characters are
// bytes; one missing from the strip is logged and leaves a gap.
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Geometry.h"
#include "platform/engine/Types.h"
#include "qzgui/base/QZWidget.h"

namespace engine {
class Sprite;
class Texture2D;
}  // namespace engine

namespace QZGUI {

class QZLabelSprites : public QZWidget {
 public:
  // Autoreleased, or null when init fails.
  static QZLabelSprites* create(const char* text, const char* chars, const char* frameName,
                                int charWidth);
  // Without init: shows nothing until setProperty.
  static QZLabelSprites* create();

  QZLabelSprites();
  ~QZLabelSprites() override;

  // False (logged) for a null or empty chars or frame name, or a frame
  // that is not loaded; the label is then unchanged.
  virtual bool init(const char* text, const char* chars, const char* frameName, int charWidth);
  using QZWidget::init;
  // init, its result ignored.
  void setProperty(const char* text, const char* chars, const char* frameName, int charWidth);
  virtual void updateString();

  // Null is logged and ignored; the text already shown changes nothing.
  void setString(const char* text);
  const char* getString() const { return m_sString.c_str(); }
  // Applied to the current character sprites only.
  void setColor(const engine::Color3B& color);
  void setOpacity(int opacity);

  const std::vector<engine::Sprite*>& getSprites() const { return m_vSprites; }

 private:
  std::vector<engine::Sprite*> m_vSprites;  // children, also retained
  std::map<char, engine::Rect> m_mapChars;
  engine::Texture2D* m_pTexture;  // retained
  bool m_bRotated;
  int m_nCharWidth;
  std::string m_sString;
};

}  // namespace QZGUI
