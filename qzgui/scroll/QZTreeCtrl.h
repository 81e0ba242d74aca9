#pragma once
// The tree control: rows of text with an optional arrow and a selection
// background, nested with an indent, in a vertical scroll box. Rows are
// addressed by the item ids the control hands out (0, 1, 2, ... never
// reused); the hidden root is QZTVI_ROOT. A tap on a row's arrow opens or
// closes it, a tap elsewhere on the row selects it (and clears every other
// row); both are first offered to a native receiver and to a script
// handler, either of which can take the tap over.
#include <string>

#include "qzgui/base/QZWidget.h"
#include "qzgui/scroll/QZTreeNode.h"

namespace engine {
class Dictionary;
}

namespace QZGUI {

class QZScrollBox;

enum {
  QZTVI_ROOT = -1,   // the hidden root; as a parent id: the top level
  QZTVI_LAST = -2,   // insert position: after the last child
  QZTVI_FIRST = -3,  // insert position: before the first child
  QZTVI_NONE = -4,   // no item; the answer of a failed insertion
};

enum {
  QZTVE_COLLAPSE = 1,
  QZTVE_EXPAND = 2,
  QZTVE_TOGGLE = 3,
};

class QZTreeCtrl : public QZWidget, public QZTreeNodeDelegate {
 public:
  // Longest default selected image name kept, in bytes.
  static constexpr size_t kMaxImageName = 255;

  static QZTreeCtrl* create();
  static QZTreeCtrl* create(const engine::Size& size);

  QZTreeCtrl();
  ~QZTreeCtrl() override;
  bool init() override;
  bool initWithViewSize(const engine::Size& size);

  // Under the item parentId (QZTVI_ROOT: the top level) at the position
  // (QZTVI_LAST, QZTVI_FIRST or the id of the sibling to follow). Images
  // are frames of the UI atlases (null: none; a null selected image takes
  // the default). The new id, or QZTVI_NONE.
  int insertItem(const char* text, const char* fontName, float fontSize, const char* arrowImage,
                 const char* selectedImage, int value, int parentId, int position);
  int insertItem(const char* text, const char* fontName, float fontSize, int parentId,
                 int position);
  // With its whole subtree.
  bool deleteItem(int id);
  // Every item; the root stays and the ids go on.
  bool deleteAllItems();
  // Promptly: also out of its parent (children go with their parent anyway).
  bool deleteItemWithIsPromptlyDelete(int id, bool promptly);

  bool setItemExpandStatus(int id, unsigned int request);
  bool getItemSelectStatus(int id);
  // The item gets the value, every other node the opposite.
  bool setItemSelectStatus(int id, bool selected);
  void setIndent(float indent);
  float getIndent() const { return m_fIndent; }
  void setRowSpace(float space);
  float getRowSpace() const { return m_fRowSpace; }
  bool setArrowsImagePath(int id, const char* frameName);
  bool setSelectedImagePath(int id, const char* frameName);
  // Longer names are cut to the last whole character within 255 bytes.
  bool setDefaultSelectedImagePath(const char* frameName);
  const std::string& getDefaultSelectedImagePath() const { return m_sDefaultSelectedImage; }
  const char* getItemText(int id);
  bool setItemText(int id, const char* text);
  const engine::Color3B* getItemTextColor(int id);
  bool setItemTextColor(int id, const engine::Color3B& colour);
  // Items, not counting the root.
  int getCount() const;
  bool getItemHasChildren(int id);
  int getNewItemID() { return ++m_nLastItemId; }

  // Not retained.
  bool setMessageCallFunc(engine::Object* target, SEL_TreeItemMessage handler);
  // Replaces the handler (the old id is dropped). It is called with (item
  // id, touch type); a result other than 0 takes the tap over.
  virtual void registerScriptMessageCallFunc(int handler);
  virtual void unregisterScriptMessageCallFunc();
  // The native receiver, then the script handler; unless one took it over,
  // an arrow tap toggles the item and a label tap selects it.
  bool disposeTreeNodeMessageCall(int id, QZTouchTreeItemTouchType type);
  void treeNodeWithUpdateSize(QZTreeNode* node) override;

  QZScrollBox* getScrollBox() const { return m_pScrollBox; }

  bool touchBegan(engine::Touch* touch, engine::Event* event) override;
  void touchMoved(engine::Touch* touch, engine::Event* event) override;
  void touchEnded(engine::Touch* touch, engine::Event* event) override;
  void touchCancelled(engine::Touch* touch, engine::Event* event) override;

 private:
  QZTreeNode* nodeFor(int id) const;
  void forgetTouch();

  int m_nLastItemId;
  engine::Dictionary* m_pItems;  // id -> QZTreeNode, the root under QZTVI_ROOT
  float m_fIndent;
  float m_fRowSpace;
  QZScrollBox* m_pScrollBox;  // a child, also retained
  SEL_TreeItemMessage m_pHandler;
  engine::Object* m_pTarget;
  std::string m_sDefaultSelectedImage;
  int m_nScriptMessageHandler;
};

}  // namespace QZGUI
