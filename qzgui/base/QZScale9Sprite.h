#pragma once
// A widget that shows one nine-slice frame of the UI atlases stretched to
// its content size. Its engine nine-slice sprite is a child at z order 0,
// anchor (0, 0); while the frame is missing it shows nothing and ignores
// opacity, colour and grey mode.
#include <cstdint>

#include "platform/engine/Types.h"
#include "qzgui/base/QZWidget.h"

namespace engine {
class Scale9Sprite;
}

namespace QZGUI {

class QZ9SpriteInfo;

class QZScale9Sprite : public QZWidget {
 public:
  // Widget init (window size), then setNineSpriteInfo; autoreleased.
  static QZScale9Sprite* create();
  static QZScale9Sprite* create(QZ9SpriteInfo* info);

  QZScale9Sprite();
  // Shows the image without the widget's initialisation (nothing for null).
  explicit QZScale9Sprite(QZ9SpriteInfo* info);
  ~QZScale9Sprite() override;

  // Ignores null and the info already held. Otherwise keeps the info
  // (retained), drops the old engine sprite and makes a new one from the
  // frame the info names (none when the frame is not loaded). The grey
  // flag is not carried over to the new sprite.
  void setNineSpriteInfo(QZ9SpriteInfo* info);
  QZ9SpriteInfo* getNineSpriteInfo() const { return m_pSpriteInfo; }
  engine::Scale9Sprite* getScale9Sprite() const { return m_pScale9Sprite; }

  // Also the engine sprite's preferred size.
  void setContentSize(const engine::Size& size) override;
  void setOpacity(uint8_t opacity);
  void setColor(const engine::Color3B& color);
  void setGray(bool gray);
  bool getGray() const { return m_bGray; }

 private:
  QZ9SpriteInfo* m_pSpriteInfo;
  engine::Scale9Sprite* m_pScale9Sprite;  // a child, also retained
  bool m_bGray;
};

}  // namespace QZGUI
