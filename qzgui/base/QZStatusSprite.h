#pragma once
// A widget that shows one of four nodes by display state: 0 normal, 1 down,
// 2 disabled, 3 selected; any other state, or a state whose node is
// missing, shows the normal node. The nodes are its children (and retained
// while they hold a state). Its content size is the normal node's, or
// without one the largest of the others per axis.
#include <cstdint>

#include "qzgui/base/QZWidget.h"

namespace QZGUI {

enum {
  QZStatus_Normal = 0,
  QZStatus_Down = 1,
  QZStatus_Disabled = 2,
  QZStatus_Selected = 3,
};

class QZStatusSprite : public QZWidget {
 public:
  // Any node may be null; autoreleased, null when initSprite fails.
  static QZStatusSprite* create(engine::Node* normal, engine::Node* down = nullptr,
                                engine::Node* disabled = nullptr, engine::Node* selected = nullptr);

  QZStatusSprite();
  ~QZStatusSprite() override;
  // Widget init (window size), the four setters, then state 0.
  bool initSprite(engine::Node* normal, engine::Node* down, engine::Node* disabled,
                  engine::Node* selected);

  // Computed as above, and stored as the node's content size.
  virtual const engine::Size& getContentSize();
  using QZWidget::getContentSize;
  // Refreshes when the state changes.
  virtual void setDisplayState(int state);
  // Each replaces the state's node (the old one leaves the children with
  // clean-up; handing over the node already held only refreshes), adds the
  // new one with its own z order and tag, and refreshes.
  virtual void setNormalSprite(engine::Node* node);
  virtual void setDownSprite(engine::Node* node);
  virtual void setDisabledSprite(engine::Node* node);
  virtual void setSelectedSprite(engine::Node* node);
  virtual int getDisplayState() { return m_nDisplayState; }

  engine::Node* getNormalSprite() const { return m_pNodes[QZStatus_Normal]; }
  engine::Node* getDownSprite() const { return m_pNodes[QZStatus_Down]; }
  engine::Node* getDisabledSprite() const { return m_pNodes[QZStatus_Disabled]; }
  engine::Node* getSelectedSprite() const { return m_pNodes[QZStatus_Selected]; }

  // Hides all four nodes and shows the one of the current state.
  void invalidataDisplayState();
  // To each node that has an opacity.
  void setOpacity(uint8_t opacity);
  // Grey mode of the disabled node when it is an engine sprite.
  void setDisabledGray(bool gray);

 protected:
  void replaceNode(int state, engine::Node* node);

  int m_nDisplayState;
  engine::Node* m_pNodes[4];  // normal, down, disabled, selected
};

}  // namespace QZGUI
