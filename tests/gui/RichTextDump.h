#pragma once
// A text dump of a rich-text field's lines and elements, for the tests:
//   one line per rich-text line: "[a<align> w<width> h<height>]" and then
//   per element: " T'text'" (plain), " L'text'" (link) or " I<w>x<h>"
//   (image), then "@x,y", for text " s<size> #rrggbb", for links and
//   images " u'url' t<tag>".
#include <cstdio>
#include <string>

#include "qzgui/base/QZTextFormat.h"
#include "qzgui/richtext/QZCustomLinkTextElement.h"
#include "qzgui/richtext/QZCustomRichImageElement.h"
#include "qzgui/richtext/QZCustomRichTextField.h"
#include "qzgui/richtext/QZCustomTextElement.h"

namespace guitest {

inline std::string dumpLabel(const engine::LabelTTF* label) {
  char buf[64];
  snprintf(buf, sizeof buf, " s%d #%06x", static_cast<int>(label->getFontSize()),
           QZGUI::colorToRGB(label->getColor()));
  return buf;
}

inline std::string dumpLine(QZGUI::QZCustomRichLine* line) {
  char buf[96];
  snprintf(buf, sizeof buf, "[a%d w%d h%d]", line->getAlign(), line->getWidth(), line->getHeight());
  std::string out = buf;
  for (engine::Object* o : *line->getElements()) {
    engine::Node* node = static_cast<engine::Node*>(o);
    std::string where;
    snprintf(buf, sizeof buf, "@%g,%g", node->getPositionX(), node->getPositionY());
    where = buf;
    if (auto* t = dynamic_cast<QZGUI::QZCustomTextElement*>(node)) {
      out +=
          std::string(" T'") + t->getLabel()->getString() + "'" + where + dumpLabel(t->getLabel());
    } else if (auto* l = dynamic_cast<QZGUI::QZCustomLinkTextElement*>(node)) {
      snprintf(buf, sizeof buf, " t%d", l->getTag());
      out += std::string(" L'") + l->getLabel()->getString() + "'" + where +
             dumpLabel(l->getLabel()) + " u'" + l->getLinkUrl()->getCString() + "'" + buf;
    } else if (auto* i = dynamic_cast<QZGUI::QZCustomRichImageElement*>(node)) {
      snprintf(buf, sizeof buf, " I%gx%g", i->getContentSize().width, i->getContentSize().height);
      out += buf + where;
      snprintf(buf, sizeof buf, " t%d", i->getTag());
      out += std::string(" u'") + i->getLinkUrl()->getCString() + "'" + buf;
    } else {
      out += " ?" + where;
    }
  }
  return out;
}

inline std::string dumpField(QZGUI::QZCustomRichTextField* field) {
  std::string out;
  for (engine::Object* o : *field->getLines()) {
    if (!out.empty()) out += "\n";
    out += dumpLine(static_cast<QZGUI::QZCustomRichLine*>(o));
  }
  return out;
}

}  // namespace guitest
