/*
 * Owns the tag's name and URL strings from new until the destructor.
 */
#include "qzgui/richtext/QZRichTag.h"

namespace QZGUI {

QZRichTag::QZRichTag(const char* name)
    : m_pTagName(new engine::String(name ? name : "")), m_pHref(nullptr), m_nTag(0) {}

QZRichTag::~QZRichTag() {
  engine::safeRelease(m_pTagName);
  engine::safeRelease(m_pHref);
}

QZRichTag* QZRichTag::create(const char* name) {
  QZRichTag* tag = new QZRichTag(name);
  tag->autorelease();
  return tag;
}

void QZRichTag::setHref(const char* url) {
  const char* text = url ? url : "";
  if (m_pHref != nullptr && m_pHref->getString() == text) return;
  engine::safeRelease(m_pHref);
  // A null URL is stored as an empty string, so getHref is not null after the first call.
  m_pHref = new engine::String(text);
}

}  // namespace QZGUI
