#pragma once
// A node of the tree control: its row (none for the hidden root) and, in a
// child container hidden while the node is closed, its child nodes stacked
// downwards under the row, indented. Size changes run up through the
// parents to the size delegate of the root, the control.
#include "platform/engine/Geometry.h"
#include "platform/engine/Types.h"
#include "platform/render/LayerColor.h"
#include "qzgui/scroll/QZTreeItem.h"

namespace engine {
class Array;
class Touch;
}  // namespace engine

namespace QZGUI {

// The receiver of tap messages: (item id, where the tap landed); true
// takes the tap over.
typedef bool (engine::Object::*SEL_TreeItemMessage)(int itemId, QZTouchTreeItemTouchType type);
#define treeitemmessage_selector(_SELECTOR) static_cast<QZGUI::SEL_TreeItemMessage>(&_SELECTOR)

// What the control knows of a node.
struct QZTreeItemRecord {
  int id = -1;
  int value = 0;  // stored at insertion, not used by the control
  bool closed = true;
  bool hasChildren = false;
  int level = 0;  // the root is 0, its children 1, ...
  engine::Size size;
  bool selected = false;
};

class QZTreeNode : public engine::LayerColor, public QZTreeItemDelegate {
 public:
  // Without a row (the root).
  static QZTreeNode* create();
  static QZTreeNode* create(const char* text, const char* fontName, float fontSize);

  QZTreeNode();
  ~QZTreeNode() override;
  bool init() override;
  bool initWithTxt(const char* text, const char* fontName, float fontSize);
  // The child container, hidden while closed.
  void initData();

  void setMessageCallFunc(engine::Object* target, SEL_TreeItemMessage handler);
  void setSizeDelegate(QZTreeNodeDelegate* delegate) { m_pSizeDelegate = delegate; }
  QZTreeItemRecord* getRecord() const { return m_pRecord; }
  QZTreeNode* getParentNode() const { return m_pParentNode; }
  QZTreeItem* getRow() const { return m_pRow; }
  engine::Node* getChildContainer() const { return m_pChildContainer; }
  // The child nodes in display order.
  engine::Array* getChildNodes() const { return m_pChildren; }
  bool getHasChildren() const { return m_pRecord->hasChildren; }
  bool isOpen() const { return !m_pRecord->closed; }

  // Position QZTVI_LAST appends, QZTVI_FIRST puts it first, an id puts it
  // right after the child with that id (last when no child has it).
  bool insertItem(QZTreeNode* node, int position);
  bool appendChild(QZTreeNode* node);
  // Stacks the children downwards from the container's origin.
  void updateChildSize();
  // The node's size from its row and, when open, its children; places the
  // row on top and the container under it; tells the parent and the delegate.
  void updateSize();
  void setIndent(float indent);
  void setRowSpace(float space);
  // QZTVE_EXPAND opens, QZTVE_TOGGLE switches, anything else closes; false
  // without children or when nothing changes.
  bool setIsExpandStatus(unsigned int request);
  bool setIsSelectStatus(bool selected);
  void deleteAllItems();
  void deleteItemWithObject(QZTreeNode* node);
  // The id of the node whose row the tap hits (its receiver told), or
  // QZTVI_NONE; open nodes ask their children with the indent added.
  int disposeTouchClick(engine::Touch* touch, float offsetX, float width);

  // Row forwarders: without a row "", null and false (the image setters
  // answer true all the same, as there is nothing to show them on).
  const char* getString() const;
  bool setString(const char* text);
  const engine::Color3B* getStringColor() const;
  bool setStringColor(const engine::Color3B& colour);
  bool setSelectedImagePath(const char* frameName);
  bool setArrowsImagePath(const char* frameName);

  virtual void treeItemWithUpdateSize(QZTreeItem* item) override;

 private:
  QZTreeNode* m_pParentNode;
  engine::Node* m_pChildContainer;  // a child, also retained
  engine::Array* m_pChildren;
  QZTreeItem* m_pRow;  // a child, also retained
  engine::Size m_obChildAreaSize;
  float m_fIndent;
  float m_fRowSpace;
  QZTreeItemRecord* m_pRecord;
  QZTreeNodeDelegate* m_pSizeDelegate;
  SEL_TreeItemMessage m_pHandler;
  engine::Object* m_pTarget;
};

}  // namespace QZGUI
