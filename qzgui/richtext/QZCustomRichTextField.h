#pragma once
// The rich-text widget: runs of text in several fonts, sizes and colours,
// links and inline images, laid out in lines that wrap at the widget's
// width, from a small tag markup (BR, FONT, A, IMG; see appendRichText).
// It can keep a limited number of lines, fade old lines out, show a
// blinking cursor, and, in input mode, keep the markup it was given so that
// a text field can delete backwards through it.
//
// Markup can come from other players (chat), so it is read defensively:
// one call reads at most 64 KiB, at most 64 tags are open at a time, font
// sizes are kept within 1 to 128 points, a character wider than the room
// of an empty line is placed anyway, and the pattern searches are bounded.
//
// Lines are shown by a pool of line renders (children of the field) that
// only grows; oldest line at the top. Link and image elements call
// onClickLinkBack with their URL (an engine string), which fires this
// widget's callback: the script tap handler, then the native target.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Array.h"
#include "platform/engine/String.h"
#include "qzgui/base/QZCallback.h"
#include "qzgui/base/QZTextFormat.h"
#include "qzgui/base/QZWidget.h"
#include "qzgui/richtext/QZCustomRichLine.h"
#include "qzgui/richtext/QZCustomRichLineRender.h"
#include "qzgui/richtext/QZRichTag.h"

namespace QZGUI {

class QZCustomRichTextField : public QZWidget, public QZCallback {
 public:
  // Bounds of untrusted markup.
  static constexpr size_t kMaxMarkupBytes = 64 * 1024;
  static constexpr unsigned kMaxOpenTags = 64;
  static constexpr int kMinFontSize = 1;
  static constexpr int kMaxFontSize = 128;

  QZCustomRichTextField();
  ~QZCustomRichTextField() override;
  // init (window-sized), autoreleased; null when init fails.
  static QZCustomRichTextField* create();
  static QZCustomRichTextField* create(engine::Object* target, engine::SEL_CallFuncO handler);

  virtual int getLineSpace() { return m_nLineSpace; }
  virtual void setLineSpace(int space) { m_nLineSpace = space; }
  virtual bool getNoSize() { return m_bNoSize; }
  virtual void setNoSize(bool noSize) { m_bNoSize = noSize; }
  virtual bool getAutoScroll() { return m_bAutoScroll; }
  virtual void setAutoScroll(bool autoScroll) { m_bAutoScroll = autoScroll; }
  virtual int getLineKeepTime() { return m_nLineKeepTime; }
  virtual void setLineKeepTime(int ms) { m_nLineKeepTime = ms; }
  virtual int getLineFadeOutTime() { return m_nLineFadeOutTime; }
  virtual void setLineFadeOutTime(int ms) { m_nLineFadeOutTime = ms; }
  virtual bool getFadeOutEnabled() { return m_bFadeOutEnabled; }
  virtual int getRichWidth() { return m_nRichWidth; }
  virtual int getRichHeight() { return m_nRichHeight; }
  virtual int getLineCountLimit() { return m_nLineCountLimit; }
  // The markup appended so far in input mode; null otherwise.
  virtual engine::String* getContent() { return m_pContent; }
  virtual bool getIsInputText() { return m_bInputText; }
  virtual bool getIsOpenCursorShow() { return m_bCursorShown; }
  virtual bool getCursorVisible() { return m_bCursorVisible; }
  // The IMG hook: an image element from the UI-atlas frame of that name
  // (nothing when there is none), a link when the innermost tag has a URL.
  virtual void addImageElement(std::string name);

  // Nothing when unchanged; lines move (updateLinePos) but are not wrapped again.
  void setContentSize(const engine::Size& size) override;
  // The node, then the cursor.
  void draw() override;
  // The widget's begin test, then the renders in pool order.
  bool touchBegan(engine::Touch* touch, engine::Event* event) override;
  void touchEnded(engine::Touch* touch, engine::Event* event) override;
  void touchCancelled(engine::Touch* touch, engine::Event* event) override;

  // Parses the markup into lines after the existing ones.
  void appendRichText(const char* markup);
  // clear, then appendRichText.
  void richText(const char* markup);
  // Every line, the open tags, the formats above the default, the content.
  void clear();

