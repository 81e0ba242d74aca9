#pragma once
// The three patterns of the rich-text markup, compiled once for the process
// (main thread only, like every widget):
//
// - tag: "<([/]{0,1})([a-zA-Z_][a-zA-Z_0-9]*)([^>]*)>"; group 1 is the "/"
//   of a closing tag, group 2 the name, group 3 the attribute text;
// - attribute: a name, "=", and a value in single quotes (groups 1 and 2)
//   or in double quotes (groups 3 and 4);
// - last element: a self-closed tag, an open tag, or a whole element whose
//   closing name repeats group 5, each ending the text.
//
// PCRE2 tries every start position of a failing search, so a search of the
// attribute or the last-element pattern over hostile text would cost the
// square of its length. The two searches below try only the positions at
// which a match can begin (the reasons stand beside them) and give exactly
// the match that a plain search gives.
#include <cstddef>

#include "qzgui/richtext/QZRichRegex.h"

namespace QZGUI {
namespace QZRichPatterns {

const QZRichRegex& tagPattern();
const QZRichRegex& attributePattern();
const QZRichRegex& lastElementPattern();

// The leftmost tag in text[0, length) at or after start.
bool searchTag(const char* text, size_t length, size_t start, QZRichMatch* match);
// The leftmost attribute in text[0, length) at or after start.
bool searchAttribute(const char* text, size_t length, size_t start, QZRichMatch* match);
// The leftmost last-element match of a text that ends with ">"; false for
// any other text.
bool searchLastElement(const char* text, size_t length, QZRichMatch* match);

}  // namespace QZRichPatterns
}  // namespace QZGUI
