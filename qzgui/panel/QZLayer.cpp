/*
 * Turns touches on a panel into tap reports and manages an optional background picture. A touch
 * stores its start time and point, a move off the layer or a cancel clears them, and the end of
 * the touch checks them before reporting. With double taps enabled, m_bDoubleTapPending carries
 * the first tap over to either a second tap or the timer, and invokeTarget hands its value to the
 * script, so the moment it is cleared decides what the script sees.
 */
#include "qzgui/panel/QZLayer.h"

#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "platform/engine/ScriptTypes.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteFrame.h"
#include "qzcore/loader/QZObjectHandler.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzgui/base/QZHeldNode.h"
#include "qzgui/base/QZUIClock.h"

namespace QZGUI {

QZLayer* QZLayer::create() {
  QZLayer* layer = new QZLayer();
  if (!layer->init()) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

QZLayer* QZLayer::create(const engine::Point& position, const engine::Size& size) {
  QZLayer* layer = create();
  if (layer == nullptr) return nullptr;
  layer->setPosition(position);
  layer->setContentSize(size);
  return layer;
}

QZLayer::QZLayer()
    : m_bAutoSize(false),
      m_pBackgroundSprite(nullptr),
      m_bDoubleTapPending(false),
      m_bDoubleTapEnabled(false) {}

QZLayer::~QZLayer() {
  engine::safeRelease(m_pBackgroundSprite);
}

bool QZLayer::init() {
  return QZWidget::init();
}

void QZLayer::setBackgroudImg(const char* name) {
  if (name == nullptr || m_sBackgroundName == name) return;
  // Stored before the lookup, so a name without a frame is not looked up again until another name
  // has been set.
  m_sBackgroundName = name;
  if (m_pBackgroundSprite != nullptr) {
    removeChild(m_pBackgroundSprite, true);
    engine::safeRelease(m_pBackgroundSprite);
  }
  if (m_sBackgroundName.empty()) return;
  engine::SpriteFrame* frame = QZUISpriteFrameCache::getInstance()->spriteFrameByName(name);
  if (frame == nullptr) return;
  engine::Sprite* sprite = engine::Sprite::createWithSpriteFrame(frame);
  if (sprite == nullptr) return;
  sprite->setAnchorPoint(engine::Point(0, 0));
  QZWidget::addChild(sprite);
  holdNode(m_pBackgroundSprite, sprite);  // a script may remove the layer's children
  invalidataSize();
}

void QZLayer::setAutoSize(bool autoSize) {
  if (autoSize == m_bAutoSize) return;
  m_bAutoSize = autoSize;
  invalidataSize();
}

void QZLayer::invalidataSize() {
  // Goes straight to the base class, because this class's own setContentSize does nothing while
  // auto size is on.
  if (m_bAutoSize && m_pBackgroundSprite != nullptr)
    QZWidget::setContentSize(m_pBackgroundSprite->getContentSize());
}

void QZLayer::setContentSize(const engine::Size& size) {
  if (m_bAutoSize) return;
  QZWidget::setContentSize(size);
}

void QZLayer::invokeTarget(engine::Object* sender) {
  if (sender == nullptr) return;
  // A handler may remove the layer from its parent (or free the sender): the
  // native target is read after it.
  retain();
  sender->retain();
  // A handler id of 0 means that no script handler is set.
  if (m_nScriptTapHandler != 0) {
    engine::LuaEngine* lua =
        dynamic_cast<engine::LuaEngine*>(engine::ScriptEngineManager::getScriptEngine());
    if (lua != nullptr) {
      engine::LuaStack* stack = lua->getLuaStack();
      stack->pushObject(sender, engine::script::kTypeObject);
      stack->pushBoolean(m_bDoubleTapPending);
      stack->executeFunctionByHandler(m_nScriptTapHandler, 2);
      stack->clean();
    }
  }
  // The native target alone (no script handler id).
  QZObjectHandler::notify(0, sender, engine::script::kTypeObject, m_pTarget, m_pHandler);
  sender->release();
  release();
}

void QZLayer::checkDoubleTouch(float) {
  if (!m_bDoubleTapPending) return;
  // Cleared before the report, so the script gets false for a single tap. If a second tap has
  // already used up the flag, the check above ends the wait silently.
  m_bDoubleTapPending = false;
  invokeTarget(this);
}

void QZLayer::endTap() {
  // A start time of 0 marks that no tap is in progress.
  m_uTouchBeginTime = 0;
  m_obTouchBeginPoint = engine::Point(0, 0);
}

bool QZLayer::touchBegan(engine::Touch* touch, engine::Event*) {
  if (!isBeginTouch(touch)) return false;
  m_uTouchBeginTime = getUISecondNow();
  m_obTouchBeginPoint = convertTouchToNodeSpace(touch);
  return true;
}

void QZLayer::touchMoved(engine::Touch* touch, engine::Event*) {
  // Once the touch has left, the cleared start time makes touchEnded reject it, even if the finger
  // comes back.
  if (!isBeginTouch(touch)) endTap();
}

void QZLayer::touchEnded(engine::Touch* touch, engine::Event*) {
  if (isBeginTouch(touch) && m_uTouchBeginTime != 0 &&
      getUISecondNow() - m_uTouchBeginTime <= getTouchMaxDurTime()) {
    if (!m_bDoubleTapEnabled) {
      invokeTarget(this);
    } else if (m_bDoubleTapPending) {
      invokeTarget(this);  // the script handler sees true
      m_bDoubleTapPending = false;
    } else {
      m_bDoubleTapPending = true;
      // A finished double tap leaves its timer running. With taps at 0, 0.1 and 0.2 s, the first
      // timer would otherwise report the third tap at 0.25 s instead of 0.45 s, cutting short its
      // chance to become a double tap.
      unschedule(schedule_selector(QZLayer::checkDoubleTouch));  // a wait of an earlier pair
      scheduleOnce(schedule_selector(QZLayer::checkDoubleTouch), kDoubleTapWait);
    }
  }
  endTap();
}

void QZLayer::touchCancelled(engine::Touch*, engine::Event*) {
  endTap();
}

}  // namespace QZGUI
