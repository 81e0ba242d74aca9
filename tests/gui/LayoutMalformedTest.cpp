// Layout files arrive with downloaded updates: files that are not layouts
// print the reader's line and give null; values of the wrong kind, huge and
// non-finite numbers read as defaults; nesting is bounded.
#include <string>
#include <vector>

#include "platform/engine/GUIReader.h"
#include "qzgui/label/QZLabel.h"
#include "qzgui/panel/QZLayer.h"
#include "tests/gui/LayoutTest.h"
#include "tests/support/LogCapture.h"

using namespace engine;
using namespace QZGUI;
using layouttest::document;
using layouttest::node;

namespace {

class LayoutMalformedTest : public layouttest::QZLayoutTest {};

}  // namespace

TEST_F(LayoutMalformedTest, FilesThatAreNoLayoutsPrintTheirLineAndGiveNull) {
  struct Case {
    const char* name;
    std::string text;
    const char* why;  // in the log line
  } cases[] = {
      {"empty.json", "", "nothing read"},
      {"zero.json", std::string("\0{}", 3), "nothing read"},
      {"broken.json", "{\"widgetTree\":{\"classname\":\"Panel\",", "not JSON"},
      {"trailing.json", "{\"widgetTree\":[1,2}", "not JSON"},
      {"array.json", "[{\"widgetTree\":{}}]", "widgetTree"},
      {"nokey.json", "{\"designWidth\":10}", "widgetTree"},
      {"string.json", "{\"widgetTree\":\"Panel\"}", "widgetTree"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QZLogCapture log;
    testing::internal::CaptureStdout();
    EXPECT_EQ(read(c.name, c.text), nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, std::string("read json file[layouts/") + c.name + "] error!\n");
    EXPECT_TRUE(log.contains("", c.why));
  }
  // A file that is not there.
  testing::internal::CaptureStdout();
  EXPECT_EQ(GUIReader::shareReader()->qzwidgetFromJsonFile("layouts/none.json"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "read json file[layouts/none.json] error!\n");
  EXPECT_EQ(GUIReader::shareReader()->qzwidgetFromJsonFile(nullptr), nullptr);
  // A root without a class name, or of a kind that is not built: null, no line.
  EXPECT_EQ(read("noclass.json", document("{\"options\":{}}")), nullptr);
  EXPECT_EQ(read("listview.json", document(node("ListView", ""))), nullptr);
}

TEST_F(LayoutMalformedTest, WrongKindsHugeAndNonFiniteNumbersReadAsDefaults) {
  QZWidget* root = read(
      "kinds.json",
      "{\"designWidth\":\"wide\",\"designHeight\":1e39,\"widgetTree\":{\"classname\":\"Panel\","
      "\"options\":{\"name\":5,\"width\":\"40\",\"height\":1e39,\"x\":-1e300,\"y\":null,"
      "\"tag\":1e20,\"visible\":\"no\",\"scaleX\":1e39,\"anchorPointX\":[1],\"ZOrder\":-1e20,"
      "\"touchAble\":1},\"children\":{\"classname\":\"Label\"}}}");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->getName(), "default");
  EXPECT_EQ(root->getContentSize(), Size(0, 0));
  EXPECT_EQ(root->getPosition(), Point(0, 0));
  EXPECT_EQ(root->getTag(), 2147483647);
  EXPECT_EQ(root->getZOrder(), -2147483647 - 1);
  EXPECT_FALSE(root->isVisible());  // present, read as a boolean: false
  EXPECT_FLOAT_EQ(root->getScaleX(), 0);
  EXPECT_EQ(root->getAnchorPoint(), Point(0, 0));
  EXPECT_FALSE(root->isTouchEnabled());
  EXPECT_EQ(root->getChildrenCount(), 0u);  // "children" is no array
  EXPECT_EQ(GUIReader::shareReader()->getFileDesignSize("layouts/kinds.json"),
            Size(kWidth, kHeight));

  // Options that are no object, and children that are no nodes.
  root = read("options.json",
              document("{\"classname\":\"Panel\",\"options\":[1,2],\"children\":[1,\"x\",null,"
                       "[],{\"classname\":7}," +
                       node("Label", "\"name\":\"ok\",\"fontSize\":-5,\"text\":\"a\"") + "]}"));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->getName(), "default");
  ASSERT_NE(root->getChildWithName("ok"), nullptr);
  EXPECT_EQ(root->getChildrenCount(), 1u);
}

TEST_F(LayoutMalformedTest, ChildrenDeeperThanTheLimitAreLeftOut) {
  const int levels = 200;
  std::string tree = node("Label", "\"name\":\"leaf\",\"text\":\"x\",\"fontSize\":8");
  for (int i = levels - 1; i >= 0; --i)
    tree = node("Panel", "\"name\":\"p" + std::to_string(i) + "\"", tree);
  QZLogCapture log;
  QZWidget* root = read("deep.json", document(tree));
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(log.contains("", "below 64 levels"));
  // The root p0 and 64 levels below it.
  EXPECT_EQ(root->getName(), "p0");
  EXPECT_NE(root->getChildWithName("p64"), nullptr);
  EXPECT_EQ(root->getChildWithName("p65"), nullptr);
  EXPECT_EQ(root->getChildWithName("leaf"), nullptr);

  // Nesting in the options is parsed without the stack and ignored.
  const std::string deep(100000, '[');
  root = read("deepjson.json",
              document(node("Panel", "\"name\":\"n\",\"x\":" + deep + std::string(100000, ']'))));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->getPosition(), Point(0, 0));
}
