#pragma once
// The fixed stack of user-interface layers under one root (z-order, tag):
// game 0/11, normal 1/111, modal 3/113, modal-top 4/114, popup 5/115,
// guide 7/112, drag 8/116.
//
// Widgets register their touch handlers as they appear and the dispatcher
// asks the latest registration of a priority first, so the operations that
// add to the normal, modal or guide layers ask for a re-sort, and once a
// frame doHandle re-registers the touch handlers of the normal, modal,
// modal-top, popup and guide layers in drawing order (each node before its
// children): what is drawn on top is then asked first.
//
//   QZUIManager::initialize(scene);
//   QZUIManager::show(panel, true);
//   QZUIManager::showModal(dialog, true, false);
//   QZUIManager::doHandle();   // from the application's tick
//
// Null nodes are refused with a log line. initialize comes first; the
// layers live as long as the root: once a layer is destroyed its pointer is
// null again (a root destroyed with a re-sort pending leaves nothing
// dangling), and the operations on it are refused.
namespace engine {
class Layer;
class Node;
}  // namespace engine

class QZModalLayer;
class QZPopupLayer;

class QZUIManager {
 public:
  static constexpr int kGameTag = 11, kNormalTag = 111, kModalTag = 113, kModalTopTag = 114,
                       kPopupTag = 115, kGuideTag = 112, kDragTag = 116;

  static void initialize(engine::Node* root);

  // The node on the game or the normal layer above its children (a node
  // already there is re-ordered); the node, or null when refused.
  static engine::Node* showGame(engine::Node* node, bool visible);
  static engine::Node* show(engine::Node* node, bool visible);
  // Closes an open popup, then shows the dialog on the modal layer, or on
  // the modal-top layer.
  static void showModal(engine::Node* node, bool centred, bool top);
  static void removeModal(engine::Node* node);
  static void showGuide(engine::Node* node);
  static void showPopup(engine::Node* node);
  // These act on the guide layer.
  static void hideLowerLayer();
  static void showLowerLayer();
  static void addDragLayer(engine::Node* node);

  static void doNeedSort();
  static bool isSortNeeded();
  // The per-frame re-sort when one was asked for.
  static void doHandle();

  static engine::Node* getRoot();
  static engine::Layer* getGameLayer();
  static engine::Layer* getNormalLayer();
  static QZModalLayer* getModalLayer();
  static QZModalLayer* getModalTopLayer();
  static QZPopupLayer* getPopupLayer();
  static engine::Layer* getGuideLayer();
  static engine::Layer* getDragLayer();

  // Called by a destroyed layer: the stack forgets it.
  static void layerGone(engine::Node* layer);

 private:
  static engine::Node* showOn(engine::Layer* layer, engine::Node* node, bool visible,
                              const char* operation);
  static void reRegister(engine::Node* node);
};
