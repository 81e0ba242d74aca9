/*
 * Turns a parsed layout document into a tree of widgets, walking its nodes depth first.
 * createWidget stores the folder and the design size and passes the root node to
 * widgetFromJsonDictionary. That has build pick a widget and an options reader by class name, runs
 * the reader, then calls itself for each child and attaches the result. imageString puts the
 * stored folder in front of file paths, so the folder has to be set before an options reader runs.
 */
#include "qzgui/layout/QZWidgetPropertiesReader.h"

#include <cstdio>
#include <cstring>

#include "platform/engine/Director.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/GUIReader.h"
#include "qzgui/base/QZ9SpriteInfo.h"
#include "qzgui/base/QZScale9Sprite.h"
#include "qzgui/button/QZCustomCheckBox.h"
#include "qzgui/button/QZScale9Button.h"
#include "qzgui/label/QZLabel.h"
#include "qzgui/label/QZLabelBMFont.h"
#include "qzgui/label/QZLabelSprites.h"
#include "qzgui/panel/QZLayer.h"
#include "qzgui/richtext/QZCustomRichTextField.h"
#include "qzgui/scroll/QZScrollBox.h"
#include "qzgui/scroll/QZScrollPageBox.h"
#include "qzgui/text/QZTextInput.h"
#include "qzgui/value/QZProgressTimerBar.h"
#include "qzgui/value/QZSpriteSlider.h"

