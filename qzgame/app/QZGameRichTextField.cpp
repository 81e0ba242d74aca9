/*
 * Turns the image values of rich text, written as a kind and an argument joined by '#', into
 * pictures in the current line. addImageElement splits the value, buildPicture picks a builder by
 * the kind, and the result is wrapped in an element that carries the current link and tag. Values
 * without '#' go to the base class. A builder that returns null, for an unknown kind or a missing
 * frame, means that nothing is added to the line.
 */
#include "qzgame/app/QZGameRichTextField.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/engine/ActionCombinations.h"
#include "platform/engine/Animation.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteFrame.h"
#include "qzcore/core/qzResourceManager.h"
#include "qzcore/loader/QZSprite.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzgame/app/QZGameRichVoiceSprite.h"
#include "qzgui/richtext/QZCustomRichImageElement.h"

namespace {

// The leading number of a command's argument (0 when there is none), held
// to the int range however many digits other players write.
int leadingInt(const std::string& text) {
  // Text after the number is ignored, so "12abc" gives 12. strtoll stops at its own limits instead
  // of wrapping, so a number of thirty digits ends up as INT_MAX.
  const long long n = std::strtoll(text.c_str(), nullptr, 10);
  if (n > INT_MAX) return INT_MAX;
  if (n < INT_MIN) return INT_MIN;
  return static_cast<int>(n);
}

engine::SpriteFrame* uiFrame(const char* name) {
  return QZUISpriteFrameCache::getInstance()->spriteFrameByName(name);
}

engine::Sprite* uiSprite(const char* name) {
  engine::SpriteFrame* frame = uiFrame(name);
  return frame ? engine::Sprite::createWithSpriteFrame(frame) : nullptr;
}

engine::Node* starRow(int value) {
  engine::Node* row = engine::Node::create();
  // A negative value gives an empty row, not null, so an element is still added to the line.
  if (value < 0) return row;
  if (value > QZGameRichTextField::kMaxStarValue) value = QZGameRichTextField::kMaxStarValue;
  static const char* const kStars[4] = {
      "ui/small_pic_x_new/star3.png", "ui/small_pic_x_new/star2.png",
      "ui/small_pic_x_new/star1.png", "ui/small_pic_x_new/star0.png"};
  // The value is written in base 4, one star picture for each digit place, worth 64, 16, 4 and 1.
  // For 91 the counts are 1, 1, 2 and 3, which makes seven stars. The cap above bounds the first
  // count, the only one that could grow without limit.
  const int counts[4] = {value / 64, (value % 64) / 16, (value % 16) / 4, value % 4};
  int i = 0;
  for (int digit = 0; digit < 4; ++digit) {
    for (int n = 0; n < counts[digit]; ++n, ++i) {
      engine::Sprite* star = uiSprite(kStars[digit]);
      // The position still advances when a frame is missing, so a gap 18 units wide stays in the
      // row.
      if (!star) continue;
      star->setAnchorPoint(engine::Point(0, 0));
      star->setPosition(engine::Point(18.f * i, 0));
      row->addChild(star);
    }
  }
  return row;
}

engine::Node* decoLine(float width) {
  engine::Sprite* line = uiSprite("ui/common_x_new/DecorationLine0.png");
  if (!line) return nullptr;
  const float own = line->getContentSize().width;
  if (own <= 0.f) return nullptr;  // a frame of width 0 cannot be stretched
  line->setAnchorPoint(engine::Point(0, 0));
  line->setScaleX(width / own);
  return line;
}

engine::Node* chatFace(const std::string& argument) {
  const std::string first = "ui/face/" + argument + ".png";
  engine::SpriteFrame* frame = uiFrame(first.c_str());
  if (!frame) return nullptr;
  engine::Sprite* face = engine::Sprite::createWithSpriteFrame(frame);
  if (!face) return nullptr;
  face->setAnchorPoint(engine::Point(0, 0));
  engine::Node* holder = engine::Node::create();
  // A plain node has no size of its own, so it is given the face's.
  holder->setContentSize(face->getContentSize());
  holder->addChild(face);
  char second[48];
  // The second picture's number is 40 above the first: argument 5 alternates ui/face/5.png with
  // ui/face/45.png. The sum is made in long long because leadingInt may return INT_MAX.
  std::snprintf(second, sizeof second, "ui/face/%lld.png",
                static_cast<long long>(leadingInt(argument)) + 40);
  engine::Array* frames = engine::Array::create();
  frames->addObject(frame);
  // Without a second picture the animation has one frame, and the face simply stands still.
  if (engine::SpriteFrame* other = uiFrame(second)) frames->addObject(other);
  engine::Animation* animation = engine::Animation::createWithSpriteFrames(frames, 0.5f);
  face->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
  return holder;
}

}  // namespace

