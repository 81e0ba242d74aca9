#pragma once
// A sprite button whose four looks are frames of the UI atlases by name.
// It takes the size of its normal frame unless it is auto-sized, when the
// looks are scaled to fill the button.
#include "qzgui/button/QZBaseSpriteButton.h"

namespace QZGUI {

class QZSpriteButton : public QZBaseSpriteButton {
 public:
  // Autoreleased, or null when initialisation fails. Frame names may be
  // null (that look is left out).
  static QZSpriteButton* create();
  static QZSpriteButton* create(const char* normal);
  static QZSpriteButton* create(const char* normal, const char* down, const char* disabled,
                                const char* selected);
  static QZSpriteButton* create(const char* normal, const char* down, const char* disabled,
                                const char* selected, engine::Object* target,
                                engine::SEL_CallFuncO handler);
  static QZSpriteButton* create(const char* normal, const char* down, const char* disabled,
                                const char* selected, const char* text, QZTextFormat* format,
                                engine::Object* target, engine::SEL_CallFuncO handler);

  bool init() override;
  // The text button's initialisation, an empty status sprite, the looks.
  virtual bool initSpriteButton(const char* normal, const char* down, const char* disabled,
                                const char* selected, const char* text, QZTextFormat* format,
                                engine::Object* target, engine::SEL_CallFuncO handler);
  virtual bool initSpritePath(const char* normal, const char* down, const char* disabled,
                              const char* selected);
  // Ignored for null or a frame that is not loaded; the normal look also
  // sizes the button.
  virtual void setNormalSpritePath(const char* name);
  virtual void setDownSpritePath(const char* name);
  virtual void setDisabledSpritePath(const char* name);
  virtual void setSelectedSpritePath(const char* name);

  // Auto-sized: the looks are scaled to the size (an axis on which they
  // have no extent keeps its scale).
  void setRealContentSize(const engine::Size& size) override;
};

}  // namespace QZGUI
