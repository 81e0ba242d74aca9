#pragma once
// A nine-slice widget whose frame changes with the display state: one
// description per state (0 up, 1 down, 2 disabled, 3 selected; any other
// state and a missing description fall back to the up one).
#include "qzgui/base/QZScale9Sprite.h"

namespace QZGUI {

class QZ9SpriteInfo;

class QZStatusScaleSprite : public QZScale9Sprite {
 public:
  // Note the order: up, selected, disabled, down. Widget init (window
  // size); autoreleased, null when init fails.
  static QZStatusScaleSprite* create(QZ9SpriteInfo* up, QZ9SpriteInfo* selected = nullptr,
                                     QZ9SpriteInfo* disabled = nullptr,
                                     QZ9SpriteInfo* down = nullptr);
  // Stores the four descriptions and enters state 0.
  QZStatusScaleSprite(QZ9SpriteInfo* up = nullptr, QZ9SpriteInfo* selected = nullptr,
                      QZ9SpriteInfo* disabled = nullptr, QZ9SpriteInfo* down = nullptr);
  ~QZStatusScaleSprite() override;

  // Each keeps the description retained (null clears it) and refreshes when
  // the current state is its state.
  void setUpInfo(QZ9SpriteInfo* info);
  void setDownInfo(QZ9SpriteInfo* info);
  void setDisabledInfo(QZ9SpriteInfo* info);
  void setSelectedInfo(QZ9SpriteInfo* info);

  // Refreshes when the state changes.
  virtual void setDisplayState(int state);
  virtual int getDisplayState() { return m_nDisplayState; }
  virtual QZ9SpriteInfo* getUpInfo() { return m_pInfos[0]; }
  virtual QZ9SpriteInfo* getDownInfo() { return m_pInfos[1]; }
  virtual QZ9SpriteInfo* getDisabledInfo() { return m_pInfos[2]; }
  virtual QZ9SpriteInfo* getSelectedInfo() { return m_pInfos[3]; }

  // Shows the description of the current state.
  void invalidataDisplayState();

 private:
  void replaceInfo(int state, QZ9SpriteInfo* info);

  int m_nDisplayState;
  QZ9SpriteInfo* m_pInfos[4];  // up, down, disabled, selected
};

}  // namespace QZGUI
