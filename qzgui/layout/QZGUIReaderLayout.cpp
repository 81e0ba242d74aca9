// The widget library's entry of the engine's UI reader: a layout file read
// from the search path into a tree of widgets.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/engine/EngineLog.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/GUIReader.h"
#include "platform/engine/JsonDocument.h"
#include "qzgui/base/QZWidget.h"
#include "qzgui/layout/QZWidgetPropertiesReader.h"

namespace engine {

namespace {

// Returns null so that a failing step can report and leave in one statement.
QZGUI::QZWidget* readError(const char* fileName, const char* why) {
  std::printf("read json file[%s] error!\n", fileName);
  engineLog(kLogError, " ... layout %s: %s", fileName, why);
  return nullptr;
}

}  // namespace

QZGUI::QZWidget* GUIReader::qzwidgetFromJsonFile(const char* fileName) {
  if (fileName == nullptr) return readError("", "no file name");
  const std::string fullPath = FileUtils::sharedFileUtils()->fullPathForFilename(fileName);
  const size_t slash = fullPath.rfind('/');
  // The slash stays on the folder because the reader joins paths by plain appending:
  // "ui/menu/main.json" gives "ui/menu/", and a path without a slash gives an empty folder.
  m_strFilePath = slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);

  unsigned long size = 0;
  std::unique_ptr<unsigned char[]> bytes(
      FileUtils::sharedFileUtils()->getFileData(fullPath.c_str(), "r", &size));
  // A file whose first byte is zero counts as unread too.
  if (!bytes || size == 0 || bytes[0] == 0) return readError(fileName, "nothing read");

  JsonDocument document;
  if (!parseJson(document, reinterpret_cast<const char*>(bytes.get()), size))
    return readError(fileName, "not JSON");
  // Checked ahead of createWidget, which returns null for a missing tree without logging a reason.
  if (json::getSubDictionary(document, "widgetTree") == nullptr)
    return readError(fileName, "no \"widgetTree\" object");
  // Every version is read by the same reader.
  (void)json::getStringValue(document, "version");

  QZWidgetPropertiesReader0250* reader = new QZWidgetPropertiesReader0250();
  QZGUI::QZWidget* root = reader->createWidget(document, m_strFilePath.c_str(), fileName);
  // The reader was made with new and is not autoreleased, so its reference is given back here,
  // once the tree is built and the reader is no longer needed.
  reader->release();
  return root;
}

}  // namespace engine
