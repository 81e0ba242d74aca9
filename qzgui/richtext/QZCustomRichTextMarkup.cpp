// The markup side of the rich-text widget: statements, attributes, breaking
// text into elements, and deleting backwards in input mode.
#include <climits>
#include <cstring>

#include "common/log/QZLog.h"
#include "qzgui/richtext/QZCustomLinkTextElement.h"
#include "qzgui/richtext/QZCustomRichTextField.h"
#include "qzgui/richtext/QZCustomTextElement.h"
#include "qzgui/richtext/QZRichPatterns.h"

namespace QZGUI {

namespace {

// Bytes of the character a byte starts, as the markup counts them.
int sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // 0xFC and 0xFD are tested ahead of the wider 0xF8 range, which would otherwise give them 5.
  if (lead == 0xFC || lead == 0xFD) return 6;
  if (lead >= 0xF8) return 5;
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  // Continuation bytes end up here too, so a stray one counts as two bytes. The result is at least
  // 1, so walks move forward, but it can pass the end of the text and callers must clamp it.
  return 2;
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A leading decimal number as atoi reads it, saturated instead of
// overflowing; false when there is no digit.
bool readDecimal(const char* text, long* value) {
  const char* p = text;
  while (isSpace(*p)) ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  // A sign alone, as in "-", is no number, and the caller's value is left as it was.
  if (*p < '0' || *p > '9') return false;
  long v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) v = v > INT_MAX ? v : v * 10 + (*p - '0');
  if (v > INT_MAX) v = static_cast<long>(INT_MAX) + 1;
  *value = negative ? -v : v;
  return true;
}

// Text after the digits is ignored: "12px" gives 12, "px" gives 0.
int decimalOrZero(const char* text) {
  long v = 0;
  if (!readDecimal(text, &v)) return 0;
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// A hexadecimal number as "%x" reads it (spaces, a sign, "0x"), kept to 32 bits.
bool readHex(const char* text, unsigned* value) {
  const char* p = text;
  while (isSpace(*p)) ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  // The prefix is skipped only when a hex digit follows. In "0x" alone the 0 is read as the number
  // and the x ends it.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && isxdigit(static_cast<unsigned char>(p[2])))
    p += 2;
  if (!isxdigit(static_cast<unsigned char>(*p))) return false;
  unsigned v = 0;
  for (; isxdigit(static_cast<unsigned char>(*p)); ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    // Setting bit 0x20 turns upper case into lower case, so 'F' and 'f' both give 15.
    unsigned digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    v = (v << 4) | digit;
  }
  *value = negative ? 0u - v : v;
  return true;
}

// Walks the attributes of a tag: fn(name, value) for each, in order.
template <typename Fn>
void forEachAttribute(const char* text, size_t length, Fn fn) {
  QZRichMatch m;
  size_t pos = 0;
  while (pos <= length && QZRichPatterns::searchAttribute(text, length, pos, &m)) {
    // An attribute matches in one of two forms, with name and value in groups 1 and 2 or in groups
    // 3 and 4.
    int n = m.has(1) ? 1 : 3;
    std::string name(text + m.start(n), m.length(n));
    std::string value(text + m.start(n + 1), m.length(n + 1));
    fn(name, value);
    pos = static_cast<size_t>(m.end(0));
  }
}

}  // namespace

// Widths are estimated from the font size alone, without measuring glyphs. At size 20 and width
// 50, two ASCII letters, one three-byte character and another letter take 10 + 10 + 20 + 10 = 50
// and fit exactly, which gives 6 bytes; at width 49 the last letter is left out and the result is
// 5.
int QZCustomRichTextField::calcCharCount(const char* text, int start, int width, int fontSize) {
  if (text == nullptr || start < 0) return 0;
  const size_t length = strlen(text);
  if (static_cast<size_t>(start) >= length) return 0;
  const int left = static_cast<int>(length - static_cast<size_t>(start));
  if (width == 0) return left;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  long sum = 0;
  int count = 0;
  for (size_t pos = static_cast<size_t>(start); pos < length;) {
    int bytes = sequenceLength(s[pos]);
    sum += s[pos] < 0x80 ? fontSize / 2 : fontSize;
    if (sum > width) break;
    // A character cut off by the end of the text counts only the bytes that are there.
    if (static_cast<size_t>(bytes) > length - pos) bytes = static_cast<int>(length - pos);
    count += bytes;
    pos += static_cast<size_t>(bytes);
  }
  return count;
}

void QZCustomRichTextField::richText(const char* markup) {
  std::string copy = markup ? markup : "";  // the markup may be this field's content
  clear();
  appendRichText(copy.c_str());
}

void QZCustomRichTextField::appendRichText(const char* markup) {
  if (markup == nullptr) return;
  size_t length = strlen(markup);
  if (length > kMaxMarkupBytes) {
    // Steps back over continuation bytes so that the cut falls in front of a whole character: if a
    // three-byte character starts at 65534, the text is cut there and not at 65536.
    size_t cut = kMaxMarkupBytes;
    while (cut > 0 && (static_cast<unsigned char>(markup[cut]) & 0xC0) == 0x80) --cut;
    QZSingleton<QZLog>::get_instance().warn(
        " ... rich text: markup of %zu bytes, the %zu bytes after the first %zu dropped", length,
        length - cut, cut);
    length = cut;
  }
  std::string text(markup, length);
  if (m_bInputText) {
    if (m_pContent == nullptr)
      m_pContent = new engine::String(text);
    else
      m_pContent->m_sString += text;
  }
  // Comes after the content is stored, so in input mode empty markup still leaves an empty string
  // as content instead of null.
  if (text.empty()) return;
  breakLine();
  size_t pos = 0;
  while (startStatement(text, pos)) {
  }
  // Each call ends its last line, so the next call starts on a new one, and "a<BR>" makes two
  // lines, the second empty. Tags and formats left open stay on their stacks and apply to the next
  // call until clear.
  flushLine();
  updateLinePos();
}

bool QZCustomRichTextField::startStatement(const std::string& text, size_t& pos) {
  QZRichMatch m;
  const char* s = text.c_str();
  if (pos >= text.size()) return false;
  // Each call handles the text before the next tag and then the tag itself. For "Hi <BR>x" the
  // first call adds "Hi " and ends the line; the second finds no tag, adds "x" and returns false.
  if (!QZRichPatterns::searchTag(s, text.size(), pos, &m)) {
    addTextElement(s + pos, text.size() - pos);
    pos = text.size();
    return false;
  }
  const size_t start = static_cast<size_t>(m.start(0)), end = static_cast<size_t>(m.end(0));
  if (start > pos) addTextElement(s + pos, start - pos);
  pos = end;
  std::string name(s + m.start(2), m.length(2));
  if (m.length(1) > 0) {  // a closing tag closes the innermost tag of its name
    QZRichTag* tag = getCurrentTag();
    // The name must equal that of the innermost open tag, letter case included. In <A><FONT></A>
    // the closing A does nothing, and both tags stay open.
    if (tag != nullptr && tag->getTagName()->getString() == name) popTag();
    return true;
  }
  if (name == "BR" || name == "br") {
    flushLine();
    breakLine();
    return true;
  }
  // The tag is pushed before its statement runs, because the anchor and image statements write
  // into the current tag. A dropped tag skips its statement, so no format is pushed without a tag
  // to pop it.
  if (!pushTag(name.c_str())) return true;  // too many open tags: dropped
  const char* attributes = s + m.start(3);
  const size_t attributesLength = static_cast<size_t>(m.length(3));
  if (name == "FONT" || name == "font")
    fontStatement(attributes, attributesLength);
  else if (name == "A" || name == "a")
    anchorStatement(attributes, attributesLength);
  else if (name == "IMG" || name == "img")
    imageStatement(attributes, attributesLength);
  // A tag ending in "/>" is closed at once, with the effects of a closing tag: its format is
  // popped, and <P/> ends the line.
  if (end >= 2 && s[end - 2] == '/') popTag();
  return true;
}

void QZCustomRichTextField::fontStatement(const char* attributes, size_t length) {
  // Attributes not given keep the values of the enclosing format, except the alignment, which the
  // clone sets back to left.
  QZTextFormat* format = cloneTextFormat(getCurrentTextFormat());
  forEachAttribute(attributes, length, [format](const std::string& name, const std::string& value) {
    if (name == "COLOR" || name == "color") {
      const char* v = value.c_str();
      if (*v == '#') ++v;
      unsigned color = 0;
      // The '#' is optional, and "#FF8000" gives 0xFF8000. A value without hex digits leaves the
      // inherited colour.
      if (readHex(v, &color)) format->m_nColor = static_cast<int>(color);
    } else if (name == "SIZE" || name == "size") {
      long size = 0;
      // 200 becomes 128, while 0, negative or unreadable sizes leave the inherited one.
      if (readDecimal(value.c_str(), &size) && size > 0)
        format->m_nFontSize = static_cast<int>(size > kMaxFontSize ? kMaxFontSize : size);
    } else if (name == "ALIGN" || name == "align") {
      long align = 0;
      if (!readDecimal(value.c_str(), &align) || align < 0 || align > 2) align = 0;
      format->m_cAlign = static_cast<char>(align);
    }
  });
  pushTextFormat(format);
}

void QZCustomRichTextField::anchorStatement(const char* attributes, size_t length) {
  QZTextFormat* format = cloneTextFormat(getCurrentTextFormat());
  QZRichTag* tag = getCurrentTag();
  forEachAttribute(attributes, length, [tag](const std::string& name, const std::string& value) {
    if (name == "HREF" || name == "href")
      tag->setHref(value.c_str());
    else if (name == "TAG" || name == "tag")
      tag->setTag(decimalOrZero(value.c_str()));
  });
  // The format is an unchanged copy but for its alignment; it is pushed because popTag pops one
  // for each A.
  pushTextFormat(format);
}

void QZCustomRichTextField::imageStatement(const char* attributes, size_t length) {
  std::string file;
  QZRichTag* tag = getCurrentTag();
  forEachAttribute(attributes, length,
                   [tag, &file](const std::string& name, const std::string& value) {
                     if (name == "IMGFILE" || name == "imgfile")
                       file = value;
                     else if (name == "TAG" || name == "tag")
                       tag->setTag(decimalOrZero(value.c_str()));
                   });
  // Runs after all attributes are read, so that a TAG written after IMGFILE still reaches the
  // element.
  addImageElement(file);
}

void QZCustomRichTextField::addTextElement(const char* text, size_t length) {
  if (text == nullptr || length == 0) return;
  const std::string run(text, length);
  const char* url = getCurrentLinkURL();
  const std::string link = url ? url : "";
  // In a field with touch turned off, links are laid out as plain text elements.
  const bool isLink = url != nullptr && isTouchEnabled();
  QZTextFormat* format = getCurrentTextFormat();
  format->retain();
  QZRichTag* tag = getCurrentTag();
  const int tagId = tag ? tag->getTag() : 0;
  const int fontSize = format->m_nFontSize;
  const int fieldWidth = static_cast<int>(m_obContentSize.width);
  const unsigned char* s = reinterpret_cast<const unsigned char*>(run.c_str());
  size_t pos = 0;
  while (pos < length) {
    QZCustomRichLine* line = breakLine();
    int count;
    if (m_bNoSize) {
      count = static_cast<int>(length - pos);
    } else {
      int room = static_cast<int>(m_obContentSize.width - static_cast<float>(line->getWidth()));
      // A count of 0 means that not even the next character fits. With 5 left at size 20, a letter
      // needs 10, so the line is flushed below and the same text is tried against a new line's
      // room.
      count = calcCharCount(run.c_str(), static_cast<int>(pos), room, fontSize);
      // A character wider than the room of an empty line goes there anyway.
      if (count == 0 && fieldWidth != 0 && line->getCount() == 0) {
        // Takes at least one byte, so the loop moves on; otherwise each pass would flush another
        // empty line without end.
        count = sequenceLength(s[pos]);
        if (static_cast<size_t>(count) > length - pos) count = static_cast<int>(length - pos);
      }
    }
    if (count > 0) {
      const std::string piece = run.substr(pos, static_cast<size_t>(count));
      engine::Node* element;
      if (isLink)
        element = QZCustomLinkTextElement::create(
            this, callfuncO_selector(QZCustomRichTextField::onClickLinkBack), piece.c_str(),
            link.c_str(), format->getFontNameText(), fontSize, format->m_nColor, tagId);
      else
        element = QZCustomTextElement::create(piece.c_str(), format->getFontNameText(), fontSize,
                                              format->m_nColor);
      if (element != nullptr) line->addElement(element);
      // Moves on even when no element could be created, so that piece is skipped and not tried
      // again.
      pos += static_cast<size_t>(count);
      continue;
    }
    if (fieldWidth == 0) break;  // nothing fits a field without width
    flushLine();
  }
  format->release();
}

void QZCustomRichTextField::deleteLastTag() {
  if (m_pContent == nullptr || m_pContent->length() == 0) return;
  std::string content = m_pContent->getString();
  const unsigned char last = static_cast<unsigned char>(content.back());
  if (last == '>') {
    QZRichMatch m;
    // The whole matched element goes in one step. Without a match the '>' is ordinary text and is
    // removed alone.
    if (QZRichPatterns::searchLastElement(content.data(), content.size(), &m))
      content.erase(static_cast<size_t>(m.start(0)), static_cast<size_t>(m.end(0) - m.start(0)));
    else
      content.pop_back();
  } else if (last >= 0x80) {
    // Walks back to the lead byte of the last character. For "a" and a three-byte character, lead
    // is 1 and both bytes and tail are 3, so "a" remains.
    size_t lead = content.size() - 1;
    while (lead > 0 && static_cast<unsigned char>(content[lead]) < 0xC0) --lead;
    size_t bytes = static_cast<size_t>(sequenceLength(static_cast<unsigned char>(content[lead])));
    size_t tail = content.size() - lead;
    // A lead byte may promise more bytes than follow it; the clamp keeps the text in front of it
    // from being removed too.
    if (bytes > tail) bytes = tail;
    if (bytes == 0) bytes = 1;
    content.resize(content.size() - bytes);
  } else {
    content.pop_back();
  }
  // Parses everything again from the local copy; clear drops the old content, and in input mode
  // the append stores the shortened text as the new one.
  richText(content.c_str());
}

}  // namespace QZGUI
