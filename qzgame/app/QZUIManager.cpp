/*
 * Keeps the interface layers in file-level pointers that initialize fills and layerGone empties
 * one by one. The pointers own nothing, because the layers belong to the root's child list, so the
 * operations that add nodes check for null first. Several of those operations raise s_bNeedSort,
 * and the next doHandle clears it and walks five of the layers to register their enabled touch
 * handlers anew. All of this state is static and has no lock, so calls must come from one thread.
 */
#include "qzgame/app/QZUIManager.h"

#include "common/log/QZLog.h"
#include "platform/engine/Array.h"
#include "platform/engine/Director.h"
#include "platform/engine/Layer.h"
#include "platform/engine/TouchDispatcher.h"
#include "qzgame/app/QZModalLayer.h"
#include "qzgame/app/QZPopupLayer.h"
#include "qzgui/base/QZTouchNode.h"

namespace {

engine::Node* s_pRoot = nullptr;
engine::Layer* s_pGameLayer = nullptr;
engine::Layer* s_pNormalLayer = nullptr;
QZModalLayer* s_pModalLayer = nullptr;
QZModalLayer* s_pModalTopLayer = nullptr;
QZPopupLayer* s_pPopupLayer = nullptr;
engine::Layer* s_pGuideLayer = nullptr;
engine::Layer* s_pDragLayer = nullptr;
// One flag gathers all requests: ten nodes shown between two doHandle calls cost a single walk.
bool s_bNeedSort = false;

QZLog& log() {
  return QZSingleton<QZLog>::get_instance();
}

engine::TouchDispatcher* dispatcher() {
  return engine::Director::sharedDirector()->getTouchDispatcher();
}

// The plain layers of the stack, which tell the stack when they go.
class QZStackLayer : public engine::Layer {
 public:
  static QZStackLayer* create() {
    QZStackLayer* layer = new QZStackLayer();
    layer->init();
    layer->autorelease();
    return layer;
  }
  // The layer is already being destroyed at this point, so layerGone may compare its address but
  // must not use the layer.
  ~QZStackLayer() override { QZUIManager::layerGone(this); }
};

}  // namespace

// A null root leaves an existing stack as it was. A call with a new root points every variable at
// the new layers; when the old ones are destroyed later, they match nothing in layerGone and the
// new pointers stay.
void QZUIManager::initialize(engine::Node* root) {
  if (root == nullptr) {
    log().error(" ... QZUIManager::initialize(pRoot) root node is null");
    return;
  }
  s_pRoot = root;
  s_bNeedSort = false;
  s_pGameLayer = QZStackLayer::create();
  root->addChild(s_pGameLayer, 0, kGameTag);
  s_pNormalLayer = QZStackLayer::create();
  root->addChild(s_pNormalLayer, 1, kNormalTag);
  s_pModalLayer = new QZModalLayer();
  s_pModalLayer->init();
  root->addChild(s_pModalLayer, 3, kModalTag);
  // Gives up the reference from new, so that the root's child list alone keeps the layer alive.
  // The plain layers reach the same state through the autorelease in create.
  s_pModalLayer->release();
  s_pModalTopLayer = new QZModalLayer();
  s_pModalTopLayer->init();
  root->addChild(s_pModalTopLayer, 4, kModalTopTag);
  s_pModalTopLayer->release();
  s_pPopupLayer = new QZPopupLayer();
  s_pPopupLayer->init();
  root->addChild(s_pPopupLayer, 5, kPopupTag);
  s_pPopupLayer->release();
  s_pGuideLayer = QZStackLayer::create();
  root->addChild(s_pGuideLayer, 7, kGuideTag);
  s_pDragLayer = QZStackLayer::create();
  root->addChild(s_pDragLayer, 8, kDragTag);
}

