#pragma once
// A run of linked rich text: an underlined label that, pressed and released
// inside itself, calls its owner's handler with its URL. While pressed the
// label sits one point right and down under a pale highlight. It gets its
// touches from its line's render, never from the dispatcher.
#include "platform/engine/String.h"
#include "platform/render/LabelTTF.h"
#include "qzgui/base/QZWidget.h"

namespace QZGUI {

class QZCustomRichTextField;

class QZCustomLinkTextElement : public QZWidget {
 public:
  QZCustomLinkTextElement();
  // Removes its children with cleanup, releases the URL.
  ~QZCustomLinkTextElement() override;
  // Autoreleased, or null when the label cannot be made.
  static QZCustomLinkTextElement* create(QZCustomRichTextField* owner,
                                         engine::SEL_CallFuncO handler, const char* text,
                                         const char* url, const char* fontName, int fontSize,
                                         int color, int tag);
  // Colour as 0xRRGGBB; the tag becomes the node tag. The owner is not
  // retained. False when the engine refuses the label.
  bool initTextElement(QZCustomRichTextField* owner, engine::SEL_CallFuncO handler,
                       const char* text, const char* url, const char* fontName, int fontSize,
                       int color, int tag);

  virtual engine::String* getLinkUrl() { return m_pLinkUrl; }
  engine::LabelTTF* getLabel() const { return m_pLabel; }
  bool isPressed() const { return m_bPressed; }

  void draw() override;
  bool touchBegan(engine::Touch* touch, engine::Event* event) override;
  void touchEnded(engine::Touch* touch, engine::Event* event) override;
  // The press ends without a click.
  void touchCancelled(engine::Touch* touch, engine::Event* event) override;

 private:
  engine::LabelTTF* m_pLabel;
  QZCustomRichTextField* m_pOwner;
  engine::SEL_CallFuncO m_pHandler;
  engine::String* m_pLinkUrl;
  bool m_bPressed;
};

// Calls handler on owner with url, each kept alive for the call (the
// handler may clear the field that holds the element). Nothing when either
// is missing or the URL is empty.
void callLinkHandler(engine::Object* owner, engine::SEL_CallFuncO handler, engine::String* url);

}  // namespace QZGUI
