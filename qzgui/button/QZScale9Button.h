#pragma once
// A sprite button whose four looks are nine-slice descriptions, stretched
// to the button's size; the disabled look is drawn grey.
#include "qzgui/button/QZBaseSpriteButton.h"

namespace QZGUI {

class QZ9SpriteInfo;

class QZScale9Button : public QZBaseSpriteButton {
 public:
  // Autoreleased, or null when initialisation fails. Descriptions may be
  // null (that look is left out).
  static QZScale9Button* create();
  static QZScale9Button* create(QZ9SpriteInfo* normal);
  static QZScale9Button* create(QZ9SpriteInfo* normal, QZ9SpriteInfo* down, QZ9SpriteInfo* disabled,
                                QZ9SpriteInfo* selected);
  static QZScale9Button* create(QZ9SpriteInfo* normal, QZ9SpriteInfo* down, QZ9SpriteInfo* disabled,
                                QZ9SpriteInfo* selected, engine::Object* target,
                                engine::SEL_CallFuncO handler);
  static QZScale9Button* create(QZ9SpriteInfo* normal, QZ9SpriteInfo* down, QZ9SpriteInfo* disabled,
                                QZ9SpriteInfo* selected, const char* text, QZTextFormat* format,
                                engine::Object* target, engine::SEL_CallFuncO handler);

  bool init() override;
  // The text button's initialisation, an empty nine-slice status sprite,
  // the looks.
  virtual bool initScale9SpriteButton(QZ9SpriteInfo* normal, QZ9SpriteInfo* down,
                                      QZ9SpriteInfo* disabled, QZ9SpriteInfo* selected,
                                      const char* text, QZTextFormat* format,
                                      engine::Object* target, engine::SEL_CallFuncO handler);
  virtual bool initScaleSpriteInfo(QZ9SpriteInfo* normal, QZ9SpriteInfo* down,
                                   QZ9SpriteInfo* disabled, QZ9SpriteInfo* selected);
  // Ignored for null or a frame that is not loaded.
  virtual void setNormalSpriteInfo(QZ9SpriteInfo* info);
  virtual void setDownSpriteInfo(QZ9SpriteInfo* info);
  // In grey.
  virtual void setDisabledSpriteInfo(QZ9SpriteInfo* info);
  virtual void setSelectedSpriteInfo(QZ9SpriteInfo* info);

  // The looks are stretched to the size.
  void setRealContentSize(const engine::Size& size) override;
};

}  // namespace QZGUI