// Shared by showGame and show; operation only names the caller in the log. Every check comes
// before the first change, so a refused node keeps its visibility, parent and order.
engine::Node* QZUIManager::showOn(engine::Layer* layer, engine::Node* node, bool visible,
                                  const char* operation) {
  if (node == nullptr) {
    log().error(" ... QZUIManager::%s(pNode, bVisible = %d) display node is null", operation,
                visible ? 1 : 0);
    return nullptr;
  }
  if (layer == nullptr) {
    log().error(" ... QZUIManager::%s: the stack is not initialised", operation);
    return nullptr;
  }
  // A node already on this layer passes and is re-ordered below. One held by another parent must
  // be removed from it by the caller first.
  if (node->getParent() != nullptr && node->getParent() != layer) {
    log().error(" ... QZUIManager::%s: the display node already has another parent", operation);
    return nullptr;
  }
  node->setVisible(visible);
  const unsigned int n = layer->getChildrenCount();
  // The child count is the starting z, raised when the last child lies higher. With three
  // children, a last z of 2 gives 3, while a last z of 7 gives 8.
  int z = static_cast<int>(n);
  if (n > 0) {
    const engine::Node* last = static_cast<engine::Node*>(layer->getChildren()->lastObject());
    if (last->getZOrder() > z) z = last->getZOrder() + 1;
  }
  if (node->getParent() == layer) {
    layer->reorderChild(node, z);
  } else {
    layer->addChild(node, z);
  }
  s_bNeedSort = true;
  return node;
}

engine::Node* QZUIManager::showGame(engine::Node* node, bool visible) {
  return showOn(s_pGameLayer, node, visible, "showGame");
}

engine::Node* QZUIManager::show(engine::Node* node, bool visible) {
  return showOn(s_pNormalLayer, node, visible, "show");
}

void QZUIManager::showModal(engine::Node* node, bool centred, bool top) {
  if (node == nullptr) {
    log().error(" ... QZUIManager::showModal(pNode, bCenter = %d, bTop = %d) display node is null",
                centred ? 1 : 0, top ? 1 : 0);
    return;
  }
  QZModalLayer* modal = top ? s_pModalTopLayer : s_pModalLayer;
  if (modal == nullptr) {
    log().error(" ... QZUIManager::showModal: the stack is not initialised");
    return;
  }
  // Popups are closed only once the modal layer is known to exist, so a refused call leaves them
  // open.
  if (s_pPopupLayer != nullptr) s_pPopupLayer->removeAllChildrenWithCleanup(true);
  modal->showModal(node, centred);
  s_bNeedSort = true;
}

// The node's parent decides which modal layer handles the removal. A node without a parent, or
// with any other parent, is ignored.
void QZUIManager::removeModal(engine::Node* node) {
  if (node == nullptr || node->getParent() == nullptr) return;
  if (node->getParent() == s_pModalTopLayer) {
    s_pModalTopLayer->removeModal(node);
  } else if (node->getParent() == s_pModalLayer) {
    s_pModalLayer->removeModal(node);
  }
}

void QZUIManager::showGuide(engine::Node* node) {
  if (node == nullptr) {
    log().error(" ... QZUIManager::showGuide(pNode) display node is null");
    return;
  }
  // A node already on the guide layer keeps its place and asks for no re-sort.
  if (s_pGuideLayer == nullptr || node->getParent() == s_pGuideLayer) return;
  s_pGuideLayer->addChild(node);
  s_bNeedSort = true;
}

void QZUIManager::showPopup(engine::Node* node) {
  if (node == nullptr) {
    log().error(" ... QZUIManager::showPopup(pNode) display node is null");
    return;
  }
  // Raises no flag itself, but the popup layer is part of the walk whenever another call has
  // raised it.
  if (s_pPopupLayer != nullptr) s_pPopupLayer->addChild(node);
}

void QZUIManager::hideLowerLayer() {
  if (s_pGuideLayer != nullptr) s_pGuideLayer->setVisible(false);
}

void QZUIManager::showLowerLayer() {
  if (s_pGuideLayer != nullptr) s_pGuideLayer->setVisible(true);
}

