/*
 * A sprite that tells a script handler and a C++ target whenever setTexture is called on it. The
 * factories return autoreleased sprites, so a caller that keeps one must retain it. The handler id
 * belongs to the sprite and is given back to the script engine on replacement or destruction, with
 * 0 meaning none.
 */
#include "qzcore/loader/QZSprite.h"

#include "platform/engine/EngineLog.h"
#include "qzcore/loader/QZObjectHandler.h"

QZSprite::QZSprite() : m_pTarget(nullptr), m_pfnCallback(nullptr), m_nScriptHandler(0) {}

QZSprite::~QZSprite() {
  unregisterScriptTapHandler();
}

QZSprite* QZSprite::create() {
  QZSprite* s = new QZSprite();
  if (!s->init()) {
    // Drops the one reference from new, which destroys the half-made sprite.
    s->release();
    return nullptr;
  }
  s->autorelease();
  return s;
}

QZSprite* QZSprite::createWithTexture(engine::Texture2D* texture) {
  QZSprite* s = new QZSprite();
  if (!s->initWithTexture(texture)) {
    s->release();
    return nullptr;
  }
  s->autorelease();
  return s;
}

QZSprite* QZSprite::createWithTexture(engine::Texture2D* texture, const engine::Rect& rect) {
  QZSprite* s = new QZSprite();
  if (!s->initWithTexture(texture, rect)) {
    s->release();
    return nullptr;
  }
  s->autorelease();
  return s;
}

void QZSprite::setTexture(engine::Texture2D* texture) {
  // The base class goes first, so listeners already see the new texture.
  engine::Sprite::setTexture(texture);
  invokeTarget(this);
}

void QZSprite::registerScriptTapHandler(int handler) {
  unregisterScriptTapHandler();
  m_nScriptHandler = handler;
  engine::engineLog(engine::kLogDebug, "[LUA] Add QZCallback script handler: %d", handler);
}

void QZSprite::unregisterScriptTapHandler() {
  if (m_nScriptHandler != 0) {
    engine::engineLog(engine::kLogDebug, "[LUA] Remove QZCallback script handler: %d",
                      m_nScriptHandler);
    QZObjectHandler::remove(m_nScriptHandler);
    m_nScriptHandler = 0;
  }
}

void QZSprite::setTarget(engine::Object* target, engine::SEL_CallFuncO callback) {
  // The target is stored without a retain, so it must outlive the sprite or be cleared with
  // setTarget(nullptr, nullptr).
  m_pTarget = target;
  m_pfnCallback = callback;
}

void QZSprite::invokeTarget(engine::Object* object) {
  QZObjectHandler::notify(m_nScriptHandler, object, "QZSprite", m_pTarget, m_pfnCallback);
}
