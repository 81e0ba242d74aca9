/*
 * Keeps one shared default format and hands out clones, so a widget can edit its copy without
 * touching the default.
 */
#include "qzgui/base/QZTextManager.h"

namespace QZGUI {

QZTextFormat* QZTextManager::DefaultTextFormat = nullptr;

namespace {
QZTextFormat* newDefault() {
  return new QZTextFormat("Arial", 14, 0xFFFFFF, Text_Format_ALIGN_LEFT, 0, 0);
}
QZTextManager s_manager;
}  // namespace

QZTextManager::QZTextManager() {
  // Non-null when an earlier static initialiser already asked for the default; that instance is
  // released before the pointer is replaced.
  engine::safeRelease(DefaultTextFormat);
  DefaultTextFormat = newDefault();
}

QZTextFormat* QZTextManager::GetDefaultTextFormat() {
  if (DefaultTextFormat == nullptr) DefaultTextFormat = newDefault();
  return DefaultTextFormat->cloneFormat();
}

void QZTextManager::SetDefaultTextFormat(const QZTextFormat& format) {
  if (DefaultTextFormat == nullptr) DefaultTextFormat = newDefault();
  // The text is copied before the old name is released, so the default itself may be passed in.
  engine::String* name = new engine::String(format.getFontNameText());
  DefaultTextFormat->setFontName(name);
  // setFontName holds its own reference by now, so the one from new is given back.
  name->release();
  DefaultTextFormat->m_nFontSize = format.m_nFontSize;
  DefaultTextFormat->m_nColor = format.m_nColor;
}

}  // namespace QZGUI