void QZUIManager::addDragLayer(engine::Node* node) {
  if (node == nullptr || s_pDragLayer == nullptr || node->getParent() == s_pDragLayer) return;
  // doHandle does not visit the drag layer, so a re-sort would change nothing for this node.
  s_pDragLayer->addChild(node);
}

void QZUIManager::layerGone(engine::Node* layer) {
  if (layer == nullptr) return;
  if (layer == s_pGameLayer) {
    // The root does not report its own end, so the end of the game layer stands for it and clears
    // both pointers.
    s_pGameLayer = nullptr;
    s_pRoot = nullptr;
  }
  if (layer == s_pNormalLayer) s_pNormalLayer = nullptr;
  if (layer == s_pModalLayer) s_pModalLayer = nullptr;
  if (layer == s_pModalTopLayer) s_pModalTopLayer = nullptr;
  if (layer == s_pPopupLayer) s_pPopupLayer = nullptr;
  if (layer == s_pGuideLayer) s_pGuideLayer = nullptr;
  if (layer == s_pDragLayer) s_pDragLayer = nullptr;
}

void QZUIManager::doNeedSort() {
  s_bNeedSort = true;
}

bool QZUIManager::isSortNeeded() {
  return s_bNeedSort;
}

void QZUIManager::doHandle() {
  if (!s_bNeedSort) return;
  // Cleared before the walk, so a request raised while handlers are registering is kept for the
  // next call.
  s_bNeedSort = false;
  // Listed from bottom to top: at equal priority the guide layer's handlers register last and are
  // asked first. The game and drag layers are left out and keep their registrations.
  engine::Node* layers[] = {s_pNormalLayer, s_pModalLayer, s_pModalTopLayer, s_pPopupLayer,
                            s_pGuideLayer};
  for (engine::Node* layer : layers) {
    if (layer != nullptr) reRegister(layer);
  }
}

// Handles the node first and then its children, depth first. Children are visited even when the
// node itself is not running or takes no touches.
void QZUIManager::reRegister(engine::Node* node) {
  // Only what the dispatcher holds already: a node outside the running
  // scene registers itself when it enters.
  if (node->isRunning()) {
    // The touch node test comes first, and the layer test is its else branch, so a node that is
    // both is registered only once.
    if (QZGUI::QZTouchNode* touchNode = dynamic_cast<QZGUI::QZTouchNode*>(node)) {
      // Without this test the walk would register handlers whose touches are switched off.
      if (touchNode->isTouchEnabled()) {
        // Removing before registering moves the handler to the latest position instead of leaving
        // it at its old one.
        dispatcher()->removeDelegate(touchNode);
        touchNode->registerTouchDelegate();
      }
    } else if (engine::Layer* layer = dynamic_cast<engine::Layer*>(node)) {
      if (layer->isTouchEnabled()) {
        dispatcher()->removeDelegate(layer);
        layer->registerTouchDelegate();
      }
    }
  }
  engine::Array* children = node->getChildren();
  if (children == nullptr) return;
  // The count is read anew in each round, so the loop follows a child list that changes during the
  // walk.
  for (unsigned int i = 0; i < children->count(); ++i) {
    engine::Node* child = static_cast<engine::Node*>(children->objectAtIndex(i));
    if (child == nullptr) break;
    reRegister(child);
  }
}

// Null before initialize and again once the game layer is destroyed.
engine::Node* QZUIManager::getRoot() {
  return s_pRoot;
}
engine::Layer* QZUIManager::getGameLayer() {
  return s_pGameLayer;
}
engine::Layer* QZUIManager::getNormalLayer() {
  return s_pNormalLayer;
}
QZModalLayer* QZUIManager::getModalLayer() {
  return s_pModalLayer;
}
QZModalLayer* QZUIManager::getModalTopLayer() {
  return s_pModalTopLayer;
}
QZPopupLayer* QZUIManager::getPopupLayer() {
  return s_pPopupLayer;
}
engine::Layer* QZUIManager::getGuideLayer() {
  return s_pGuideLayer;
}
engine::Layer* QZUIManager::getDragLayer() {
  return s_pDragLayer;
}