QZGameRichTextField::~QZGameRichTextField() = default;

QZGameRichTextField* QZGameRichTextField::create() {
  return create(nullptr, nullptr);
}

QZGameRichTextField* QZGameRichTextField::create(engine::Object* target,
                                                 engine::SEL_CallFuncO handler) {
  QZGameRichTextField* field = new QZGameRichTextField();
  if (!field->QZGUI::QZWidget::init()) {
    // The field is not yet in the autorelease pool, so it is deleted directly. On success it is
    // autoreleased, and a caller that wants to keep it must retain it.
    delete field;
    return nullptr;
  }
  field->setTarget(target, handler);
  field->autorelease();
  return field;
}

engine::Node* QZGameRichTextField::buildPicture(const std::string& kind,
                                                const std::string& argument) {
  if (kind == "item") {
    const int index = leadingInt(argument);
    // Refused before the cast to unsigned, where -1 would become 4294967295. An argument without a
    // number gives index 0.
    if (index < 0) return nullptr;
    QZSprite* icon = QZSingleton<QZResourceManager>::get_instance().getTextureCloneable(
        "item/item48", static_cast<unsigned int>(index), "");
    if (icon) icon->setAnchorPoint(engine::Point(0, 0));
    return icon;
  }
  if (kind == "voice") return QZGameRichVoiceSprite::create(argument.c_str());
  if (kind == "itemStrongStar") return starRow(leadingInt(argument));
  if (kind == "decoLine") {
    const int width = leadingInt(argument);
    // A width of 0, or none given, stretches the line over the field's whole rich width.
    return decoLine(static_cast<float>(width != 0 ? width : getRichWidth()));
  }
  if (kind == "chatFace") return chatFace(argument);
  return nullptr;  // "money" and unknown kinds show nothing
}

void QZGameRichTextField::addImageElement(std::string value) {
  const size_t hash = value.find('#');
  if (hash == std::string::npos) {
    QZGUI::QZCustomRichTextField::addImageElement(value);
    return;
  }
  const std::string kind = value.substr(0, hash);
  // A second '#' ends the argument: in "item#12#x" the marks are at 4 and 7, so two characters are
  // taken and the argument is "12". Without a second one the argument runs to the end.
  const size_t end = value.find('#', hash + 1);
  const std::string argument =
      value.substr(hash + 1, end == std::string::npos ? std::string::npos : end - hash - 1);
  engine::Node* picture = buildPicture(kind, argument);
  if (!picture) return;
  const char* url = getCurrentLinkURL();
  QZGUI::QZRichTag* tag = getCurrentTag();
  // The element reports clicks to this field. Outside a link the address is an empty text, and
  // without a current tag the number is 0.
  QZGUI::QZCustomRichImageElement* element = QZGUI::QZCustomRichImageElement::create(
      this, callfuncO_selector(QZGUI::QZCustomRichTextField::onClickLinkBack), picture,
      url ? url : "", tag ? tag->getTag() : 0);
  if (element) addElementToCurLine(element);
}
