// The UI reader object: the folder of the layout file being read and the
// design size of every layout file read, by file name. The widget library
// supplies qzwidgetFromJsonFile (defined in its layout reader).
#pragma once

#include <map>
#include <string>

#include "platform/engine/Geometry.h"
#include "platform/engine/Object.h"

namespace QZGUI {
class QZWidget;
}

namespace engine {

class GUIReader : public Object {
 public:
  static GUIReader* shareReader();
  static void purgeGUIReader();
  // A reader of its own; shareReader gives the process-wide one, made anew
  // after it was destroyed.
  GUIReader() = default;
  ~GUIReader() override;

  void setFilePath(const std::string& folder) { m_strFilePath = folder; }
  const std::string& getFilePath() const { return m_strFilePath; }

  void storeFileDesignSize(const char* fileName, const Size& size);
  // The stored size, or zero for a file never read.
  Size getFileDesignSize(const char* fileName) const;

  // Reads a layout file into widgets of the widget library; null on failure.
  QZGUI::QZWidget* qzwidgetFromJsonFile(const char* fileName);

 private:
  std::string m_strFilePath;
  std::map<std::string, Size> m_designSizes;
};

}  // namespace engine
