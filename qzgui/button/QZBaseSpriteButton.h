#pragma once
// A text button with a background of four looks: a status sprite (z 50 in
// the content node) whose display state follows the button's.
#include "qzgui/button/QZTextButton.h"

namespace QZGUI {

class QZStatusSprite;

class QZBaseSpriteButton : public QZTextButton {
 public:
  QZBaseSpriteButton();
  ~QZBaseSpriteButton() override;

  // The four looks (note the order); each ignored when null.
  virtual bool initSprite(engine::Node* normal, engine::Node* selected, engine::Node* disabled,
                          engine::Node* down);
  // Each forwarded to the status sprite; a null node is ignored.
  virtual void setNormalSprite(engine::Node* node);
  virtual void setDownSprite(engine::Node* node);
  virtual void setDisabledSprite(engine::Node* node);
  virtual void setSelectedSprite(engine::Node* node);

  // False for null; otherwise it becomes the background (replacing an
  // earlier one).
  bool setStatusSprite(QZStatusSprite* sprite);
  QZStatusSprite* getStatusSprite() const { return m_pStatusSprite; }
  void setOpacity(uint8_t opacity);
  void setIsDisabledGray(bool gray);

  void setButtonNormalDisplayState() override;
  void setButtonDownDisplayState() override;
  void setButtonDisabledDisplayState() override;
  void setButtonSelectedDisplayState() override;
  void setRealContentSize(const engine::Size& size) override;

 protected:
  QZStatusSprite* m_pStatusSprite;  // a child of the content node, also retained
};

}  // namespace QZGUI