namespace engine {

namespace {

// The readers are virtual, so a call through this pointer runs a subclass's override where there
// is one.
typedef void (QZWidgetPropertiesReader0250::*OptionsReader)(QZGUI::QZWidget*, const JsonValue&);

// What a class name builds: the widget, its options reader, and whether
// its children go into a scroll box.
struct Built {
  // Null with a reader set means that creation failed; null without one means an unknown name. The
  // caller logs the two cases at different levels.
  QZGUI::QZWidget* widget = nullptr;
  OptionsReader reader = nullptr;
  bool scroll = false;
};

bool is(const char* name, const char* kind) {
  return std::strcmp(name, kind) == 0;
}

Built build(const char* name, const JsonValue& options) {
  typedef QZWidgetPropertiesReader0250 R;
  Built b;
  if (is(name, "Button")) {
    b = {QZGUI::QZScale9Button::create(), &R::setPropsForButtonFromJsonDictionary, false};
  } else if (is(name, "CheckBox")) {
    b = {QZGUI::QZCustomCheckBox::create("", "", true), &R::setPropsForCheckBoxFromJsonDictionary,
         false};
  } else if (is(name, "Label") || is(name, "TextArea")) {
    b = {QZGUI::QZLabel::create(), &R::setPropsForLabelFromJsonDictionary, false};
  } else if (is(name, "LabelAtlas")) {
    b = {QZGUI::QZLabelSprites::create(), &R::setPropsForLabelAtlasFromJsonDictionary, false};
  } else if (is(name, "LoadingBar")) {
    b = {QZGUI::QZProgressTimerBar::create(nullptr, nullptr),
         &R::setPropsForLoadingBarFromJsonDictionary, false};
  } else if (is(name, "ScrollView") || is(name, "DragPanel")) {
    b = {QZGUI::QZScrollBox::create(), &R::setPropsForScrollViewFromJsonDictionary, true};
  } else if (is(name, "TextField")) {
    // The only kind whose options are needed to choose the class. A missing "touchAble" reads as
    // false and gives the rich text field.
    if (json::getBoolValue(options, "touchAble"))
      b = {QZGUI::QZTextInput::create("", nullptr), &R::setPropsForTextFieldFromJsonDictionary,
           false};
    else
      b = {QZGUI::QZCustomRichTextField::create(), &R::setPropsForRichTextFieldFromJsonDictionary,
           false};
  } else if (is(name, "ImageView")) {
    b = {QZGUI::QZScale9Sprite::create(), &R::setPropsForImageViewFromJsonDictionary, false};
  } else if (is(name, "Panel")) {
    b = {QZGUI::QZLayer::create(), &R::setPropsForLayoutFromJsonDictionary, false};
  } else if (is(name, "Slider")) {
    b = {QZGUI::QZSpriteSlider::create(), &R::setPropsForSliderFromJsonDictionary, false};
  } else if (is(name, "LabelBMFont")) {
    b = {QZGUI::QZLabelBMFont::create(), &R::setPropsForLabelBMFontFromJsonDictionary, false};
  } else if (is(name, "PageView")) {
    b = {QZGUI::QZScrollPageBox::create(), &R::setPropsForPageViewFromJsonDictionary, true};
  }
  // "TextButton", "ListView" and every other name build nothing.
  return b;
}

}  // namespace

QZGUI::QZWidget* QZWidgetPropertiesReader0250::createWidget(const JsonValue& document,
                                                            const char* folder,
                                                            const char* fileName) {
  m_strFilePath = folder != nullptr ? folder : "";
  Size design(json::getFloatValue(document, "designWidth"),
              json::getFloatValue(document, "designHeight"));
  // Written as negated comparisons so that NaN is rejected along with zero and negatives. One bad
  // side replaces both: 960 x 0 becomes the full window size.
  if (!(design.width > 0) || !(design.height > 0)) {
    std::printf("Read design size error!\n");
    engineLog(kLogWarn, " ... layout %s: design size %g x %g, the window size instead",
              fileName != nullptr ? fileName : "", static_cast<double>(design.width),
              static_cast<double>(design.height));
    design = Director::sharedDirector()->getWinSize();
  }
  // Recorded before the tree is looked up, so the size is stored even when null is returned below.
  GUIReader::shareReader()->storeFileDesignSize(fileName, design);
  const JsonValue* tree = json::getSubDictionary(document, "widgetTree");
  if (tree == nullptr) return nullptr;
  m_nDepth = 0;
  return widgetFromJsonDictionary(*tree);
}

QZGUI::QZWidget* QZWidgetPropertiesReader0250::widgetFromJsonDictionary(const JsonValue& node) {
  const char* name = json::getStringValue(node, "classname");
  if (name == nullptr) return nullptr;
  // A node without "options" is read as if it had an empty object, so its reader still runs and
  // writes the defaults.
  static const JsonValue kNoOptions(rapidjson::kObjectType);
  const JsonValue* found = json::getSubDictionary(node, "options");
  const JsonValue& options = found != nullptr ? *found : kNoOptions;

  const Built b = build(name, options);
  if (b.widget == nullptr) {
    if (b.reader == nullptr)
      engineLog(kLogDebug, " ... layout: no widget of the kind '%s'", name);
    else
      engineLog(kLogError, " ... layout: a widget of the kind '%s' could not be made", name);
    return nullptr;
  }
  (this->*b.reader)(b.widget, options);

  const unsigned int count = json::getArrayCount(node, "children");
  // The root is at depth 0. A widget at depth 64 is still built and returned, but its children are
  // not, which bounds the recursion on the stack.
  if (count > 0 && m_nDepth >= kMaxDepth) {
    engineLog(kLogError, " ... layout: children of '%s' below %d levels left out", name, kMaxDepth);
    return b.widget;
  }
  for (unsigned int i = 0; i < count; ++i) {
    const JsonValue* element = json::getArrayElement(node, "children", i);
    if (element == nullptr) continue;
    // Raised only around the recursive call, so siblings are all built at the same depth.
    ++m_nDepth;
    QZGUI::QZWidget* child = widgetFromJsonDictionary(*element);
    --m_nDepth;
    // A child that was not built takes its whole subtree with it, but its siblings go on.
    if (child == nullptr) continue;
    if (b.scroll) {
      // The cast relies on build setting the scroll flag for the two scroll box classes only; a
      // new kind with the flag must derive from QZScrollBox.
      static_cast<QZGUI::QZScrollBox*>(b.widget)->appendNode(child);
    } else {
      // Layout positions count from the parent's anchor point, child positions from its lower left
      // corner. In a 200 x 100 parent anchored at its middle, a child at (10, -20) moves to (110,
      // 30).
      const Point& anchor = b.widget->getAnchorPointInPoints();
      const Point& at = child->getPosition();
      child->setPosition(Point(at.x + anchor.x, at.y + anchor.y));
      b.widget->addChild(child);
    }
  }
  return b.widget;
}

std::string QZWidgetPropertiesReader0250::imageString(const JsonValue& options, const char* key,
                                                      const std::string& fallback) const {
  static const JsonValue kNoImage(rapidjson::kObjectType);
  const JsonValue* found = json::getSubDictionary(options, key);
  const JsonValue& image = found != nullptr ? *found : kNoImage;
  const char* path = json::getStringValue(image, "path");
  // A missing image object or type reads as 0, the file case: folder "ui/" and path "a.png" give
  // "ui/a.png".
  switch (json::getIntValue(image, "resourceType")) {
    case 0:
      if (path == nullptr || *path == '\0') return fallback;
      return m_strFilePath + path;
    case 1:
      // A std::string must not be built from a null pointer, hence the test.
      return path != nullptr ? path : "";
    default:
      return std::string();
  }
}

}  // namespace engine
