// The table registry over real files: first registration wins, failed loads
// are retried once and still registered (reading empty).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "qzcore/core/qzGameDataProvider.h"
#include "tests/support/QZCbpWriter.h"
#include "tests/support/TempDir.h"

using qztest::CbpItem;

namespace {

// Writes schema and table files into a temporary folder, registers them under names with
// QZGameDataProvider and reads them back through the root views. The provider is one shared
// instance, so the fixture destroys it after each test and the next one starts without
// registrations. Failed loads are judged both by the log lines counted with countOf and by the
// empty views they leave. The last test runs the Python fixture tool as a separate process and
// checks that the reader decodes its output.
int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  // Moving on by one character, not by the length of the match, counts overlapping matches too:
  // "aa" occurs twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class DataProviderTest : public ::testing::Test {
 protected:
  // dir has to be set first, because path() builds on it. The row with id 102 leaves music out on
  // purpose of the check that an absent text reads as empty.
  void SetUp() override {
    dir = m_tmp.path();
    const std::string schema = "array<table<int scenceid, string scencename, string music>> scenes";
    ASSERT_TRUE(qztest::writeBytes(path("scene.dsl"), schema));
    ASSERT_TRUE(qztest::writeBytes(
        path("scene.cbp"),
        qztest::cbpFile(qztest::cbpBody(CbpItem::box(
            "scenes",
            {CbpItem::box("", {CbpItem::num("scenceid", 101), CbpItem::str("scencename", "town"),
                               CbpItem::str("music", "town.mp3")}),
             CbpItem::box(
                 "", {CbpItem::num("scenceid", 102), CbpItem::str("scencename", "field")})})))));
    ASSERT_TRUE(qztest::writeBytes(
        path("other.cbp"), qztest::cbpFile(qztest::cbpBody(CbpItem::box(
                               "scenes", {CbpItem::box("", {CbpItem::num("scenceid", 7)})})))));
    std::string corrupt = qztest::cbpFile(std::string(100, 'x'));
    // Offset 66 is in the packed stream behind the 64-byte header, so the file opens and reads but
    // does not inflate.
    corrupt[66] ^= 0x5A;
    ASSERT_TRUE(qztest::writeBytes(path("corrupt.cbp"), corrupt));
  }
  // Since the first registration of a name is kept, one left over here would hide the file that a
  // later test registers under that name.
  void TearDown() override { QZGameDataProvider::destroyInstance(); }
  std::string path(const char* name) { return dir + "/" + name; }
  QZTempDir m_tmp{"qzcore_provider"};
  std::string dir;
};

TEST_F(DataProviderTest, RegistersOnceAndReadsThroughTheRootView) {
  QZGameDataProvider* p = QZGameDataProvider::shareInstance();
  EXPECT_EQ(p, QZGameDataProvider::shareInstance());
  p->addDataProvider(CBP_SCENE, path("scene.dsl").c_str(), path("scene.cbp").c_str());
  // This file holds one row and the first holds two, so the row count below tells which of them
  // was kept.
  p->addDataProvider(CBP_SCENE, path("scene.dsl").c_str(), path("other.cbp").c_str());

  // The table was registered with CBP_SCENE and is fetched with CORE_CBP_SCENE, so both have to
  // lead to the same entry.
  QZCBPReader* scene = p->getDataProvider(CORE_CBP_SCENE);
  ASSERT_NE(scene, nullptr);
  DSLData* scenes = scene->getDSLData();
  ASSERT_EQ(scenes->getArraySize(), 2u);  // the first registration is kept
  DSLData* town = scenes->find("scenceid", 101);
  ASSERT_NE(town, nullptr);
  EXPECT_STREQ(town->getString("scencename"), "town");
  EXPECT_STREQ(town->getString("music"), "town.mp3");
  EXPECT_STREQ(scenes->sfind("scencename", "field")->getString("music"), "");
  EXPECT_EQ(p->getDataProvider("never"), nullptr);
}

TEST_F(DataProviderTest, FailedLoadsAreRetriedOnceAndReadEmpty) {
  QZGameDataProvider* p = QZGameDataProvider::shareInstance();
  // The capture has to begin before the first registration, as the loads run and log inside
  // addDataProvider. It ends before the checks, so their own output is not swallowed.
  testing::internal::CaptureStderr();
  p->addDataProvider("corrupt", path("scene.dsl").c_str(), path("corrupt.cbp").c_str());
  p->addDataProvider("missing", path("scene.dsl").c_str(), path("nothing.cbp").c_str());
  p->addDataProvider("noschema", path("nothing.dsl").c_str(), path("scene.cbp").c_str());
  std::string log = testing::internal::GetCapturedStderr();
  // The corrupt table logs once for the first try and once for the retry. The two registrations
  // with an absent file give a single line between them.
  EXPECT_EQ(countOf(log, " ... QZCBPReader unzip data failure."), 2) << log;
  EXPECT_EQ(countOf(log, " ... QZCBPReader get file data failure."), 1) << log;

  for (const char* name : {"corrupt", "missing", "noschema"}) {
    QZCBPReader* r = p->getDataProvider(name);
    // A failed table still has a reader, unlike a name that was never registered, which gives
    // null. Callers can therefore go on to the root view and find it empty.
    ASSERT_NE(r, nullptr) << name;
    DSLData* root = r->getDSLData();
    ASSERT_NE(root, nullptr) << name;
    EXPECT_FALSE(root->isValid()) << name;
    EXPECT_EQ(root->getArraySize(), 0u) << name;
    EXPECT_EQ(root->find("scenceid", 101), nullptr) << name;
  }
}

}  // namespace

namespace {

// The fixture tool writes tables the reader decodes.
TEST_F(DataProviderTest, TablesWrittenByTheFixtureTool) {
  // The tool is found through this variable, so the test fails, and is not skipped, where it is
  // unset.
  const char* src = getenv("QZ_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  ASSERT_TRUE(qztest::writeBytes(path("monster.dsl"),
                                 "array<table<int id, string name, word level, bool boss, "
                                 "array<int> drops>> monster"));
  // The wolf has no boss key and the king no drops, so the tool has to accept rows that leave
  // declared fields out.
  ASSERT_TRUE(qztest::writeBytes(path("monster.json"),
                                 R"([{"id": 1, "name": "wolf", "level": 3, "drops": [5, 6]},)"
                                 R"( {"id": 2, "name": "king", "level": 40, "boss": true}])"));
  // The single quotes keep a path with spaces together as one shell argument.
  std::string cmd = std::string("python3 '") + src + "/tools/core/cbp_write.py' '" +
                    path("monster.dsl") + "' '" + path("monster.json") + "' '" +
                    path("monster.cbp") + "'";
  ASSERT_EQ(system(cmd.c_str()), 0) << cmd;

  QZGameDataProvider* p = QZGameDataProvider::shareInstance();
  p->addDataProvider(CBP_MONSTER, path("monster.dsl").c_str(), path("monster.cbp").c_str());
  DSLData* rows = p->getDataProvider(CBP_MONSTER)->getDSLData();
  ASSERT_EQ(rows->getArraySize(), 2u);
  EXPECT_STREQ(rows->getObjectByIndex(0)->getString("name"), "wolf");
  EXPECT_EQ(rows->getObjectByIndex(0)->getArrayData("drops")->getNumberByIndex(1), 6);
  // Index 2 is past the two rows, so id 2 is found by the scan, at index 1.
  EXPECT_TRUE(rows->find("id", 2)->getBool("boss"));
  EXPECT_EQ(rows->find("id", 2)->getNumber("level"), 40);
}

}  // namespace
