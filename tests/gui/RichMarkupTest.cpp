// The rich-text markup as one table: markup in, a dump of the lines and
// elements out (tests/gui/RichTextDump.h), with fixed font metrics (an
// ASCII character is half the font size wide, any other the size; a label
// is the size high). The default format is "Arial" 14 white.
#include <string>
#include <vector>

#include "qzgui/richtext/QZCustomRichTextField.h"
#include "tests/gui/RichTextDump.h"
#include "tests/gui/support/QZGuiTest.h"

using namespace engine;
using QZGUI::QZCustomRichTextField;

namespace {

// Runs a table of markup strings through rich-text fields and compares the resulting layout with
// an expected text dump. Each row holds the field width, the strings to append in order, the
// expected dump and optional mode settings. The Corpus test creates a new field for each row,
// configures it, appends the strings and compares the whole dump as one string, so rows do not
// depend on each other's order. Nothing is drawn or touched here: only line sizes, element
// positions, fonts, colours, URLs and tags are checked.
struct MarkupCase {
  const char* name;
  float width;                     // field width (height 96)
  std::vector<std::string> calls;  // appendRichText, one after the other
  // Lines are joined by a line feed with none at the end. An empty string means the field has no
  // lines at all, which differs from "[a0 w0 h0]", one line without elements: empty markup gives
  // the first, a lone closing tag the second.
  const char* dump;
  bool noSize = false;
  // With this set, the empty line after a final br is 14 high instead of 0.
  bool input = false;
  // Beyond this many lines the oldest are dropped: four lines with a limit of 3 leave 2, 3 and 4.
  // The rows are filled by position, so one that sets the limit must also spell out the two flags
  // before it.
  int limit = 100;
};

// Red is an 8 x 8 frame of the fixture's atlas.
const std::string kRed = "ui/test/red.png";

// The expected numbers follow from the font metrics. At size 14 an ASCII character is 7 wide, so
// ten (70) fit into 75 and the eleventh wraps. Elements are centred in their line: size 14 beside
// size 20 sits at y (20 - 14) / 2 = 3. A line takes the alignment in force when it ends, not when
// it starts. The table is built on the first call and kept, so the returned reference stays valid.
const std::vector<MarkupCase>& cases() {
  static const std::vector<MarkupCase> table = {
      {"empty", 75, {""}, ""},
      {"plain", 75, {"abc"}, "[a0 w21 h14] T'abc'@0,0 s14 #ffffff"},
      {"br ends the line", 75, {"a<br>"}, "[a0 w7 h14] T'a'@0,0 s14 #ffffff\n[a0 w0 h0]"},
      {"br forms",
       75,
       {"x<BR />y<br/>z</br>"},
       "[a0 w7 h14] T'x'@0,0 s14 #ffffff\n[a0 w7 h14] T'y'@0,0 s14 #ffffff\n"
       "[a0 w7 h14] T'z'@0,0 s14 #ffffff"},
      {"br in input mode keeps the font height",
       75,
       {"a<br>"},
       "[a0 w7 h14] T'a'@0,0 s14 #ffffff\n[a0 w0 h14]",
       false,
       true},
      {"font attributes, then the default again",
       75,
       {"<font color='#ff0000' size='24' align='1'>x</font>y"},
       "[a0 w19 h24] T'x'@0,0 s24 #ff0000 T'y'@12,5 s14 #ffffff"},
      {"a line ending inside an aligned font is aligned",
       75,
       {"<font align='1'>x<br>y</font>z<font align='2'>w"},
       "[a1 w7 h14] T'x'@0,0 s14 #ffffff\n"
       "[a2 w21 h14] T'y'@0,0 s14 #ffffff T'z'@7,0 s14 #ffffff T'w'@14,0 s14 #ffffff"},
      {"mixed-case names are other tags",
       75,
       {"<Font color='ff0000'>x<Br>y"},
       "[a0 w14 h14] T'x'@0,0 s14 #ffffff T'y'@7,0 s14 #ffffff"},
      {"values only in quotes",
       75,
       {"<font color=ff0000>a</font><font color='00ff00'>b</font>"
        "<font color=\"0000ff\">c</font><font color='zz'>d</font>"},
       "[a0 w28 h14] T'a'@0,0 s14 #ffffff T'b'@7,0 s14 #00ff00 T'c'@14,0 s14 #0000ff "
       "T'd'@21,0 s14 #ffffff"},
      {"a later attribute of the kind wins",
       75,
       {"<font size='20' x='1' size=\"16\">a</font>"},
       "[a0 w8 h16] T'a'@0,0 s16 #ffffff"},
      {"a link with a nested font",
       75,
       {"<a href='u1'><font color='00ff00'>go</font></a>"},
       "[a0 w14 h14] L'go'@0,0 s14 #00ff00 u'u1' t0"},
      {"nested links and tags inside links",
       75,
       {"<a href='u1' tag='7'>x<b>y</b><a href='u2'>z</a>w</a>v"},
       "[a0 w35 h14] L'x'@0,0 s14 #ffffff u'u1' t7 L'y'@7,0 s14 #ffffff u'u1' t7 "
       "L'z'@14,0 s14 #ffffff u'u2' t7 L'w'@21,0 s14 #ffffff u'u1' t7 T'v'@28,0 s14 #ffffff"},
      {"stray closing tags",
       75,
       {"</a>x</font><font size='20'>y</b>z</font>w"},
       "[a0 w34 h20] T'x'@0,3 s14 #ffffff T'y'@7,0 s20 #ffffff T'z'@17,0 s20 #ffffff "
       "T'w'@27,3 s14 #ffffff"},
      {"only a stray closing tag", 75, {"</a>"}, "[a0 w0 h0]"},
      {"no escape for <",
       75,
       {"a<b c>d"},
       "[a0 w14 h14] T'a'@0,0 s14 #ffffff T'd'@7,0 s14 #ffffff"},
      {"a > in a quoted value ends the tag",
       75,
       {"<a href='x>y'>z</a>"},
       "[a0 w28 h14] T'y'>z'@0,0 s14 #ffffff"},
      {"a tag left open carries over",
       75,
       {"<a href='u'><font size='10'>x", "y</font>z</a>q"},
       "[a0 w5 h10] L'x'@0,0 s10 #ffffff u'u' t0\n"
       "[a0 w19 h14] L'y'@0,2 s10 #ffffff u'u' t0 L'z'@5,0 s14 #ffffff u'u' t0 "
       "T'q'@12,0 s14 #ffffff"},
      {"a missing image adds nothing", 75, {"<img imgfile='missing'/>"}, "[a0 w0 h0]"},
      {"an image, a link image, an image tag",
       75,
       {"a<img imgfile='" + kRed + "' tag='3'/><a href='u'><IMG IMGFILE='" + kRed + "'/></a>"},
       "[a0 w23 h14] T'a'@0,0 s14 #ffffff I8x8@7,3 u'' t3 I8x8@15,3 u'u' t0"},
      {"wrapping at the width",
       75,
       {"abcdefghijklm"},
       "[a0 w70 h14] T'abcdefghij'@0,0 s14 #ffffff\n[a0 w21 h14] T'klm'@0,0 s14 #ffffff"},
      // The room left is 0, which fits the whole next run; after it the
      // room is negative and fits nothing.
      {"a run filling the line exactly keeps the next on it",
       70,
       {"abcdefghij<b>kl</b>m"},
       "[a0 w84 h14] T'abcdefghij'@0,0 s14 #ffffff T'kl'@70,0 s14 #ffffff\n"
       "[a0 w7 h14] T'm'@0,0 s14 #ffffff"},
      {"an image that does not fit wraps",
       75,
       {"abcdefghij<img imgfile='" + kRed + "'/>"},
       "[a0 w70 h14] T'abcdefghij'@0,0 s14 #ffffff\n[a0 w8 h8] I8x8@0,0 u'' t0"},
      {"multi-byte characters are never split",
       75,
       {"ab\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad"},
       "[a0 w70 h14] T'ab\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad'@0,0 s14 #ffffff\n"
       "[a0 w14 h14] T'\xe4\xb8\xad'@0,0 s14 #ffffff"},
      {"a zero-width field",
       0,
       {"abc<font size='20'>de</font>"},
       "[a0 w21 h14] T'abc'@0,0 s14 #ffffff"},
      {"no-size mode never wraps",
       75,
       {"abcdefghijklmnop<img imgfile='" + kRed + "'/>"},
       "[a0 w120 h14] T'abcdefghijklmnop'@0,0 s14 #ffffff I8x8@112,3 u'' t0",
       true},
      {"the line limit keeps the newest",
       75,
       {"1<br>2<br>3<br>4"},
       "[a0 w7 h14] T'2'@0,0 s14 #ffffff\n[a0 w7 h14] T'3'@0,0 s14 #ffffff\n"
       "[a0 w7 h14] T'4'@0,0 s14 #ffffff",
       false,
       false,
       3},
      {"font sizes clamped into 1 to 128",
       200,
       {"<font size='2000'>a</font><font size='0'>b</font><font size='-5'>c</font>"
        "<font size='99999999999999999'>d</font><font size='x'>e</font><font size='2'>f</font>"},
       "[a0 w150 h128] T'a'@0,0 s128 #ffffff T'b'@64,57 s14 #ffffff T'c'@71,57 s14 #ffffff "
       "T'd'@78,0 s128 #ffffff T'e'@142,57 s14 #ffffff T'f'@149,63 s2 #ffffff"},
      {"alignment outside 0 to 2 is left",
       75,
       {"<font align='7'>x<br></font><font align='-1'>y"},
       "[a0 w7 h14] T'x'@0,0 s14 #ffffff\n[a0 w7 h14] T'y'@0,0 s14 #ffffff"},
      {"a character wider than the field goes onto an empty line",
       75,
       {"<font size='100'>\xe4\xb8\xad\xe4\xb8\xad</font>x"},
       "[a0 w100 h100] T'\xe4\xb8\xad'@0,0 s100 #ffffff\n"
       "[a0 w100 h100] T'\xe4\xb8\xad'@0,0 s100 #ffffff\n[a0 w7 h14] T'x'@0,0 s14 #ffffff"},
      {"a field narrower than one character",
       3,
       {"ab"},
       "[a0 w7 h14] T'a'@0,0 s14 #ffffff\n[a0 w7 h14] T'b'@0,0 s14 #ffffff"},
      // Counted as one character of two bytes; the label draws two replacement characters.
      {"a sequence cut by the end of the text",
       75,
       {"a\xe4\xb8"},
       "[a0 w35 h14] T'a\xe4\xb8'@0,0 s14 #ffffff"},
  };
  return table;
}

class RichMarkupTest : public guitest::QZGuiTest {};

TEST_F(RichMarkupTest, Corpus) {
  for (const MarkupCase& c : cases()) {
    SCOPED_TRACE(c.name);
    QZCustomRichTextField* field = QZCustomRichTextField::create();
    // A failed assertion here leaves the test and skips the remaining rows, while a wrong dump
    // below lets them run on.
    ASSERT_NE(field, nullptr);
    // Size, modes and limit are set before the first append, so all of the row's markup is laid
    // out under them. The height of 96 drops no lines: one row expects lines of 100, 100 and 14.
    field->setContentSize(Size(c.width, 96));
    field->setNoSize(c.noSize);
    field->setIsInputText(c.input);
    field->setLineCountLimit(c.limit);
    // Each call starts a new line but inherits the tags still open: in the row with two strings,
    // "y" begins the second line and keeps the link and size 10 opened in the first.
    for (const std::string& markup : c.calls) field->appendRichText(markup.c_str());
    EXPECT_EQ(guitest::dumpField(field), c.dump);
  }
}

}  // namespace
