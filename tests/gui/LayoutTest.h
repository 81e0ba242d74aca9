#pragma once
// The fixture of the layout reader tests: the control fixture plus a
// folder on the search path that layout files are written into, read
// through GUIReader::shareReader()->qzwidgetFromJsonFile.
#include <memory>
#include <string>

#include "tests/gui/ControlTest.h"
#include "tests/support/TempDir.h"

namespace QZGUI {
class QZWidget;
}

namespace layouttest {

// A layout document: design size and root node.
std::string document(const std::string& tree, float designWidth = 480, float designHeight = 320);
// A node of the kind with its options (the inside of an object) and children
// (comma-separated nodes).
std::string node(const char* kind, const std::string& options,
                 const std::string& children = std::string());
// An image sub-object "key":{"resourceType":type,"path":"path"}.
std::string image(const char* key, int type, const std::string& path);

class QZLayoutTest : public controltest::QZControlTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes "layouts/<name>" and reads it.
  QZGUI::QZWidget* read(const std::string& name, const std::string& text);
  // Writes a file into the layout folder; its full path.
  std::string write(const std::string& name, const std::string& text);
  // The layout folder, ending in '/'.
  std::string layoutFolder() const;

 private:
  std::unique_ptr<QZTempDir> m_pDir;
};

}  // namespace layouttest
