#include "qzgame/app/QZImage.h"

#include "platform/render/Sprite.h"

QZImage* QZImage::create() {
  QZImage* image = new QZImage();
  if (!image->init()) {
    delete image;
    return nullptr;
  }
  image->autorelease();
  return image;
}

QZImage::~QZImage() {}

bool QZImage::init() {
  setAnchorPoint(engine::Point(0, 0));
  return true;
}

void QZImage::setContent(engine::Node* content) {
  if (content == m_pContent) return;
  if (m_pContent != nullptr && m_pContent->getParent() == this) removeChild(m_pContent, true);
  m_pContent = content;
  if (content != nullptr) {
    if (content->getParent() != nullptr) content->removeFromParent();
    addChild(content);
  }
}

void QZImage::setColor(const engine::Color3B& color) {
  if (engine::Sprite* sprite = dynamic_cast<engine::Sprite*>(m_pContent)) sprite->setColor(color);
}
