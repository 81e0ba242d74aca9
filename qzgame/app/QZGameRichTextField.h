#pragma once
// The chat's rich text: the widget library's field whose IMG values may be
// the game's own pictures, written as kind#argument:
//   item#<index>          the item icon of that index ("item/item48")
//   voice#<caption>       a voice bubble (QZGameRichVoiceSprite)
//   money#...             recognised, shows nothing
//   itemStrongStar#<v>    a row of strength stars, v in 0..255 as four base-4
//                         digits (star3 x v/64, star2, star1, star0)
//   decoLine#<width>      the decoration line stretched to width points
//                         (0: the field's rich width)
//   chatFace#<n>          chat face n, alternating with face n + 40 every 0.5 s
// A value without "#" is a UI frame name, as in the base field. Chat comes
// from other players: values out of range build nothing or are clamped.
#include <string>

#include "qzgui/richtext/QZCustomRichTextField.h"

class QZGameRichTextField : public QZGUI::QZCustomRichTextField {
 public:
  // Largest star value; a larger one counts as this.
  static constexpr int kMaxStarValue = 255;

  ~QZGameRichTextField() override;
  // Window-sized, autoreleased; link clicks go to the target's handler.
  static QZGameRichTextField* create();
  static QZGameRichTextField* create(engine::Object* target, engine::SEL_CallFuncO handler);

  void addImageElement(std::string value) override;

 private:
  QZGameRichTextField() = default;
  engine::Node* buildPicture(const std::string& kind, const std::string& argument);
};