  // Replaces the bottom of the format stack (retained); stored content is
  // rendered again with it. Null is ignored.
  void setDefaultTextFormat(QZTextFormat* format);
  QZTextFormat* getDefaultTextFormat() const;
  QZTextFormat* getCurrentTextFormat() const;

  // Bytes of text from start that fit the width at the font size: an ASCII
  // character is half the size wide, any other character the size; a
  // character is never split. A width of 0 is no limit (the rest of the
  // text). Counts never pass the end of the text; a start outside it gives 0.
  static int calcCharCount(const char* text, int start, int width, int fontSize);

  int getLineCount() const { return static_cast<int>(m_pLines->count()); }
  // Removes the oldest lines beyond a smaller limit; 0 is no limit.
  void setLineCountLimit(int limit);
  void removeOutofLimitLines();
  // Nothing for an index outside the lines. The line leaves its render at once.
  void removeLineAt(int index, bool refresh);
  void removeLine(QZCustomRichLine* line);
  // Every line gets a render again, at running positions from y = 0 down.
  void updateVisibleLines();
  // Places the renders from the top: oldest line at the top.
  void updateLinePos();
  // Does nothing here.
  void scrollToLine(int line);

  engine::Node* getElementById(int tag);
  engine::Rect getElementDisplayRect(int tag);
  QZCustomRichLineRender* getLastRender();
  QZCustomRichLineRender* getLineRender(QZCustomRichLine* line);
  QZCustomRichLineRender* getLineNumberRender(int index);
  void clearVisibleRenders();
  engine::Array* getLines() const { return m_pLines; }
  unsigned int getRenderPoolSize() const { return m_pLineRenders->count(); }

  // Input mode: removes the last element or character of the content and
  // renders the rest again.
  void deleteLastTag();
  void setIsInputText(bool input) { m_bInputText = input; }
  // Blinks every 0.55 s while shown.
  void setIsOpenCursorShow(bool show);
  void updateCursor(float dt);
  // Ages lines every 0.05 s while enabled.
  void setFadeOutEnabled(bool enabled);
  void setOpacity(int opacity);
  // The handler of link and image elements: fires this widget's callback.
  void onClickLinkBack(engine::Object* sender);
  QZRichTag* getCurrentTag() const;
  const char* getCurrentLinkURL() const;
  // Wraps first unless the element fits or the line is empty (or no size).
  void addElementToCurLine(engine::Node* node);

  // The fade step (every 0.05 s while fade-out is on).
  void updataFadeOutLine(float dt);

  // The renders that name this field as their owner, its own and those a
  // script made for it (not retained): each forgets the field when it goes.
  void addNamingRender(QZCustomRichLineRender* render);
  void removeNamingRender(QZCustomRichLineRender* render);

 protected:
  // One tag or run of text from pos; false when no tag was left.
  bool startStatement(const std::string& text, size_t& pos);
  void fontStatement(const char* attributes, size_t length);
  void anchorStatement(const char* attributes, size_t length);
  void imageStatement(const char* attributes, size_t length);
  void addTextElement(const char* text, size_t length);
  // False (nothing pushed) when kMaxOpenTags tags are open.
  bool pushTag(const char* name);
  void popTag();
  void pushTextFormat(QZTextFormat* format);
  void popTextFormat();
  // Font name, size and colour; left-aligned, no outline.
  static QZTextFormat* cloneTextFormat(QZTextFormat* format);
  QZCustomRichLine* breakLine();
  void flushLine();
  void renderLine(QZCustomRichLine* line);
  void recalcRichWidth();

  int m_nLineSpace;
  bool m_bNoSize;
  bool m_bAutoScroll;
  int m_nLineKeepTime;
  int m_nLineFadeOutTime;
  bool m_bFadeOutEnabled;
  int m_nRichWidth;
  int m_nRichHeight;
  int m_nLineCountLimit;
  engine::String* m_pContent;
  bool m_bInputText;
  bool m_bCursorShown;
  bool m_bCursorVisible;
  engine::Array* m_pFormatStack;
  engine::Array* m_pLines;
  engine::Array* m_pLineRenders;
  int m_nRendersInUse;
  int m_nNextRenderY;
  // Retained while open.
  QZCustomRichLine* m_pCurrentLine;
  engine::Array* m_pTagStack;
  std::vector<QZCustomRichLineRender*> m_vNamingRenders;
};

}  // namespace QZGUI
