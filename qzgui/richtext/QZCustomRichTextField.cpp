/*
 * Keeps a list of finished text lines and shows each through the render at the same index of a
 * reusable pool. Elements collect in one open line; flushing it fixes its alignment, gives it a
 * render, adds its size to the totals and may push out the oldest lines. Removing a line only
 * unbinds its render, so a refresh must pair lines and renders again before a placing pass sets
 * the final positions from the top. Two stacks hold the open tags and the text formats. Timers
 * drive the cursor's blinking and the fading of old lines.
 */
#include "qzgui/richtext/QZCustomRichTextField.h"

#include <algorithm>

#include "platform/render/DrawPrimitives.h"
#include "qzgui/base/QZTextManager.h"
#include "qzgui/base/QZUIClock.h"
#include "qzgui/richtext/QZCustomRichImageElement.h"

namespace QZGUI {

QZCustomRichTextField::QZCustomRichTextField()
    : m_nLineSpace(4),
      m_bNoSize(false),
      m_bAutoScroll(false),
      m_nLineKeepTime(10000),
      m_nLineFadeOutTime(3000),
      m_bFadeOutEnabled(false),
      m_nRichWidth(0),
      m_nRichHeight(0),
      m_nLineCountLimit(100),
      m_pContent(nullptr),
      m_bInputText(false),
      m_bCursorShown(false),
      m_bCursorVisible(false),
      m_pFormatStack(new engine::Array()),
      m_pLines(new engine::Array()),
      m_pLineRenders(new engine::Array()),
      m_nRendersInUse(0),
      m_nNextRenderY(0),
      m_pCurrentLine(nullptr),
      m_pTagStack(new engine::Array()) {
  // The bottom entry is the default format. popTextFormat and clear leave it in place, so
  // getCurrentTextFormat has an entry to return even with no tag open.
  m_pFormatStack->addObject(cloneTextFormat(QZTextManager::GetDefaultTextFormat()));
  setContentSize(engine::Size(100, 100));
  setTouchEnabled(true);
  setSwallowTouch(true);
}

QZCustomRichTextField::~QZCustomRichTextField() {
  unscheduleAllSelectors();
  engine::safeRelease(m_pCurrentLine);
  // The renders let go of their lines while they can still reach the field; only then are they
  // told to forget it. A render that outlives the field is left with neither a line nor a stale
  // owner pointer.
  for (engine::Object* o : *m_pLineRenders)
    static_cast<QZCustomRichLineRender*>(o)->setLine(nullptr);
  // Also those a script keeps: the field's own it dropped, and those the
  // script made for it.
  for (QZCustomRichLineRender* render : m_vNamingRenders) render->forgetOwner();
  m_vNamingRenders.clear();
  m_pLines->removeAllObjects();
  m_pLineRenders->removeAllObjects();
  m_pFormatStack->removeAllObjects();
  m_pTagStack->removeAllObjects();
  engine::safeRelease(m_pLines);
  engine::safeRelease(m_pLineRenders);
  engine::safeRelease(m_pFormatStack);
  engine::safeRelease(m_pTagStack);
  engine::safeRelease(m_pContent);
}

QZCustomRichTextField* QZCustomRichTextField::create() {
  return create(nullptr, nullptr);
}

QZCustomRichTextField* QZCustomRichTextField::create(engine::Object* target,
                                                     engine::SEL_CallFuncO handler) {
  QZCustomRichTextField* field = new QZCustomRichTextField();
  if (!field->init()) {
    delete field;
    return nullptr;
  }
  field->setTarget(target, handler);
  field->autorelease();
  return field;
}

// ---- formats and tags ------------------------------------------------------------

QZTextFormat* QZCustomRichTextField::cloneTextFormat(QZTextFormat* format) {
  QZTextFormat* clone = format->cloneFormat();
  clone->m_cAlign = Text_Format_ALIGN_LEFT;
  return clone;
}

void QZCustomRichTextField::setDefaultTextFormat(QZTextFormat* format) {
  if (format == nullptr) return;
  // Inserting before removing keeps the stack from being empty in between, and keeps the format
  // alive when it is the default already.
  m_pFormatStack->insertObject(format, 0);
  m_pFormatStack->removeObjectAtIndex(1);
  // Elements take font, size and colour when they are created, so lines that exist change only by
  // parsing the stored markup again. Without stored content the new default affects later text
  // only.
  if (m_pContent != nullptr) {
    std::string markup = m_pContent->getString();
    richText(markup.c_str());
  }
}

QZTextFormat* QZCustomRichTextField::getDefaultTextFormat() const {
  return static_cast<QZTextFormat*>(m_pFormatStack->objectAtIndex(0));
}

QZTextFormat* QZCustomRichTextField::getCurrentTextFormat() const {
  return static_cast<QZTextFormat*>(m_pFormatStack->lastObject());
}

void QZCustomRichTextField::pushTextFormat(QZTextFormat* format) {
  m_pFormatStack->addObject(format);
}

void QZCustomRichTextField::popTextFormat() {
  if (m_pFormatStack->count() > 1) m_pFormatStack->removeLastObject();
}

bool QZCustomRichTextField::pushTag(const char* name) {
  if (m_pTagStack->count() >= kMaxOpenTags) return false;
  QZRichTag* tag = QZRichTag::create(name);
  // The link is copied down from the enclosing tag, so getCurrentLinkURL needs to look at the
  // innermost tag only. In <A HREF="u"><FONT>text</FONT></A> the FONT tag carries "u" as well.
  if (QZRichTag* outer = getCurrentTag()) {
    if (outer->getHref() != nullptr) {
      tag->setHref(outer->getHref()->getCString());
      tag->setTag(outer->getTag());
    }
  }
  m_pTagStack->addObject(tag);
  return true;
}

void QZCustomRichTextField::popTag() {
  QZRichTag* tag = getCurrentTag();
  if (tag == nullptr) return;
  // The stack's reference goes with removeLastObject, and name refers to a string inside the tag,
  // so the tag is held until the name has been compared.
  tag->retain();
  m_pTagStack->removeLastObject();
  const std::string& name = tag->getTagName()->getString();
  // FONT and A are the tags whose statements push a format, so one format is popped for each of
  // them and none for other tags.
  if (name == "FONT" || name == "font" || name == "A" || name == "a") popTextFormat();
  if (name == "P") {
    flushLine();
    breakLine();
  }
  tag->release();
}

QZRichTag* QZCustomRichTextField::getCurrentTag() const {
  return static_cast<QZRichTag*>(m_pTagStack->lastObject());
}

const char* QZCustomRichTextField::getCurrentLinkURL() const {
  QZRichTag* tag = getCurrentTag();
  return tag != nullptr && tag->getHref() != nullptr ? tag->getHref()->getCString() : nullptr;
}

// ---- lines -------------------------------------------------------------------------

QZCustomRichLine* QZCustomRichTextField::breakLine() {
  if (m_pCurrentLine == nullptr) {
    m_pCurrentLine = QZCustomRichLine::create();
    m_pCurrentLine->retain();
    // In input mode a line starts with the height of the current font, so a line still without
    // elements takes up room.
    if (m_bInputText) m_pCurrentLine->setHeight(getCurrentTextFormat()->m_nFontSize);
  }
  return m_pCurrentLine;
}

void QZCustomRichTextField::flushLine() {
  QZCustomRichLine* line = m_pCurrentLine;
  if (line == nullptr) return;
  // The alignment is that of the format on top at the moment the line ends. A BR inside a FONT
  // gives the line that FONT's alignment; a line that ends after the closing tag takes the outer
  // format's.
  line->setAlign(getCurrentTextFormat()->m_cAlign);
  if (m_bFadeOutEnabled) line->setFlushTick(getUISecondNow());
  // The line is rendered before it joins m_pLines. The count of renders in use then equals the
  // index the line is about to get, which keeps line i with render i.
  renderLine(line);
  m_nRichHeight += line->getHeight() + m_nLineSpace;
  m_nRichWidth = std::max(m_nRichWidth, line->getWidth());
  m_pLines->addObject(line);
  m_pCurrentLine = nullptr;
  // Gives back the reference breakLine took; from here on m_pLines and the render keep the line.
  line->release();
  if (m_nLineCountLimit != 0 && getLineCount() > m_nLineCountLimit) removeOutofLimitLines();
  if (m_bAutoScroll) scrollToLine(getLineCount() - 1);
}

void QZCustomRichTextField::renderLine(QZCustomRichLine* line) {
  QZCustomRichLineRender* render = nullptr;
  if (static_cast<unsigned>(m_nRendersInUse) < m_pLineRenders->count()) {
    render = static_cast<QZCustomRichLineRender*>(m_pLineRenders->objectAtIndex(m_nRendersInUse));
  } else {
    render = QZCustomRichLineRender::create(this);
    if (render == nullptr) return;
    m_pLineRenders->addObject(render);
  }
  if (render->getParent() == nullptr) addChild(render);
  ++m_nRendersInUse;
  // A render that shows the line already keeps its children (see updateVisibleLines).
  if (render->showsLine(line))
    render->placeLine();
  else
    render->setLine(line);
  render->setPositionY(static_cast<float>(m_nNextRenderY));
  m_nNextRenderY -= line->getHeight() + m_nLineSpace;
}

void QZCustomRichTextField::updateVisibleLines() {
  // Every line gets the render at its index, as if each render lost its
  // line and got the next one. A render that already shows the line of its
  // index keeps it with its children, and renders whose lines were removed
  // move to the end of the pool first, so that dropping the oldest line
  // moves renders instead of re-parenting every element.
  engine::Array* pool = engine::Array::createWithCapacity(m_pLineRenders->count());
  // Renders with a line come first, in their old order. If lines A, B, C sit in renders 0, 1, 2
  // and A is removed, the pool becomes 1, 2, 0, and B and C are already at their new indices.
  for (engine::Object* o : *m_pLineRenders)
    if (static_cast<QZCustomRichLineRender*>(o)->getLine() != nullptr) pool->addObject(o);
  for (engine::Object* o : *m_pLineRenders)
    if (static_cast<QZCustomRichLineRender*>(o)->getLine() == nullptr) pool->addObject(o);
  pool->retain();
  engine::safeRelease(m_pLineRenders);
  m_pLineRenders = pool;

  m_nRendersInUse = 0;
  m_nNextRenderY = 0;
  const unsigned lines = m_pLines->count();
  // Every render that does not match its index is emptied before any line is bound again, so an
  // element has left its former render by the time it joins another.
  for (unsigned i = m_pLineRenders->count(); i-- > 0;) {
    QZCustomRichLineRender* render =
        static_cast<QZCustomRichLineRender*>(m_pLineRenders->objectAtIndex(i));
    if (i < lines && render->showsLine(static_cast<QZCustomRichLine*>(m_pLines->objectAtIndex(i))))
      continue;
    render->setLine(nullptr);
    if (render->getParent() != nullptr) render->removeFromParentAndCleanup(false);
  }
  for (engine::Object* o : *m_pLines) renderLine(static_cast<QZCustomRichLine*>(o));
}

void QZCustomRichTextField::updateLinePos() {
  const float richHeight = static_cast<float>(m_nRichHeight);
  int top = static_cast<int>(std::max(richHeight, m_obContentSize.height));
  for (int i = 0; i < m_nRendersInUse && static_cast<unsigned>(i) < m_pLineRenders->count(); ++i) {
    QZCustomRichLineRender* render =
        static_cast<QZCustomRichLineRender*>(m_pLineRenders->objectAtIndex(i));
    QZCustomRichLine* line = render->getLine();
    if (line == nullptr) continue;  // its line was removed without a refresh
    render->setPositionY(static_cast<float>(top - line->getHeight()));
    top -= line->getHeight() + m_nLineSpace;
  }
}

void QZCustomRichTextField::recalcRichWidth() {
  const int width = static_cast<int>(m_obContentSize.width);
  m_nRichWidth = 0;
  for (engine::Object* o : *m_pLines)
    m_nRichWidth = std::max(m_nRichWidth, static_cast<QZCustomRichLine*>(o)->getAlignWidth(width));
}

void QZCustomRichTextField::setLineCountLimit(int limit) {
  m_nLineCountLimit = limit;
  if (limit != 0 && limit < getLineCount()) removeOutofLimitLines();
}

void QZCustomRichTextField::removeOutofLimitLines() {
  if (m_nLineCountLimit <= 0) return;
  // With 7 lines and a limit of 5, indices 1 and 0 are removed. Going down keeps the remaining
  // indices valid, and the refresh is left to one call after the loop.
  for (int i = getLineCount() - m_nLineCountLimit - 1; i >= 0; --i) removeLineAt(i, false);
  updateVisibleLines();
}

void QZCustomRichTextField::removeLineAt(int index, bool refresh) {
  if (index < 0 || index >= getLineCount()) return;
  QZCustomRichLine* line = static_cast<QZCustomRichLine*>(m_pLines->objectAtIndex(index));
  // The array and the render may hold the last references, and the line's width is still needed
  // after both have let go.
  line->retain();
  m_nRichHeight -= line->getHeight() + m_nLineSpace;
  for (engine::Object* o : *m_pLineRenders) {
    QZCustomRichLineRender* render = static_cast<QZCustomRichLineRender*>(o);
    if (render->getLine() != line) continue;
    render->setLine(nullptr);
    // No cleanup, because the render stays in the pool and is added to the field again when a line
    // needs it.
    if (render->getParent() != nullptr) render->removeFromParentAndCleanup(false);
  }
  m_pLines->removeObjectAtIndex(index);
  // Only a line at least as wide as the recorded width can have set it, so other removals skip the
  // walk over all lines. The line has left the array by now and no longer counts.
  if (line->getWidth() >= m_nRichWidth) recalcRichWidth();
  line->release();
  if (refresh) updateVisibleLines();
}

void QZCustomRichTextField::removeLine(QZCustomRichLine* line) {
  unsigned index = m_pLines->indexOfObject(line);
  if (index != engine::Array::kNotFound) removeLineAt(static_cast<int>(index), true);
}

void QZCustomRichTextField::scrollToLine(int) {}

void QZCustomRichTextField::clear() {
  // Lines go from the last to the first so that indices stay valid, and without a refresh each
  // time; the counters are reset below and the pool is refreshed once.
  for (int i = getLineCount() - 1; i >= 0; --i) removeLineAt(i, false);
  engine::safeRelease(m_pCurrentLine);
  m_nRichWidth = 0;
  m_nRichHeight = 0;
  m_nNextRenderY = 0;
  m_nRendersInUse = 0;
  updateVisibleLines();
  while (m_pFormatStack->count() > 1) m_pFormatStack->removeLastObject();
  m_pTagStack->removeAllObjects();
  engine::safeRelease(m_pContent);
}

void QZCustomRichTextField::setContentSize(const engine::Size& size) {
  if (size.equals(m_obContentSize)) return;
  QZWidget::setContentSize(size);
  if (m_pLines != nullptr && getLineCount() > 0) updateLinePos();
}

void QZCustomRichTextField::addElementToCurLine(engine::Node* node) {
  if (node == nullptr) return;
  QZCustomRichLine* line = breakLine();
  // An exact fit stays: in a field 100 wide, a line of 80 takes an element of 20, while one of 30
  // wraps. An element wider than the field goes on an empty line, since wrapping would not give it
  // more room.
  if (!m_bNoSize && line->getCount() > 0 &&
      static_cast<float>(line->getWidth()) + node->getContentSize().width > m_obContentSize.width) {
    flushLine();
    line = breakLine();
  }
  line->addElement(node);
}

void QZCustomRichTextField::addImageElement(std::string name) {
  const char* url = getCurrentLinkURL();
  QZRichTag* tag = getCurrentTag();
  QZCustomRichImageElement* image = QZCustomRichImageElement::create(
      this, callfuncO_selector(QZCustomRichTextField::onClickLinkBack), name.c_str(),
      url ? url : "", tag ? tag->getTag() : 0);
  if (image != nullptr) addElementToCurLine(image);
}

// ---- renders and elements -------------------------------------------------------

engine::Node* QZCustomRichTextField::getElementById(int tag) {
  for (engine::Object* o : *m_pLines)
    if (engine::Node* e = static_cast<QZCustomRichLine*>(o)->getElementById(tag)) return e;
  return nullptr;
}

engine::Rect QZCustomRichTextField::getElementDisplayRect(int tag) {
  for (engine::Object* o : *m_pLineRenders) {
    QZCustomRichLine* line = static_cast<QZCustomRichLineRender*>(o)->getLine();
    if (line == nullptr) continue;
    if (engine::Node* e = line->getElementById(tag)) {
      // The position is relative to the element's parent, the line's render, so the rectangle is
      // in that render's coordinates and not in the field's.
      const engine::Point& p = e->getPosition();
      const engine::Size& s = e->getContentSize();
      return engine::Rect(p.x, p.y, s.width, s.height);
    }
  }
  return engine::Rect(0, 0, 0, 0);
}

QZCustomRichLineRender* QZCustomRichTextField::getLastRender() {
  // Renders without a line may stand at the end of the pool, so the search runs backwards to the
  // last one that shows something.
  for (unsigned i = m_pLineRenders->count(); i-- > 0;) {
    auto* render = static_cast<QZCustomRichLineRender*>(m_pLineRenders->objectAtIndex(i));
    if (render->getLine() != nullptr) return render;
  }
  return nullptr;
}

QZCustomRichLineRender* QZCustomRichTextField::getLineRender(QZCustomRichLine* line) {
  // Relies on line i being shown by render i, which holds after updateVisibleLines but not between
  // a removal without refresh and that call.
  unsigned index = m_pLines->indexOfObject(line);
  if (index == engine::Array::kNotFound) return nullptr;
  return static_cast<QZCustomRichLineRender*>(m_pLineRenders->objectAtIndex(index));
}

QZCustomRichLineRender* QZCustomRichTextField::getLineNumberRender(int index) {
  if (index < 0) return nullptr;
  return static_cast<QZCustomRichLineRender*>(
      m_pLineRenders->objectAtIndex(static_cast<unsigned>(index)));
}

void QZCustomRichTextField::clearVisibleRenders() {
  // The lines themselves stay in m_pLines, so updateVisibleLines can show them again.
  for (engine::Object* o : *m_pLineRenders) {
    QZCustomRichLineRender* render = static_cast<QZCustomRichLineRender*>(o);
    render->setLine(nullptr);
    if (render->getParent() != nullptr) render->removeFromParentAndCleanup(false);
  }
}

void QZCustomRichTextField::setOpacity(int opacity) {
  // Only the low eight bits count, so 256 becomes 0. The open line and lines added later are not
  // touched.
  for (engine::Object* o : *m_pLines)
    static_cast<QZCustomRichLine*>(o)->setOpacity(static_cast<unsigned char>(opacity & 0xFF));
}

void QZCustomRichTextField::addNamingRender(QZCustomRichLineRender* render) {
  m_vNamingRenders.push_back(render);
}

void QZCustomRichTextField::removeNamingRender(QZCustomRichLineRender* render) {
  m_vNamingRenders.erase(std::remove(m_vNamingRenders.begin(), m_vNamingRenders.end(), render),
                         m_vNamingRenders.end());
}

void QZCustomRichTextField::onClickLinkBack(engine::Object* sender) {
  invokeTarget(sender);
}

// ---- touches ---------------------------------------------------------------------

bool QZCustomRichTextField::touchBegan(engine::Touch* touch, engine::Event* event) {
  // The field claims a touch only when one of its renders does; a touch on plain text or empty
  // space returns false.
  if (!QZWidget::touchBegan(touch, event)) return false;
  for (engine::Object* o : *m_pLineRenders)
    if (static_cast<QZCustomRichLineRender*>(o)->touchBegan(touch, event)) return true;
  return false;
}

void QZCustomRichTextField::touchEnded(engine::Touch* touch, engine::Event* event) {
  // A link's handler may clear this field: walk a copy, each render kept.
  engine::Array* renders = m_pLineRenders->copy();
  renders->retain();
  // The handler may also drop the last outside reference to the field, so the field holds itself
  // during the loop. After release it may be gone, which is why only the local array is used from
  // there.
  retain();
  for (engine::Object* o : *renders)
    static_cast<QZCustomRichLineRender*>(o)->touchEnded(touch, event);
  release();
  renders->release();
}

void QZCustomRichTextField::touchCancelled(engine::Touch* touch, engine::Event* event) {
  for (engine::Object* o : *m_pLineRenders)
    static_cast<QZCustomRichLineRender*>(o)->touchCancelled(touch, event);
}

// ---- cursor and fade-out -------------------------------------------------------

void QZCustomRichTextField::setIsOpenCursorShow(bool show) {
  // Returning on an unchanged value keeps the timer from being scheduled twice. The blink phase is
  // not reset, so a cursor shown again goes on from the phase it stopped in.
  if (show == m_bCursorShown) return;
  m_bCursorShown = show;
  if (show)
    schedule(schedule_selector(QZCustomRichTextField::updateCursor), 0.55f);
  else
    unschedule(schedule_selector(QZCustomRichTextField::updateCursor));
}

void QZCustomRichTextField::updateCursor(float) {
  m_bCursorVisible = !m_bCursorVisible;
}

void QZCustomRichTextField::draw() {
  QZWidget::draw();
  if (!m_bCursorShown || !m_bCursorVisible) return;
  const int fontSize = getCurrentTextFormat()->m_nFontSize;
  // Without any line the cursor stands where a first line would: in a field 100 high with a font
  // size of 20 it runs from y = 80 to y = 99.
  float x = 1, y = m_obContentSize.height - static_cast<float>(fontSize);
  if (QZCustomRichLineRender* render = getLastRender()) {
    x = static_cast<float>(static_cast<int>(render->getContentSize().width) + 1);
    y = render->getPositionY();
  }
  engine::drawColor4B(255, 255, 255, 255);
  engine::drawLine(engine::Point(x, y), engine::Point(x, y + static_cast<float>(fontSize) - 1));
}

void QZCustomRichTextField::setFadeOutEnabled(bool enabled) {
  if (enabled != m_bFadeOutEnabled) {
    if (enabled)
      schedule(schedule_selector(QZCustomRichTextField::updataFadeOutLine), 0.05f);
    else
      unschedule(schedule_selector(QZCustomRichTextField::updataFadeOutLine));
  }
  m_bFadeOutEnabled = enabled;
}

void QZCustomRichTextField::updataFadeOutLine(float) {
  const uint32_t now = getUISecondNow();
  const int64_t keep = m_nLineKeepTime, fade = m_nLineFadeOutTime;
  bool removed = false;
  for (int i = 0; i < getLineCount();) {
    QZCustomRichLine* line = static_cast<QZCustomRichLine*>(m_pLines->objectAtIndex(i));
    // The unsigned difference read as signed stays right when the tick counter wraps: flushed at
    // 0xFFFFFF00 and seen at 0x100, a line is 512 old.
    const int64_t age = static_cast<int32_t>(now - line->getFlushTick());
    // Lines are stored in the order they were flushed, so the ones after the first young line are
    // younger still and the walk can stop.
    if (age < keep) break;
    // Without a positive fade time, lines past the keep time go at once.
    if (fade > 0 && age <= keep + fade) {
      // With a keep time of 10000 and a fade time of 3000, an age of 11500 gives 255 - 127 = 128.
      // The opacity reaches 0 at 13000, and the line is removed after that.
      line->setOpacity(static_cast<unsigned char>(255 - (255 * (age - keep)) / fade));
      ++i;
      continue;
    }
    // The index is not advanced here, because the next line moves into the freed place.
    removeLineAt(i, false);
    removed = true;
  }
  if (removed) {
    // The refresh pairs renders with lines at running positions, so updateLinePos has to come
    // second to put them back at the top.
    updateVisibleLines();
    updateLinePos();
  }
}

}  // namespace QZGUI
