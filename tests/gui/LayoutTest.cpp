/*
 * Builds layout JSON by joining strings and passes it through the shared reader from a temporary
 * folder. Nothing is escaped, so options, paths and child lists must already be valid pieces of
 * JSON. SetUp puts the folder on the search path, which is how read can use a short name.
 */
#include "tests/gui/LayoutTest.h"

#include "platform/engine/FileUtils.h"
#include "platform/engine/GUIReader.h"

namespace layouttest {

std::string document(const std::string& tree, float designWidth, float designHeight) {
  return "{\"version\":\"1.2.0.0\",\"designWidth\":" + std::to_string(designWidth) +
         ",\"designHeight\":" + std::to_string(designHeight) + ",\"widgetTree\":" + tree + "}";
}

std::string node(const char* kind, const std::string& options, const std::string& children) {
  return std::string("{\"classname\":\"") + kind + "\",\"options\":{" + options +
         "},\"children\":[" + children + "]}";
}

std::string image(const char* key, int type, const std::string& path) {
  return std::string("\"") + key + "\":{\"resourceType\":" + std::to_string(type) + ",\"path\":\"" +
         path + "\"}";
}

void QZLayoutTest::SetUp() {
  controltest::QZControlTest::SetUp();
  // A fatal failure in the base only leaves the base's SetUp, so it is asked for here. m_pDir then
  // stays null, which the reset in TearDown accepts.
  if (HasFatalFailure()) return;
  m_pDir.reset(new QZTempDir("qzlayout"));
  engine::FileUtils::sharedFileUtils()->addSearchPath(m_pDir->path() + "/");
}

void QZLayoutTest::TearDown() {
  // The base goes first, while the folder object still exists.
  controltest::QZControlTest::TearDown();
  m_pDir.reset();
}

std::string QZLayoutTest::write(const std::string& name, const std::string& text) {
  return m_pDir->write("layouts/" + name, text);
}

std::string QZLayoutTest::layoutFolder() const {
  return m_pDir->path() + "/layouts/";
}

QZGUI::QZWidget* QZLayoutTest::read(const std::string& name, const std::string& text) {
  write(name, text);
  return engine::GUIReader::shareReader()->qzwidgetFromJsonFile(("layouts/" + name).c_str());
}

}  // namespace layouttest
