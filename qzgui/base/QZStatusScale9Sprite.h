#pragma once
// A status sprite whose four nodes are kept at its own size: a node handed
// over is sized to the current content size first (an engine nine-slice
// sprite through its preferred size, any other node through its content
// size), and resizing the widget resizes all four. Null nodes are ignored.
#include "qzgui/base/QZStatusSprite.h"

namespace QZGUI {

class QZStatusScale9Sprite : public QZStatusSprite {
 public:
  static QZStatusScale9Sprite* create(engine::Node* normal, engine::Node* down = nullptr,
                                      engine::Node* disabled = nullptr,
                                      engine::Node* selected = nullptr);

  // The stored content size.
  const engine::Size& getContentSize() override { return m_obContentSize; }
  using QZStatusSprite::getContentSize;
  void setContentSize(const engine::Size& size) override;

  void setNormalSprite(engine::Node* node) override;
  void setDownSprite(engine::Node* node) override;
  void setDisabledSprite(engine::Node* node) override;
  void setSelectedSprite(engine::Node* node) override;

 private:
  void fit(engine::Node* node) const;
};

}  // namespace QZGUI
