#pragma once
// A label that reacts to taps. It claims a touch that begins on it, shows
// the pressed look (its content scaled up) while the finger stays on it and
// fires its callback (script handler, then native target) when the finger
// is lifted on it, no sooner than a minimum interval of the UI clock after
// its previous click, playing a click sound. It can be selected (a sticky
// highlighted look with the down colour) and disabled (the disabled
// colour, no touch). Its content node sits at its centre and holds the
// label (z 100) and, in the sprite buttons, the background (z 50).
//
// Display states: 0 normal, 1 down, 2 disabled, 3 selected.
#include <cstdint>

#include "platform/engine/Types.h"
#include "qzgui/base/QZCallback.h"
#include "qzgui/base/QZWidget.h"
#include "qzgui/label/QZTextAlignment.h"

namespace QZGUI {

class QZLabel;
class QZTextFormat;

enum {
  QZBUTTON_BG_SPRITE_Z = 50,
  QZBUTTON_TEXT_LABEL_Z = 100,
};
constexpr float QZBUTTON_SELECTED_MAX_SCALE = 1.1f;

class QZTextButton : public QZWidget, public QZCallback {
 public:
  // Autoreleased, or null when initialisation fails.
  static QZTextButton* create();
  static QZTextButton* create(const char* text, QZTextFormat* format);
  static QZTextButton* create(const char* text, QZTextFormat* format, engine::Object* target,
                              engine::SEL_CallFuncO handler);

  QZTextButton();
  ~QZTextButton() override;
  bool init() override;
  // The widget's init (window size), then touch on (swallowing), the text
  // and format (each ignored when null), the target and the colours.
  virtual bool initWithTextFormat(const char* text, QZTextFormat* format, engine::Object* target,
                                  engine::SEL_CallFuncO handler);

  virtual const engine::Color3B& getDisabledColor() { return m_sDisabledColor; }
  virtual void setDisabledColor(const engine::Color3B& color) { m_sDisabledColor = color; }
  virtual bool getIsSelected() { return m_bSelected; }
  virtual const engine::Color3B& getDownColor() { return m_sDownColor; }
  virtual void setDownColor(const engine::Color3B& color) { m_sDownColor = color; }
  virtual bool getAutoSizeWithLabel() { return m_bAutoSizeWithLabel; }
  virtual float getSelectedMaxScale() { return m_fSelectedMaxScale; }
  virtual void setSelectedMaxScale(float scale) { m_fSelectedMaxScale = scale; }
  virtual int getLeftSpace() { return m_nLeftSpace; }
  virtual int getTopSpace() { return m_nTopSpace; }
  virtual int getRightSpace() { return m_nRightSpace; }
  virtual int getBottomSpace() { return m_nBottomSpace; }
  virtual uint32_t getMinInterval() { return m_uMinInterval; }
  virtual void setMinInterval(uint32_t ms) { m_uMinInterval = ms; }
  virtual bool getEnabledSound() { return m_bSoundEnabled; }
  virtual void setEnabledSound(bool enabled) { m_bSoundEnabled = enabled; }
  virtual int getSoundType() { return m_nSoundType; }
  virtual void setSoundType(int type) { m_nSoundType = type; }
  // 0 to 3 as above; any other value does nothing.
  virtual void setButtonDisplayState(int state);
  virtual void setButtonNormalDisplayState();
  virtual void setButtonDownDisplayState();
  virtual void setButtonDisabledDisplayState();
  virtual void setButtonSelectedDisplayState();
  // The widget's size; the content node moves to the new centre.
  virtual void setRealContentSize(const engine::Size& size);

  // Ignored when null; re-sizes when auto-sizing.
  void setString(const char* text);
  const char* getString() const;
  // Ignored when null; kept (retained) and handed to the label.
  void setLabelTextFormat(QZTextFormat* format);
  QZTextFormat* getLabelTextFormat() const { return m_pTextFormat; }
  void setLabelStringAndTextFormat(const char* text, QZTextFormat* format);
  QZLabel* getLabel() const { return m_pLabel; }
  engine::Node* getContentNode() const { return m_pContentNode; }

  // Room around the label when auto-sizing.
  void setSpaces(int left, int top, int right, int bottom);
  // When on, the size follows the label plus the spaces.
  void setAutoSizeWithLabel(bool autoSize);
  void setHorizontalAlignment(QZTextAlignment alignment);
  QZTextAlignment getHorizontalAlignment() const;
  void setVerticalAlignment(QZVerticalTextAlignment alignment);
  QZVerticalTextAlignment getVerticalAlignment() const;
  // Recolours the label now; the normal colour stays.
  void setUnselectedColor(const engine::Color3B& color);
  const engine::Color3B& getNormalColor() const { return m_sNormalColor; }

  void setEnabled(bool enabled) override;
  void setIsSelected(bool selected);
  // Ignored while auto-sizing.
  void setContentSize(const engine::Size& size) override;
  uint32_t getLastClickTime() const { return m_uLastClickTime; }

  bool touchBegan(engine::Touch* touch, engine::Event* event) override;
  void touchMoved(engine::Touch* touch, engine::Event* event) override;
  void touchEnded(engine::Touch* touch, engine::Event* event) override;
  void touchCancelled(engine::Touch* touch, engine::Event* event) override;

 protected:
  void updateContentNodePos();
  void invalidataSize();
  void setLabelColor(const engine::Color3B& color);
  engine::Color3B labelColor() const;

  engine::Color3B m_sDisabledColor;
  bool m_bSelected;
  engine::Color3B m_sDownColor;
  bool m_bAutoSizeWithLabel;
  float m_fSelectedMaxScale;
  int m_nLeftSpace;
  int m_nTopSpace;
  int m_nRightSpace;
  int m_nBottomSpace;
  uint32_t m_uMinInterval;
  bool m_bSoundEnabled;
  int m_nSoundType;
  engine::Node* m_pContentNode;  // a child, also retained
  QZLabel* m_pLabel;             // a child of the content node, also retained
  engine::Color3B m_sNormalColor;
  QZTextFormat* m_pTextFormat;  // retained
  uint32_t m_uLastClickTime;
};

}  // namespace QZGUI
