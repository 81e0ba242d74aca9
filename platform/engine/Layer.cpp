/*
 * Keeps a node's touch registration in step with its time in the running scene and forwards its
 * touches to a script function. The enabled flag may be set at any time, but the dispatcher is
 * told only on entering or leaving the scene, or at once when the layer is already running. The
 * four touch callbacks share callScriptTouchHandler, and only the began result is used.
 */
#include "platform/engine/Layer.h"

#include "platform/engine/Director.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "platform/engine/TouchDispatcher.h"

namespace engine {

Layer::Layer() {
  m_bIgnoreAnchorPointForPosition = true;
  setAnchorPoint(Point(0.5f, 0.5f));
}

Layer::~Layer() {
  // A virtual call in a destructor runs this class's version, even if a subclass overrides it.
  unregisterScriptTouchHandler();
}

Layer* Layer::create() {
  Layer* layer = new Layer();
  if (layer->init()) {
    layer->autorelease();
    return layer;
  }
  delete layer;
  return nullptr;
}

bool Layer::init() {
  setContentSize(Director::sharedDirector()->getWinSize());
  return true;
}

void Layer::registerTouchDelegate() {
  Director::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, m_nTouchPriority,
                                                                        m_bSwallowsTouches);
}

void Layer::enterScene() {
  if (m_bTouchEnabled) registerTouchDelegate();
  Node::enterScene();
}

void Layer::exitScene() {
  if (m_bTouchEnabled) Director::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
  Node::exitScene();
}

void Layer::setTouchEnabled(bool enabled) {
  // Repeating the current value must not register the layer a second time.
  if (m_bTouchEnabled == enabled) return;
  m_bTouchEnabled = enabled;
  // Outside the running scene the flag is enough; enterScene registers later.
  if (!m_bRunning) return;
  if (enabled) {
    registerTouchDelegate();
  } else {
    Director::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
  }
}

void Layer::setTouchPriority(int priority) {
  if (m_nTouchPriority == priority) return;
  m_nTouchPriority = priority;
  if (m_bTouchEnabled && m_bRunning) {
    // The priority is handed over at registration, so a new one needs a fresh registration.
    Director::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
    registerTouchDelegate();
  }
}

void Layer::registerScriptTouchHandler(int handler) {
  // The old id is released before it is overwritten, as nothing else here remembers it.
  unregisterScriptTouchHandler();
  m_nScriptTouchHandler = handler;
}

void Layer::unregisterScriptTouchHandler() {
  if (m_nScriptTouchHandler == 0) return;
  if (ScriptEngineProtocol* script = ScriptEngineManager::getScriptEngine()) {
    script->removeScriptHandler(m_nScriptTouchHandler);
  }
  m_nScriptTouchHandler = 0;
}

int Layer::callScriptTouchHandler(int eventType, Touch* touch) {
  if (m_nScriptTouchHandler == 0) return 0;
  ScriptEngineProtocol* script = ScriptEngineManager::getScriptEngine();
  // Without a script engine the result is 0, so touchBegan does not claim the touch.
  return script ? script->executeLayerTouchEvent(this, eventType, touch) : 0;
}

bool Layer::touchBegan(Touch* touch, Event*) {
  return callScriptTouchHandler(kScriptTouchBegan, touch) != 0;
}
void Layer::touchMoved(Touch* touch, Event*) {
  callScriptTouchHandler(kScriptTouchMoved, touch);
}
void Layer::touchEnded(Touch* touch, Event*) {
  callScriptTouchHandler(kScriptTouchEnded, touch);
}
void Layer::touchCancelled(Touch* touch, Event*) {
  callScriptTouchHandler(kScriptTouchCancelled, touch);
}

}  // namespace engine
