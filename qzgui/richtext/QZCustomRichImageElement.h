#pragma once
// An image in rich text: a sprite from a UI-atlas frame, or any node the
// caller hands over (the chat field's icons). With a URL it acts as a link:
// pressed, the node sits one point right and down; released inside itself,
// it calls its owner's handler with the URL. Without a URL it never claims
// a touch.
#include "platform/engine/String.h"
#include "qzgui/base/QZWidget.h"

namespace QZGUI {

class QZCustomRichTextField;

class QZCustomRichImageElement : public QZWidget {
 public:
  QZCustomRichImageElement();
  // Removes its children with cleanup, releases the URL.
  ~QZCustomRichImageElement() override;
  // Autoreleased, or null when no UI-atlas frame has the name.
  static QZCustomRichImageElement* create(QZCustomRichTextField* owner,
                                          engine::SEL_CallFuncO handler,
                                          const char* spriteFrameName, const char* url, int tag);
  // Autoreleased, or null for a null node.
  static QZCustomRichImageElement* create(QZCustomRichTextField* owner,
                                          engine::SEL_CallFuncO handler, engine::Node* node,
                                          const char* url, int tag);
  bool initImageElement(QZCustomRichTextField* owner, engine::SEL_CallFuncO handler,
                        const char* spriteFrameName, const char* url, int tag);
  // The node becomes the shown node (a child, anchor (0, 0)); false for null.
  bool initElement(QZCustomRichTextField* owner, engine::SEL_CallFuncO handler, engine::Node* node,
                   const char* url, int tag);

  virtual engine::String* getLinkUrl() { return m_pLinkUrl; }
  engine::Node* getShownNode() const { return m_pShownNode; }
  bool isPressed() const { return m_bPressed; }

  bool touchBegan(engine::Touch* touch, engine::Event* event) override;
  void touchEnded(engine::Touch* touch, engine::Event* event) override;
  void touchCancelled(engine::Touch* touch, engine::Event* event) override;

 private:
  void setLink(QZCustomRichTextField* owner, engine::SEL_CallFuncO handler, const char* url);
  void showNode(engine::Node* node, int tag);

  engine::Node* m_pShownNode;
  QZCustomRichTextField* m_pOwner;
  engine::SEL_CallFuncO m_pHandler;
  engine::String* m_pLinkUrl;
  bool m_bPressed;
};

}  // namespace QZGUI
