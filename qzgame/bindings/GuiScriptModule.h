// What the widget script module's package includes: the widget headers,
// the members the binding computes over the widgets' own operations, the
// constants the widgets keep under other names, and the hand-written
// setter of a text format's font name.
#pragma once

#include <string>

#include "platform/engine/ScriptBinding.h"
#include "platform/engine/Touch.h"
#include "platform/render/LabelTTF.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteBatchNode.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/Texture2D.h"
#include "qzgui/base/QZ9SpriteInfo.h"
#include "qzgui/base/QZGraySprite.h"
#include "qzgui/base/QZScale9Sprite.h"
#include "qzgui/base/QZStatusScale9Sprite.h"
#include "qzgui/base/QZStatusScaleSprite.h"
#include "qzgui/base/QZStatusSprite.h"
#include "qzgui/base/QZTextFormat.h"
#include "qzgui/base/QZTextManager.h"
#include "qzgui/base/QZTimer.h"
#include "qzgui/base/QZTouchNode.h"
#include "qzgui/base/QZUIClock.h"
#include "qzgui/base/QZWidget.h"
#include "qzgui/button/QZBaseSpriteButton.h"
#include "qzgui/button/QZCustomCheckBox.h"
#include "qzgui/button/QZGridCell.h"
#include "qzgui/button/QZGridCtrl.h"
#include "qzgui/button/QZScale9Button.h"
#include "qzgui/button/QZSpriteButton.h"
#include "qzgui/button/QZTextButton.h"
#include "qzgui/label/QZLabel.h"
#include "qzgui/label/QZLabelBMFont.h"
#include "qzgui/label/QZLabelPNG.h"
#include "qzgui/label/QZLabelSprites.h"
#include "qzgui/label/QZTextAlignment.h"
#include "qzgui/panel/QZCustomNavigateBar.h"
#include "qzgui/panel/QZCustomPage.h"
#include "qzgui/panel/QZCustomPageControl.h"
#include "qzgui/panel/QZLayer.h"
#include "qzgui/panel/QZMapLayer.h"
#include "qzgui/panel/QZPageNavigateBar.h"
#include "qzgui/richtext/QZCustomLinkTextElement.h"
#include "qzgui/richtext/QZCustomRichImageElement.h"
#include "qzgui/richtext/QZCustomRichLine.h"
#include "qzgui/richtext/QZCustomRichLineRender.h"
#include "qzgui/richtext/QZCustomRichTextField.h"
#include "qzgui/richtext/QZCustomTextElement.h"
#include "qzgui/richtext/QZRichTag.h"
#include "qzgui/richtext/QZScrollRichTextField.h"
#include "qzgui/scroll/QZScrollBox.h"
#include "qzgui/scroll/QZScrollPageBox.h"
#include "qzgui/scroll/QZTreeCtrl.h"
#include "qzgui/scroll/QZTreeItem.h"
#include "qzgui/scroll/QZTreeNode.h"
#include "qzgui/text/QZBaseTextField.h"
#include "qzgui/text/QZBaseTextInput.h"
#include "qzgui/text/QZRichTextField.h"
#include "qzgui/text/QZRichTextInput.h"
#include "qzgui/text/QZTextField.h"
#include "qzgui/text/QZTextFieldDelegate.h"
#include "qzgui/text/QZTextFieldTTF.h"
#include "qzgui/text/QZTextInput.h"
#include "qzgui/value/QZCustomProgressBar.h"
#include "qzgui/value/QZHpMpBar.h"
#include "qzgui/value/QZProgressBar.h"
#include "qzgui/value/QZProgressTimerBar.h"
#include "qzgui/value/QZRocker.h"
#include "qzgui/value/QZScale9Slider.h"
#include "qzgui/value/QZSpriteSlider.h"

// Constants the scripts know by names the widgets keep differently.
constexpr int TOUCH_CLICK_MAX_SPACE = static_cast<int>(QZGUI::QZTouchNode::kDefaultTouchMaxDurTime);
constexpr int enuProgressBarDisplay = QZGUI::QZProgressBar::kBarZOrder;
constexpr int ELEMENT_WIDTH_ADJUSTMENT = 0;

// A text format of a font, a size, a colour, an alignment and a stroke
// size, with a black stroke.
QZGUI::QZTextFormat* qzCreateTextFormat(const char* fontName, int fontSize,
                                        const engine::Color3B& color, char align, int strokeSize);

// The label's text format (the argument is required and not used).
QZGUI::QZTextFormat* qzLabelTextFormat(QZGUI::QZLabel* self, QZGUI::QZTextFormat* unused);

// A bitmap-font label with an image offset of (0, 0) when none is given.
QZGUI::QZLabelBMFont* qzCreateBMFontLabel(const char* text, const char* fntFile, float width,
                                          QZGUI::QZTextAlignment alignment,
                                          const engine::Point* imageOffset);
bool qzInitBMFontLabel(QZGUI::QZLabelBMFont* self, const char* text, const char* fntFile,
                       float width, QZGUI::QZTextAlignment alignment,
                       const engine::Point* imageOffset);

// One bar space changed, the other three kept.
void qzSetBarLeftSpace(QZGUI::QZProgressBar* self, int space);
void qzSetBarTopSpace(QZGUI::QZProgressBar* self, int space);
void qzSetBarRightSpace(QZGUI::QZProgressBar* self, int space);
void qzSetBarBottomSpace(QZGUI::QZProgressBar* self, int space);

// The page at an index of a page box; null when it holds no page there.
QZGUI::QZCustomPage* qzScrollPageAt(QZGUI::QZScrollPageBox* self, int index);

// The page removed at an index, kept alive until the end of the frame (nil
// when there was none).
QZGUI::QZCustomPage* qzRemovePageAt(QZGUI::QZCustomPageControl* self, int index);

// A tree's setIndent, answering true.
bool qzSetTreeIndent(QZGUI::QZTreeCtrl* self, float indent);

// Joysticks at the point (0, 0), and from frame names, which come back to
// the script.
QZGUI::QZRocker* qzCreateRocker(engine::Sprite* thumb, engine::Sprite* back, float radius,
                                bool follow);
QZGUI::QZRocker* qzCreateNamedRocker(std::string& thumbFrame, std::string& backFrame, float radius,
                                     bool follow);
QZGUI::QZRocker* qzCreateNamedRockerAt(std::string& thumbFrame, std::string& backFrame,
                                       float radius, bool follow, const engine::Point& position);
void qzSetRockerFrames(QZGUI::QZRocker* self, std::string& thumbFrame, std::string& backFrame);

// A label's getColor: a copy of its inner text label's colour, owned by
// the script; nil without an inner text label.
int tolua_RegisterQZGUI_QZLabel_getColor00(lua_State* tolua_S);
// A tree's getItemTextColor: a copy of the item's text colour, owned by the
// script; nil without the item.
int tolua_RegisterQZGUI_QZTreeCtrl_getItemTextColor00(lua_State* tolua_S);

// Assigning a text format's fontName retains the new string object and
// releases the one it replaces.
int tolua_set_QZTextFormat_fontName_ptr(lua_State* tolua_S);
