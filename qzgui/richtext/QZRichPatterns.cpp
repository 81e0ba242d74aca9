#include "qzgui/richtext/QZRichPatterns.h"

#include <cstring>

namespace QZGUI {
namespace QZRichPatterns {

namespace {

bool isNameStart(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameChar(unsigned char c) {
  return isNameStart(c) || (c >= '0' && c <= '9');
}

const unsigned char* bytes(const char* text) {
  return reinterpret_cast<const unsigned char*>(text);
}

}  // namespace

const QZRichRegex& tagPattern() {
  static const QZRichRegex pattern("<([/]{0,1})([a-zA-Z_][a-zA-Z_0-9]*)([^>]*)>");
  return pattern;
}

const QZRichRegex& attributePattern() {
  static const QZRichRegex pattern(
      "([a-zA-Z_][a-zA-Z_0-9]*)[ \t]*=[ |\t]*'([^']*)'|"
      "([a-zA-Z_][a-zA-Z_0-9]*)[ \t]*=[ |\t]*\"([^\"]*)\"");
  return pattern;
}

const QZRichRegex& lastElementPattern() {
  static const QZRichRegex pattern(
      "<([a-zA-Z_][a-zA-Z_0-9]*)([^>]*)/>$|<([a-zA-Z_][a-zA-Z_0-9]*)([^>]*)>$|"
      "<([a-zA-Z_][a-zA-Z_0-9]*)([^>]*)>(.*)</\\5>$");
  return pattern;
}

bool searchTag(const char* text, size_t length, size_t start, QZRichMatch* match) {
  // Every "<" and name before a later ">" matches at once, and PCRE2 gives
  // up at the first start position with no ">" after it: linear as it is.
  return tagPattern().search(text, length, start, match);
}

bool searchAttribute(const char* text, size_t length, size_t start, QZRichMatch* match) {
  // A match begins with a name that runs up to the spaces or the "=", so it
  // can start in a run of name characters only at the run's first letter or
  // underscore: from any later position of the run the same match would
  // start earlier. Each run therefore gets one anchored try.
  const unsigned char* s = bytes(text);
  bool inRun = false, triedRun = false;
  for (size_t p = start; p < length; ++p) {
    unsigned char c = s[p];
    if (!isNameChar(c)) {
      inRun = false;
      continue;
    }
    if (!inRun) triedRun = false;
    inRun = true;
    if (triedRun || !isNameStart(c)) continue;
    triedRun = true;
    if (attributePattern().search(text, length, p, match, true)) return true;
  }
  *match = QZRichMatch();
  return false;
}

bool searchLastElement(const char* text, size_t length, QZRichMatch* match) {
  *match = QZRichMatch();
  const unsigned char* s = bytes(text);
  if (length < 3 || s[length - 1] != '>') return false;
  const size_t last = length - 1;

  // The first two forms end at the last ">" with no ">" between: they can
  // start only after the ">" before it, and the first "<" and name there
  // always matches.
  size_t startA = length;
  const void* before = last > 0 ? memrchr(s, '>', last) : nullptr;
  size_t from = before ? static_cast<const unsigned char*>(before) - s + 1 : 0;
  for (size_t p = from; p + 2 <= last; ++p)
    if (s[p] == '<' && isNameStart(s[p + 1])) {
      startA = p;
      break;
    }

  // The whole element ends with "</" Y ">", Y a name; it starts at a "<"
  // followed by Y whose first ">" lies before that closing tag with no line
  // feed after it (the "." stops at one).
  size_t startB = length;
  size_t i = last;
  while (i > 0 && isNameChar(s[i - 1])) --i;
  if (i < last && isNameStart(s[i]) && i >= 2 && s[i - 2] == '<' && s[i - 1] == '/') {
    const size_t close = i - 2, nameLength = last - i;
    const void* nl = memrchr(s, '\n', close);
    const long lastFeed = nl ? static_cast<const unsigned char*>(nl) - s : -1;
    size_t gt = 0;  // the first ">" after the current "<", found once per stretch
    bool gtKnown = false;
    for (size_t p = 0; p + 1 + nameLength <= close && p < startA; ++p) {
      const void* lt = memchr(s + p, '<', close - p);
      if (lt == nullptr) break;
      p = static_cast<const unsigned char*>(lt) - s;
      if (p >= startA || p + 1 + nameLength > close) break;
      if (memcmp(s + p + 1, s + i, nameLength) != 0) continue;
      if (!gtKnown || gt <= p) {
        const void* g = memchr(s + p, '>', length - p);
        gt = static_cast<const unsigned char*>(g) - s;  // the last byte is one
        gtKnown = true;
      }
      if (gt<close&& static_cast<long>(gt)> lastFeed) {
        startB = p;
        break;
      }
    }
  }

  size_t start = startA < startB ? startA : startB;
  if (start >= length) return false;
  return lastElementPattern().search(text, length, start, match, true);
}

}  // namespace QZRichPatterns
}  // namespace QZGUI
