#pragma once
// The quest tracker: a vertical list of equally tall rows in a box, dragged
// up and down (clamped to the list), snapped to whole rows when the finger
// lifts, clipped to its box by the scissor, and tapped to choose a row: a
// touch that moves less than 7 points calls the script handler with the
// row's index (0 = top row). It is a touch delegate of its own (priority 0,
// swallowing); a touch below the last row is not claimed.
//
// The container's y is the scroll offset (0: the first row at the top).
// The rows are kept (retained) in the list and are children of the
// container, which the box retains as well: a script that removes the
// box's children leaves it a detached container to work on.
#include <cstddef>
#include <vector>

#include "platform/engine/Node.h"
#include "platform/engine/TouchDelegate.h"

class QZQuestScrollBox : public engine::Node, public engine::TouchDelegate {
 public:
  static constexpr float kTapDistance = 7.0f;

  static QZQuestScrollBox* create(float width, float height, float rowHeight);
  ~QZQuestScrollBox() override;
  // False for a row height of 0 or less.
  using engine::Node::init;
  bool init(float width, float height, float rowHeight);

  void appendNode(engine::Node* node, bool relayout);
  void insertNode(engine::Node* node, int index, bool relayout);
  void deleteNodeAt(int index, bool relayout);
  void deleteLastNode(bool relayout);
  void deleteAllNode();
  int getNodeIndex(engine::Node* node) const;
  engine::Node* getNodeByIndex(int index) const;
  int getNodeLength() const { return static_cast<int>(m_vRows.size()); }
  // Places the rows and sets the content height; the offset stays.
  void updateNodesPos();

  void registerScriptTapHandler(int handler);
  void unregisterScriptTapHandler();
  int getScriptTapHandler() const { return m_nScriptHandler; }
  bool containsTouchLocation(engine::Touch* touch) const;

  engine::Node* getContainer() const { return m_pContainer; }
  float getContentHeight() const { return m_fContentHeight; }
  float getTargetY() const { return m_fTargetY; }

  void update(float dt) override;
  void enterScene() override;
  void exitScene() override;
  void visit() override;
  bool touchBegan(engine::Touch* touch, engine::Event* event) override;
  void touchMoved(engine::Touch* touch, engine::Event* event) override;
  void touchEnded(engine::Touch* touch, engine::Event* event) override;

 private:
  QZQuestScrollBox() = default;
  // How far below the box's top the point lies in the list.
  float depthOf(engine::Touch* touch) const;
  float maxOffset() const;
  void removeRow(size_t index);

  std::vector<engine::Node*> m_vRows;
  engine::Node* m_pContainer = nullptr;
  float m_fContentHeight = 0;
  float m_fRowHeight = 0;
  float m_fTouchStartY = 0;
  float m_fLastTouchY = 0;
  float m_fTargetY = 0;
  int m_nScriptHandler = 0;
};
