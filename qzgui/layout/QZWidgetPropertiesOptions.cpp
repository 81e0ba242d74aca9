// The options readers of the layout reader, one per kind of widget. A
// missing key, or one of the wrong kind, reads as the default of its type.
#include <cstdint>

#include "platform/engine/Director.h"
#include "platform/engine/EngineLog.h"
#include "qzgui/base/QZ9SpriteInfo.h"
#include "qzgui/base/QZScale9Sprite.h"
#include "qzgui/base/QZTextFormat.h"
#include "qzgui/button/QZCustomCheckBox.h"
#include "qzgui/button/QZScale9Button.h"
#include "qzgui/label/QZLabel.h"
#include "qzgui/label/QZLabelBMFont.h"
#include "qzgui/label/QZLabelSprites.h"
#include "qzgui/richtext/QZCustomRichTextField.h"
#include "qzgui/layout/QZWidgetPropertiesReader.h"
#include "qzgui/scroll/QZScrollBox.h"
#include "qzgui/text/QZTextInput.h"
#include "qzgui/value/QZProgressTimerBar.h"
#include "qzgui/value/QZSpriteSlider.h"

namespace engine {

namespace {

// Each of "colorR", "colorG", "colorB" 255 when missing, cut to a byte.
Color3B colorOf(const JsonValue& options) {
  return Color3B(static_cast<uint8_t>(json::getIntValue(options, "colorR", 255)),
                 static_cast<uint8_t>(json::getIntValue(options, "colorG", 255)),
                 static_cast<uint8_t>(json::getIntValue(options, "colorB", 255)));
}

// Keeps null away from the setters and from string joins. Only null is replaced: an empty string
// in the layout is passed on as it is, not swapped for the fallback.
const char* stringOr(const JsonValue& options, const char* key, const char* fallback = "") {
  const char* value = json::getStringValue(options, key);
  return value != nullptr ? value : fallback;
}

// The inset keys are read only with scale-9 on; otherwise leftover values in the layout have no
// effect and the insets are zero.
Rect capInsetsOf(const JsonValue& options, bool scale9) {
  if (!scale9) return Rect();
  return Rect(json::getFloatValue(options, "capInsetsX"),
              json::getFloatValue(options, "capInsetsY"),
              json::getFloatValue(options, "capInsetsWidth"),
              json::getFloatValue(options, "capInsetsHeight"));
}

// "scale9Width" and "scale9Height" when both are there, else zero.
Size scale9SizeOf(const JsonValue& options) {
  // One key alone is not enough: a layout with just a width of 120 gives 0 x 0, not 120 x 0.
  if (!json::hasKey(options, "scale9Width") || !json::hasKey(options, "scale9Height"))
    return Size();
  return Size(json::getFloatValue(options, "scale9Width"),
              json::getFloatValue(options, "scale9Height"));
}

// An alignment read from the layout: 0 to 2, anything else left out.
bool alignmentOf(const JsonValue& options, const char* key, int* alignment) {
  if (!json::hasKey(options, key)) return false;
  // The default of -1 makes a key of the wrong kind fail the range check below; a default of 0
  // would pass it as a real alignment. On failure the caller's variable is left untouched.
  const int value = json::getIntValue(options, key, -1);
  if (value < 0 || value > 2) {
    engineLog(kLogError, " ... layout: %s %d is no alignment", key, value);
    return false;
  }
  *alignment = value;
  return true;
}

// Null when the widget is of another class. The options readers cast after applying the common
// options, so a mismatched widget still gets those and nothing more.
template <typename T>
T* as(QZGUI::QZWidget* widget) {
  return dynamic_cast<T*>(widget);
}

}  // namespace

// Runs first in the other options readers, so whatever they set afterwards wins. Size, tag, touch,
// name, position, z order and anchor are written even when their keys are missing: a node with no
// options ends up 0 x 0, named "default", at (0, 0) with touch off.
void QZWidgetPropertiesReader0250::setPropsForWidgetFromJsonDictionary(QZGUI::QZWidget* widget,
                                                                       const JsonValue& options) {
  widget->setContentSize(
      Size(json::getFloatValue(options, "width"), json::getFloatValue(options, "height")));
  widget->setTag(json::getIntValue(options, "tag"));
  widget->setTouchEnabled(json::getBoolValue(options, "touchAble"));
  widget->setName(stringOr(options, "name", "default"));
  widget->setPosition(Point(json::getFloatValue(options, "x"), json::getFloatValue(options, "y")));
  // Scale, rotation and visibility are written only when present. A missing scale would otherwise
  // read as 0 and collapse the widget, and a missing "visible" would read as false and hide it.
  if (json::hasKey(options, "scaleX")) widget->setScaleX(json::getFloatValue(options, "scaleX"));
  if (json::hasKey(options, "scaleY")) widget->setScaleY(json::getFloatValue(options, "scaleY"));
  if (json::hasKey(options, "rotation"))
    widget->setRotation(json::getFloatValue(options, "rotation"));
  if (json::hasKey(options, "visible")) widget->setVisible(json::getBoolValue(options, "visible"));
  widget->setZOrder(json::getIntValue(options, "ZOrder"));
  // The anchor and the size set above decide the parent's anchor in points, which
  // widgetFromJsonDictionary adds to the position of each child. That is why both must be set
  // before the children are attached.
  widget->setAnchorPoint(Point(json::getFloatValue(options, "anchorPointX"),
                               json::getFloatValue(options, "anchorPointY")));
}

// A panel takes the common options and nothing else.
void QZWidgetPropertiesReader0250::setPropsForLayoutFromJsonDictionary(QZGUI::QZWidget* widget,
                                                                       const JsonValue& options) {
  setPropsForWidgetFromJsonDictionary(widget, options);
}

void QZWidgetPropertiesReader0250::setPropsForScrollViewFromJsonDictionary(
    QZGUI::QZWidget* widget, const JsonValue& options) {
  setPropsForWidgetFromJsonDictionary(widget, options);
  const float direction = json::getFloatValue(options, "direction");
  // Any value from 1 up to but not including 2 is vertical. 0, 2 and a missing key are all
  // horizontal.
  const int vertical = direction >= 1.f && direction < 2.f;
  if (QZGUI::QZScrollBox* box = as<QZGUI::QZScrollBox>(widget))
    box->setDirection(vertical ? QZGUI::kQZScrollBoxDirectionVertical
                               : QZGUI::kQZScrollBoxDirectionHorizontal);
}

// A page view takes its direction by the same rule as a scroll view.
void QZWidgetPropertiesReader0250::setPropsForPageViewFromJsonDictionary(QZGUI::QZWidget* widget,
                                                                         const JsonValue& options) {
  // "innerWidth" and "innerHeight" are not used.
  setPropsForScrollViewFromJsonDictionary(widget, options);
}

void QZWidgetPropertiesReader0250::setPropsForButtonFromJsonDictionary(QZGUI::QZWidget* widget,
                                                                       const JsonValue& options) {
  setPropsForWidgetFromJsonDictionary(widget, options);
  QZGUI::QZScale9Button* button = as<QZGUI::QZScale9Button>(widget);
  if (button == nullptr) return;
  const bool scale9 = json::getBoolValue(options, "scale9Enable");
  const std::string normal = imageString(options, "normalData");
  // A button with only a normal picture uses it for the pressed and disabled states as well. The
  // fallback works for resource type 0 only: an atlas image without a path gives an empty string
  // instead.
  const std::string pressed = imageString(options, "pressedData", normal);
  const std::string disabled = imageString(options, "disabledData", normal);
  const Rect caps = capInsetsOf(options, scale9);
  const Size size = scale9SizeOf(options);
  const Rect rect(0, 0, size.width, size.height);
  // This one object serves both the down and the selected state below, so a selected button looks
  // like a pressed one.
  QZGUI::QZ9SpriteInfo* down = QZGUI::QZ9SpriteInfo::create(pressed.c_str(), rect, caps);
  button->setNormalSpriteInfo(QZGUI::QZ9SpriteInfo::create(normal.c_str(), rect, caps));
  button->setDownSpriteInfo(down);
  button->setDisabledSpriteInfo(QZGUI::QZ9SpriteInfo::create(disabled.c_str(), rect, caps));
  button->setSelectedSpriteInfo(down);
  // Replaces the "width" and "height" applied by the common options with the scale-9 size, the
  // same size the sprite rectangles were given.
  button->setContentSize(size);
  const char* text = json::getStringValue(options, "text");
  // A missing "text" leaves the button's string alone, whereas the label readers set an empty one.
  if (text != nullptr) button->setString(text);
  button->setLabelTextFormat(QZGUI::QZTextFormat::create(stringOr(options, "fontName"),
                                                         json::getIntValue(options, "fontSize"),
                                                         colorOf(options), 0, 0, kColorBlack));
}

void QZWidgetPropertiesReader0250::setPropsForCheckBoxFromJsonDictionary(QZGUI::QZWidget* widget,
                                                                         const JsonValue& options) {
  setPropsForWidgetFromJsonDictionary(widget, options);
  QZGUI::QZCustomCheckBox* box = as<QZGUI::QZCustomCheckBox>(widget);
  if (box == nullptr) return;
  // No fallback is passed for either picture, so a missing one becomes an empty path. The box was
  // created with empty paths, and its real ones arrive here.
  const std::string background = imageString(options, "backGroundBoxData");
  const std::string cross = imageString(options, "frontCrossData");
  box->setImagePathAndInit(background.c_str(), cross.c_str());
}

void QZWidgetPropertiesReader0250::setPropsForImageViewFromJsonDictionary(
    QZGUI::QZWidget* widget, const JsonValue& options) {
  setPropsForWidgetFromJsonDictionary(widget, options);
  QZGUI::QZScale9Sprite* sprite = as<QZGUI::QZScale9Sprite>(widget);
  if (sprite == nullptr) return;
  const std::string image = imageString(options, "fileNameData");
  const Rect caps = capInsetsOf(options, json::getBoolValue(options, "scale9Enable"));
  // "scale9Enable" governs the insets only. The size is taken from the scale-9 keys even when it
  // is off, and it replaces the common "width" and "height".
  const Size size = scale9SizeOf(options);
  sprite->setNineSpriteInfo(
      QZGUI::QZ9SpriteInfo::create(image.c_str(), Rect(0, 0, size.width, size.height), caps));
  sprite->setContentSize(size);
}

void QZWidgetPropertiesReader0250::setPropsForLabelFromJsonDictionary(QZGUI::QZWidget* widget,
                                                                      const JsonValue& options) {
  setPropsForWidgetFromJsonDictionary(widget, options);
  QZGUI::QZLabel* label = as<QZGUI::QZLabel>(widget);
  if (label == nullptr) return;
  // On a label "touchAble" does double duty: besides switching touch on in the common options it
  // picks the stroke value, 1 when true and 0 otherwise.
  const int stroke = json::getBoolValue(options, "touchAble") ? 1 : 0;
  label->setLabelStringAndTextFormat(
      stringOr(options, "text"),
      QZGUI::QZTextFormat::create(stringOr(options, "fontName"),
                                  json::getIntValue(options, "fontSize"), colorOf(options), 0,
                                  stroke, kColorBlack));
  // One variable serves both directions, since it is read only after alignmentOf has returned
  // true. The accepted range of 0 to 2 matches the values of both enums, so the casts hold; a
  // missing or bad key leaves the label's own alignment in place.
  int alignment = 0;
  if (alignmentOf(options, "hAlignment", &alignment))
    label->setHorizontalAlignment(static_cast<QZGUI::QZTextAlignment>(alignment));
  if (alignmentOf(options, "vAlignment", &alignment))
    label->setVerticalAlignment(static_cast<QZGUI::QZVerticalTextAlignment>(alignment));
}

void QZWidgetPropertiesReader0250::setPropsForLabelAtlasFromJsonDictionary(
    QZGUI::QZWidget* widget, const JsonValue& options) {
  setPropsForWidgetFromJsonDictionary(widget, options);
  QZGUI::QZLabelSprites* label = as<QZGUI::QZLabelSprites>(widget);
  if (label == nullptr) return;
  const JsonValue* map = json::getSubDictionary(options, "charMapFileData");
  // All five keys have to be there, but "charMapFile" and "itemHeight" count only by their
  // presence: the picture comes from "charMapFileData" and the cell height from the frame. When
  // this fails, the label stays as create() made it and shows nothing.
  const bool complete = json::hasKey(options, "stringValue") &&
                        json::hasKey(options, "charMapFile") &&
                        json::hasKey(options, "itemWidth") && json::hasKey(options, "itemHeight") &&
                        json::hasKey(options, "startCharMap");
  // A missing image object reads as resource type 0, as everywhere.
  if (!complete || (map != nullptr && json::getIntValue(*map, "resourceType") != 0)) return;
  const float scale = Director::sharedDirector()->getContentScaleFactor();
  // Divides by the content scale factor to get from pixels to points: 40 at a factor of 2 gives
  // 20. A factor of zero or less counts as 1, which avoids dividing by zero.
  const float width = json::getFloatValue(options, "itemWidth") / (scale > 0 ? scale : 1.f);
  // The path goes in without the layout's folder, because the label looks it up as a frame name in
  // the UI cache. With no image object the name is empty, and init logs that and refuses it. The
  // width is cut to a whole number, 19.5 to 19; the range test keeps the conversion to int
  // defined, and NaN fails it and gives 0.
  label->setProperty(stringOr(options, "stringValue"), stringOr(options, "startCharMap"),
                     map != nullptr ? stringOr(*map, "path") : "",
                     width > -1e9f && width < 1e9f ? static_cast<int>(width) : 0);
}

void QZWidgetPropertiesReader0250::setPropsForLabelBMFontFromJsonDictionary(
    QZGUI::QZWidget* widget, const JsonValue& options) {
  setPropsForWidgetFromJsonDictionary(widget, options);
  QZGUI::QZLabelBMFont* label = as<QZGUI::QZLabelBMFont>(widget);
  if (label == nullptr) return;
  const JsonValue* font = json::getSubDictionary(options, "fileNameData");
  // Just resource type 0 sets a font file, its path joined to the layout's folder. With another
  // type the label keeps the font it has, and the text is still set.
  if (font == nullptr || json::getIntValue(*font, "resourceType") == 0)
    label->setFntFile((m_strFilePath + (font != nullptr ? stringOr(*font, "path") : "")).c_str());
  label->setString(stringOr(options, "text"));
}

// "percent" is handed over unscaled next to a total of 100, while the slider divides it: 45 goes
// in as 45 and 100 here, and as 0.45 there.
void QZWidgetPropertiesReader0250::setPropsForLoadingBarFromJsonDictionary(
    QZGUI::QZWidget* widget, const JsonValue& options) {
  setPropsForWidgetFromJsonDictionary(widget, options);
  QZGUI::QZProgressTimerBar* bar = as<QZGUI::QZProgressTimerBar>(widget);
  if (bar == nullptr) return;
  // "scale9Enable" is not used.
  bar->setBarDisplayPath(imageString(options, "textureData").c_str());
  // Shown on the bar at once (the two-value form only stores the values).
  bar->setProgress(static_cast<double>(json::getFloatValue(options, "percent")), 100.0, 0);
}

void QZWidgetPropertiesReader0250::setPropsForSliderFromJsonDictionary(QZGUI::QZWidget* widget,
                                                                       const JsonValue& options) {
  setPropsForWidgetFromJsonDictionary(widget, options);
  QZGUI::QZSpriteSlider* slider = as<QZGUI::QZSpriteSlider>(widget);
  if (slider == nullptr) return;
  // "barTextureScale9Enable" and "length" change nothing.
  const std::string bar =
      json::hasKey(options, "barFileName") ? imageString(options, "barFileNameData") : "";
  // The bar picture above needs the "barFileName" key besides its image object; these two depend
  // on their image objects alone.
  const std::string progress = imageString(options, "progressBarData");
  const std::string thumb = imageString(options, "ballNormalData");
  // A failure is logged but does not end the reader, so the maximum and the value are set either
  // way.
  if (!slider->initWithSprites(bar.c_str(), progress.c_str(), thumb.c_str()))
    engineLog(kLogError, " ... layout: slider '%s' without its images", slider->getName().c_str());
  // The maximum comes first because the value is a fraction of it: a "percent" of 45 becomes 0.45
  // out of 1.
  slider->setMaximumValue(1.0f);
  slider->setValue(static_cast<float>(json::getFloatValue(options, "percent") / 100.0));
}

// Used for a "TextField" node whose "touchAble" is true; other text fields go to the rich text
// reader.
void QZWidgetPropertiesReader0250::setPropsForTextFieldFromJsonDictionary(
    QZGUI::QZWidget* widget, const JsonValue& options) {
  setPropsForWidgetFromJsonDictionary(widget, options);
  QZGUI::QZTextInput* input = as<QZGUI::QZTextInput>(widget);
  if (input == nullptr) return;
  input->setPlaceHolder(stringOr(options, "placeHolder"));
  input->setFontName(stringOr(options, "fontName"));
  // 18 stands in for a missing size only; a size of 0 in the layout is passed on.
  input->setFontSize(json::getFloatValue(options, "fontSize", 18));
  input->setColor(colorOf(options));
  const float width = json::getFloatValue(options, "width");
  const float height = json::getFloatValue(options, "height");
  // The same two keys as in the common options, applied again after the font. One positive side is
  // enough, so 200 x 0 is set again, while 0 x 0 is not.
  if (width > 0 || height > 0) input->setContentSize(Size(width, height));
  // Without the enabling flag "maxLength" is ignored and the input keeps its own limit.
  if (json::getBoolValue(options, "maxLengthEnable"))
    input->setMaxLength(json::getIntValue(options, "maxLength"));
  input->setIsPasswordType(json::getBoolValue(options, "passwordEnable"));
  // Comes last, so that the font, the length limit and the password flag are already in place when
  // the text arrives.
  input->setString(stringOr(options, "text"));
}

// Takes the text fields that cannot be touched, which show their text without accepting input.
void QZWidgetPropertiesReader0250::setPropsForRichTextFieldFromJsonDictionary(
    QZGUI::QZWidget* widget, const JsonValue& options) {
  setPropsForWidgetFromJsonDictionary(widget, options);
  QZGUI::QZCustomRichTextField* field = as<QZGUI::QZCustomRichTextField>(widget);
  if (field == nullptr) return;
  // The default format is set ahead of the text, so that richText works on a field that already
  // has its font and colour.
  field->setDefaultTextFormat(QZGUI::QZTextFormat::create(
      stringOr(options, "fontName"), json::getIntValue(options, "fontSize", 18), colorOf(options),
      0, 1, kColorBlack));
  const float width = json::getFloatValue(options, "width");
  const float height = json::getFloatValue(options, "height");
  // The size, too, precedes the text, under the same rule as for the text input: one positive side
  // is enough.
  if (width > 0 || height > 0) field->setContentSize(Size(width, height));
  field->richText(stringOr(options, "text"));
}

}  // namespace engine
