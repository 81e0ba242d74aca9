/*
 * Keeps one shared reader, created on first use, and a table of design sizes by file name.
 */
#include "platform/engine/GUIReader.h"

namespace engine {

namespace {
GUIReader* g_reader = nullptr;
}

GUIReader* GUIReader::shareReader() {
  if (!g_reader) g_reader = new GUIReader();
  return g_reader;
}

GUIReader::~GUIReader() {
  // Only the shared reader clears the pointer; destroying a separately made reader leaves the
  // shared one in place.
  if (g_reader == this) g_reader = nullptr;
}

void GUIReader::purgeGUIReader() {
  safeRelease(g_reader);
}

void GUIReader::storeFileDesignSize(const char* fileName, const Size& size) {
  if (fileName) m_designSizes[fileName] = size;
}

Size GUIReader::getFileDesignSize(const char* fileName) const {
  if (!fileName) return Size();
  auto it = m_designSizes.find(fileName);
  return it == m_designSizes.end() ? Size() : it->second;
}

}  // namespace engine
