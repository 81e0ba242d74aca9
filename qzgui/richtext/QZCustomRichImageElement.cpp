/*
 * Wraps one node, either a sprite made from a named frame or a node handed in, as an element of a
 * rich text line. Both create overloads end in the same two steps: setLink records whom to call,
 * then showNode adopts the node and takes over its size. The touch methods follow the press state
 * of the link text element and share its callLinkHandler, but the URL decides first whether a
 * touch is claimed.
 */
#include "qzgui/richtext/QZCustomRichImageElement.h"

#include "platform/render/Sprite.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzgui/base/QZHeldNode.h"
#include "qzgui/richtext/QZCustomLinkTextElement.h"
#include "qzgui/richtext/QZCustomRichTextField.h"

namespace QZGUI {

QZCustomRichImageElement::QZCustomRichImageElement()
    : m_pShownNode(nullptr),
      m_pOwner(nullptr),
      m_pHandler(nullptr),
      m_pLinkUrl(nullptr),
      m_bPressed(false) {}

QZCustomRichImageElement::~QZCustomRichImageElement() {
  // The child list lets go of the shown node first; the release after it drops the element's own
  // reference.
  removeAllChildrenWithCleanup(true);
  engine::safeRelease(m_pShownNode);
  engine::safeRelease(m_pLinkUrl);
}

QZCustomRichImageElement* QZCustomRichImageElement::create(QZCustomRichTextField* owner,
                                                           engine::SEL_CallFuncO handler,
                                                           const char* spriteFrameName,
                                                           const char* url, int tag) {
  QZCustomRichImageElement* element = new QZCustomRichImageElement();
  if (!element->initImageElement(owner, handler, spriteFrameName, url, tag)) {
    delete element;
    return nullptr;
  }
  element->autorelease();
  return element;
}

// A literal nullptr as third argument fits this overload and the frame-name one equally well, so
// such a call does not compile without a cast.
QZCustomRichImageElement* QZCustomRichImageElement::create(QZCustomRichTextField* owner,
                                                           engine::SEL_CallFuncO handler,
                                                           engine::Node* node, const char* url,
                                                           int tag) {
  QZCustomRichImageElement* element = new QZCustomRichImageElement();
  if (!element->initElement(owner, handler, node, url, tag)) {
    delete element;
    return nullptr;
  }
  element->autorelease();
  return element;
}

// The owner is stored as a plain pointer without a reference, so it has to stay alive for as long
// as a touch can still end on this element.
void QZCustomRichImageElement::setLink(QZCustomRichTextField* owner, engine::SEL_CallFuncO handler,
                                       const char* url) {
  m_pOwner = owner;
  m_pHandler = handler;
  engine::String* link = new engine::String(url ? url : "");
  engine::safeRelease(m_pLinkUrl);
  m_pLinkUrl = link;
}

void QZCustomRichImageElement::showNode(engine::Node* node, int tag) {
  // This temporary reference keeps the node alive while the previous one is removed and released.
  // It is dropped once both m_pShownNode and the child list hold the node.
  node->retain();
  if (m_pShownNode != nullptr) removeChild(m_pShownNode, true);
  holdNode(m_pShownNode, node);
  node->setAnchorPoint(engine::Point(0, 0));
  addChild(node);
  node->release();
  // The size is copied once. The line measures this element and not the inner node, so a node that
  // changes size later needs a new content size here before the line is invalidated.
  setContentSize(node->getContentSize());
  setTag(tag);
}

bool QZCustomRichImageElement::initImageElement(QZCustomRichTextField* owner,
                                                engine::SEL_CallFuncO handler,
                                                const char* spriteFrameName, const char* url,
                                                int tag) {
  if (!init()) return false;
  engine::SpriteFrame* frame = QZUISpriteFrameCache::getInstance()->spriteFrameByName(
      spriteFrameName ? spriteFrameName : "");
  if (frame == nullptr) return false;
  engine::Sprite* sprite = engine::Sprite::createWithSpriteFrame(frame);
  if (sprite == nullptr) return false;
  // Reached only after the frame and sprite exist, so a failed lookup leaves the link and the
  // shown node as they were.
  setLink(owner, handler, url);
  showNode(sprite, tag);
  return true;
}

bool QZCustomRichImageElement::initElement(QZCustomRichTextField* owner,
                                           engine::SEL_CallFuncO handler, engine::Node* node,
                                           const char* url, int tag) {
  // A node has one parent at most, so one that still sits in another node is refused, as null is.
  // The caller must detach it first.
  if (!init() || node == nullptr || node->getParent() != nullptr) return false;
  setLink(owner, handler, url);
  showNode(node, tag);
  return true;
}

bool QZCustomRichImageElement::touchBegan(engine::Touch* touch, engine::Event*) {
  // Without a URL the press is declined, and the line's render goes on to offer it to the next
  // element.
  if (m_pLinkUrl == nullptr || m_pLinkUrl->length() == 0) return false;
  if (!isVisible() || !isTouchInside(touch)) return false;
  m_bPressed = true;
  if (m_pShownNode != nullptr) m_pShownNode->setPosition(engine::Point(1, -1));
  return true;
}

void QZCustomRichImageElement::touchEnded(engine::Touch* touch, engine::Event*) {
  if (!m_bPressed) return;
  m_bPressed = false;
  if (m_pShownNode != nullptr) m_pShownNode->setPosition(engine::Point(0, 0));
  // Nothing may follow this call that uses the element, since the handler can clear the field that
  // holds it.
  if (isTouchInside(touch)) callLinkHandler(m_pOwner, m_pHandler, m_pLinkUrl);
}

void QZCustomRichImageElement::touchCancelled(engine::Touch*, engine::Event*) {
  if (!m_bPressed) return;
  m_bPressed = false;
  if (m_pShownNode != nullptr) m_pShownNode->setPosition(engine::Point(0, 0));
}

}  // namespace QZGUI
