#pragma once
// The base of every widget: a name that scripts and layout files find it
// by, the link to the widget that contains it, an enabled flag, the touch
// tests of widget touch handlers (which respect enclosing scroll views),
// and optional clipping of its drawing and its children's to its rectangle
// on screen, nested inside an enclosing clipped widget's scissor.
//
// Every widget is made by a static create that constructs, runs init and
// returns the widget autoreleased, or destroys it and returns null when
// init fails. init sizes a widget to the window until its owner sizes it.
#include <string>

#include "platform/engine/Geometry.h"
#include "qzgui/base/QZTouchNode.h"

namespace QZGUI {

// Widget types: scroll boxes mark themselves so that touches outside their
// visible area do not reach widgets scrolled out of view inside them.
enum {
  WT_QZWidget = 0,
  WT_SCROLL_VIEW = 1,
};

class QZWidget : public QZTouchNode {
 public:
  static QZWidget* create();
  static QZWidget* create(const engine::Point& position, const engine::Size& size);

  QZWidget();
  ~QZWidget() override;
  // Content size = the director's window size.
  bool init() override;

  virtual std::string getName() { return m_sName; }
  virtual void setName(std::string name) { m_sName = std::move(name); }
  // Depth-first, pre-order search of the descendant widgets; children that
  // are not widgets are skipped with their whole subtree.
  QZWidget* getChildWithName(const char* name);

  virtual void setEnabled(bool enabled) { m_bEnabled = enabled; }
  virtual bool isEnabled() { return m_bEnabled; }
  // The parent widget while it is one of this widget's ancestors in the node
  // tree, else null: a link a script set to another widget, or one left by
  // a container that went its own way, is never followed (the widget it
  // names may be gone; only addresses are compared).
  virtual QZWidget* getParentWidget();
  virtual void setParentWidget(QZWidget* parent) { m_pParentWidget = parent; }
  // Makes this widget the parent widget of the node when it is a widget.
  bool setChildParentWidget(engine::Node* child);
  // A widget that leaves its parent node leaves its parent widget too: the
  // link is cleared (whichever container it was in), so it never outlives
  // the widget it names.
  void setParent(engine::Node* parent) override;
  int getWidgetType() const { return m_nWidgetType; }

  void setClippingToBounds(bool clipping) { m_bClippingToBounds = clipping; }
  bool isClippingToBounds() const { return m_bClippingToBounds; }

  // Every enclosing scroll view (this widget included) contains the touch.
  bool isTouchInsideWithParentWidget(engine::Touch* touch);
  // Enabled, visible chain, inside the scroll views, inside own bounds.
  bool isBeginTouch(engine::Touch* touch);
  // Enabled, visible chain, inside the scroll views.
  bool isMoveTouch(engine::Touch* touch);
  bool isEndTouch(engine::Touch* touch);
  // Visible chain, inside the scroll views, inside own bounds.
  bool touchBegan(engine::Touch* touch, engine::Event* event) override;

  void setZOrder(int zOrder) override;
  void setContentSize(const engine::Size& size) override;
  // The one- and two-argument forms keep the child's own z order and tag.
  // A child the engine refuses keeps the parent widget it had.
  void addChild(engine::Node* child) override;
  void addChild(engine::Node* child, int zOrder) override;
  void addChild(engine::Node* child, int zOrder, int tag) override;
  void visit() override;

  // The widget's rectangle on screen, in points (anchor not applied;
  // mirrored axes made positive).
  engine::Rect getViewRect() const;

 protected:
  // Clears the parent-widget links of descendants that name this widget.
  void releaseDescendantLinks(engine::Node* node);
  void beforeDraw();
  void afterDraw();

  std::string m_sName;
  QZWidget* m_pParentWidget;
  int m_nWidgetType;
  bool m_bEnabled;
  engine::Rect m_obOuterScissorRect;
  bool m_bOuterScissorActive;
  bool m_bClippingToBounds;
};

}  // namespace QZGUI
