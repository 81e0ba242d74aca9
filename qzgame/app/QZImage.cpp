/*
 * Holds one exchangeable content node, leaving the swap to a helper and dropping its own reference
 * on destruction.
 */
#include "qzgame/app/QZImage.h"

#include "platform/render/Sprite.h"
#include "qzgame/app/QZClipperSupport.h"

QZImage* QZImage::create() {
  QZImage* image = new QZImage();
  if (!image->init()) {
    delete image;
    return nullptr;
  }
  image->autorelease();
  return image;
}

QZImage::~QZImage() {
  engine::safeRelease(m_pContent);
}

bool QZImage::init() {
  setAnchorPoint(engine::Point(0, 0));
  return true;
}

void QZImage::setContent(engine::Node* content) {
  qzclip::holdChild(this, m_pContent, content);
}

void QZImage::setColor(const engine::Color3B& color) {
  // Does nothing without content. The colour is not remembered, so content set later is not tinted
  // by it.
  if (engine::Sprite* sprite = dynamic_cast<engine::Sprite*>(m_pContent)) sprite->setColor(color);
}
