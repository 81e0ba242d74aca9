/*
 * Holds up to four child nodes, one per state, and keeps at most one of them visible. The setters
 * go through replaceNode, which settles references and parenting and then refreshes the
 * visibility. The constructor leaves state -1 and empty slots, so initSprite has to run before the
 * widget is used. The size is recomputed from the nodes at each getContentSize call.
 */
#include "qzgui/base/QZStatusSprite.h"

#include <algorithm>

#include "platform/engine/RGBAProtocol.h"
#include "platform/render/Sprite.h"

namespace QZGUI {

QZStatusSprite* QZStatusSprite::create(engine::Node* normal, engine::Node* down,
                                       engine::Node* disabled, engine::Node* selected) {
  QZStatusSprite* sprite = new QZStatusSprite();
  if (!sprite->initSprite(normal, down, disabled, selected)) {
    delete sprite;
    return nullptr;
  }
  sprite->autorelease();
  return sprite;
}

QZStatusSprite::QZStatusSprite() : m_nDisplayState(-1), m_pNodes{} {}

QZStatusSprite::~QZStatusSprite() {
  for (engine::Node*& node : m_pNodes) engine::safeRelease(node);
}

bool QZStatusSprite::initSprite(engine::Node* normal, engine::Node* down, engine::Node* disabled,
                                engine::Node* selected) {
  // Init goes first because it sets the content size, which a subclass's setters may read to fit
  // their nodes.
  if (!QZWidget::init()) return false;
  setNormalSprite(normal);
  setDownSprite(down);
  setDisabledSprite(disabled);
  setSelectedSprite(selected);
  setDisplayState(QZStatus_Normal);
  return true;
}

void QZStatusSprite::replaceNode(int state, engine::Node* node) {
  engine::Node* old = m_pNodes[state];
  if (node != old) {
    if (node) node->retain();
    // The slot is overwritten before the search below, so old is found only in another slot. With
    // one node as both normal and down, replacing down finds it in slot 0 and leaves it attached.
    m_pNodes[state] = node;
    if (old) {
      // A node that still holds another state stays a child.
      if (std::find(std::begin(m_pNodes), std::end(m_pNodes), old) == std::end(m_pNodes) &&
          old->getParent() == this)
        removeChild(old, true);
      // The slot's reference goes last, so old stays valid through getParent and removeChild.
      old->release();
    }
    // A node shared by two states is already a child here and must not be added twice.
    if (node && node->getParent() != this) addChild(node);
  }
  // A node may arrive visible; this hides it unless it is the one to show.
  invalidataDisplayState();
}

void QZStatusSprite::setNormalSprite(engine::Node* node) {
  replaceNode(QZStatus_Normal, node);
}

void QZStatusSprite::setDownSprite(engine::Node* node) {
  replaceNode(QZStatus_Down, node);
}

void QZStatusSprite::setDisabledSprite(engine::Node* node) {
  replaceNode(QZStatus_Disabled, node);
}

void QZStatusSprite::setSelectedSprite(engine::Node* node) {
  replaceNode(QZStatus_Selected, node);
}

void QZStatusSprite::setDisplayState(int state) {
  if (state == m_nDisplayState) return;
  m_nDisplayState = state;
  invalidataDisplayState();
}

void QZStatusSprite::invalidataDisplayState() {
  // Hiding all before showing one lets a node shared by several states end up visible when the
  // chosen slot holds it.
  for (engine::Node* node : m_pNodes)
    if (node) node->setVisible(false);
  engine::Node* shown = nullptr;
  // The range check keeps -1 and values above 3 from indexing the array.
  if (m_nDisplayState >= QZStatus_Down && m_nDisplayState <= QZStatus_Selected)
    shown = m_pNodes[m_nDisplayState];
  if (shown == nullptr) shown = m_pNodes[QZStatus_Normal];
  if (shown) shown->setVisible(true);
}

const engine::Size& QZStatusSprite::getContentSize() {
  engine::Size size;
  if (engine::Node* normal = m_pNodes[QZStatus_Normal]) {
    size.width = std::max(0.0f, normal->getContentSize().width);
    size.height = std::max(0.0f, normal->getContentSize().height);
  } else {
    // Each axis takes its own maximum: nodes of 40x10 and 20x30 give 40x30.
    for (int state = QZStatus_Down; state <= QZStatus_Selected; ++state) {
      if (engine::Node* node = m_pNodes[state]) {
        size.width = std::max(size.width, node->getContentSize().width);
        size.height = std::max(size.height, node->getContentSize().height);
      }
    }
  }
  // The qualified call bypasses overrides, so a query does not resize the nodes of a subclass. The
  // result is returned by reference and therefore has to live in the member, not in the local.
  engine::Node::setContentSize(size);
  return m_obContentSize;
}

void QZStatusSprite::setOpacity(uint8_t opacity) {
  // The cast yields null for an empty slot as well as for a node without an opacity.
  for (engine::Node* node : m_pNodes)
    if (engine::RGBAProtocol* rgba = dynamic_cast<engine::RGBAProtocol*>(node))
      rgba->setOpacity(opacity);
}

void QZStatusSprite::setDisabledGray(bool gray) {
  if (engine::Sprite* sprite = dynamic_cast<engine::Sprite*>(m_pNodes[QZStatus_Disabled]))
    sprite->setGray(gray);
}

}  // namespace QZGUI
