#pragma once
// The widget that shows one rich-text line: the line's elements become its
// children, it sits at the line's alignment in its field, and it passes the
// field's touches on to its link and image elements. It keeps the line it
// shows (retained) until it is given another or none.
#include "qzgui/base/QZWidget.h"
#include "qzgui/richtext/QZCustomRichLine.h"

namespace QZGUI {

class QZCustomRichTextField;

class QZCustomRichLineRender : public QZWidget {
 public:
  explicit QZCustomRichLineRender(QZCustomRichTextField* owner);
  // Removes all children with cleanup, releases the line.
  ~QZCustomRichLineRender() override;
  // Autoreleased, or null when init fails.
  static QZCustomRichLineRender* create(QZCustomRichTextField* owner);

  QZCustomRichLine* getLine() const { return m_pLine; }
  QZCustomRichTextField* getOwner() const { return m_pOwner; }
  // The owner is going away (it is not retained; it tells every render
  // that names it, its own and those a script made for it).
  void forgetOwner() { m_pOwner = nullptr; }
  // The previous line's elements leave; the new line's join, x follows the
  // line's alignment in the owner's width, the size is the line's.
  void setLine(QZCustomRichLine* line);
  // The render shows this line with exactly its elements as children.
  bool showsLine(QZCustomRichLine* line) const;
  // x by the line's alignment in the owner's width, size the line's.
  void placeLine();
  // The line measures itself again and the owner rebuilds its renders.
  void invalidateLine();

  // Inside and visible: the first element widget that claims the touch.
  bool touchBegan(engine::Touch* touch, engine::Event* event) override;
  // To every element widget, while visible.
  void touchEnded(engine::Touch* touch, engine::Event* event) override;
  // To every element widget.
  void touchCancelled(engine::Touch* touch, engine::Event* event) override;

 private:
  QZCustomRichTextField* m_pOwner;
  QZCustomRichLine* m_pLine;
};

}  // namespace QZGUI
