#pragma once
// The layer of the one popup: it claims every touch that reaches it while
// it shows something, and the end of such a touch closes the popup (all
// children removed, without the scripts' data event).
#include "qzgame/app/QZCustomDynamicLayer.h"

class QZPopupLayer : public QZCustomDynamicLayer {
 public:
  static QZPopupLayer* create();

  bool touchBegan(engine::Touch* touch, engine::Event* event) override;
  void touchEnded(engine::Touch* touch, engine::Event* event) override;
};
