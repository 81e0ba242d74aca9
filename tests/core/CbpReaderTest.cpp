// CBP tables decoded through their schemas; truncated and hostile files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "qzcore/cbp/qzCbpReader.h"
#include "tests/support/QZCbpWriter.h"

using qztest::CbpItem;

namespace {

// Builds CBP files in memory, loads them through a schema and checks what the views return. A tree
// of CbpItem becomes a body, gets a header from cbpFile and goes to loadData; the hostile cases
// join raw item heads instead, to state counts, lengths and kinds that do not fit the bytes. The
// result tells the stage reached: 0 is loaded, -2 a file that does not inflate, -3 a body that
// does not decode. After a failure the root view still exists but is not valid.
const char* kRowsSchema =
    "array<table<int id, string name, double rate, bool on, byte b, word w, char c, float f,"
    " array<int> lv, table<int x, string s> pos, array<string> tags>> rows";

// The file buffer is gone once this returns, so whatever the tests read later has to be held by
// the reader itself.
int load(QZCBPReader& reader, const std::string& schemaText, const std::string& body) {
  std::string schema = schemaText;
  std::string file = qztest::cbpFile(body);
  return reader.loadData(schema, file.data(), static_cast<uint32_t>(file.size()), "test.cbp");
}

int load(QZCBPReader& reader, const std::string& schema, const CbpItem& root) {
  return load(reader, schema, qztest::cbpBody(root));
}

CbpItem row(int id, const std::string& name) {
  return CbpItem::box("", {CbpItem::num("id", id), CbpItem::str("name", name)});
}

TEST(CbpReader, DecodesEveryFieldKindThroughViews) {
  // Several numbers test the range of their type: 200 fits a byte only when it is unsigned, 65535
  // is the largest word, and -5 needs a signed char.
  CbpItem first = CbpItem::box(
      "",
      {CbpItem::num("id", 7), CbpItem::str("name", "sword"), CbpItem::num("rate", 0.25),
       CbpItem::boolean("on", true), CbpItem::num("b", 200), CbpItem::num("w", 65535),
       CbpItem::num("c", -5), CbpItem::num("f", 1.5),
       CbpItem::box("lv", {CbpItem::num("", 10), CbpItem::num("", 20), CbpItem::num("", 30)}),
       CbpItem::box("pos", {CbpItem::num("x", -3), CbpItem::str("s", "north")}),
       CbpItem::box("tags", {CbpItem::str("", "a"), CbpItem::str("", ""), CbpItem::str("", "c")})});
  // Sets two of the eleven declared fields, so the others show what a field without data returns.
  CbpItem second = CbpItem::box("", {CbpItem::num("id", 8), CbpItem::str("name", "")});
  QZCBPReader reader;
  ASSERT_EQ(load(reader, kRowsSchema, CbpItem::box("rows", {first, second})), 0);

  DSLData* root = reader.getDSLData();
  ASSERT_TRUE(root->isValid());
  ASSERT_EQ(root->getArraySize(), 2u);
  DSLData* r0 = root->getObjectByIndex(0);
  ASSERT_NE(r0, nullptr);
  EXPECT_EQ(r0->getNumber("id"), 7);
  EXPECT_STREQ(r0->getString("name"), "sword");
  EXPECT_EQ(r0->getNumber("rate"), 0.25);
  EXPECT_TRUE(r0->getBool("on"));
  EXPECT_EQ(r0->getNumber("b"), 200);
  EXPECT_EQ(r0->getNumber("w"), 65535);
  EXPECT_EQ(r0->getNumber("c"), -5);
  EXPECT_EQ(r0->getNumber("f"), 1.5);

  DSLData* lv = r0->getArrayData("lv");
  ASSERT_NE(lv, nullptr);
  ASSERT_EQ(lv->getArraySize(), 3u);
  EXPECT_EQ(lv->getNumberByIndex(0), 10);
  EXPECT_EQ(lv->getNumberByIndex(2), 30);
  // Three elements have indexes 0 to 2; one past the end and a negative index both read as 0.
  EXPECT_EQ(lv->getNumberByIndex(3), 0);
  EXPECT_EQ(lv->getNumberByIndex(-1), 0);
  EXPECT_EQ(lv->getObjectByIndex(0), nullptr);  // scalars have no element views

  DSLData* pos = r0->getTableData("pos");
  ASSERT_NE(pos, nullptr);
  EXPECT_EQ(pos->getNumber("x"), -3);
  EXPECT_STREQ(pos->getString("s"), "north");

  DSLData* tags = r0->getArrayData("tags");
  ASSERT_NE(tags, nullptr);
  EXPECT_STREQ(tags->getStringByIndex(0), "a");
  EXPECT_EQ(tags->getStringByIndex(1), nullptr);  // an empty text is stored as null
  EXPECT_STREQ(tags->getStringByIndex(2), "c");

  // Missing and mistyped fields read neutral.
  DSLData* r1 = root->getObjectByIndex(1);
  ASSERT_NE(r1, nullptr);
  // Named fields differ from array elements here: an empty text reads as an empty string, not as
  // null. An undeclared name and a number asked for as text read the same way.
  EXPECT_STREQ(r1->getString("name"), "");
  EXPECT_STREQ(r1->getString("nope"), "");
  EXPECT_STREQ(r1->getString("id"), "");
  EXPECT_EQ(r1->getNumber("name"), 0);
  EXPECT_FALSE(r1->getBool("id"));
  EXPECT_EQ(r1->getNumber("rate"), 0);
  // Asking for the wrong kind of container gives null, as id is no array and lv no table. A
  // declared container without data still gives a view, so a caller can chain on that one but must
  // check for null where the kind may differ.
  EXPECT_EQ(r1->getArrayData("id"), nullptr);
  EXPECT_EQ(r1->getTableData("lv"), nullptr);
  EXPECT_FALSE(r1->getTableData("pos")->isValid());  // declared, never filled
  EXPECT_EQ(r1->getArrayData("lv")->getArraySize(), 0u);
  EXPECT_EQ(root->getObjectByIndex(2), nullptr);
}

// The integer results are those of a conversion that saturates at 32 bits and then keeps the low
// bits of the field. Byte 300 gives 300 - 256 = 44, word 70000 gives 70000 - 65536 = 4464 and char
// 200 gives 200 - 256 = -56. A negative number in an unsigned field stops at 0 instead of
// wrapping, fractions are cut toward zero, and NaN becomes 0.
TEST(CbpReader, NumbersConvertAndSaturateByFieldType) {
  struct Case {
    const char* type;
    double in;
    double out;
  } cases[] = {
      {"byte", 300, 44},
      {"byte", -1, 0},
      {"word", -1, 0},
      {"word", 70000, 4464},
      {"char", -1, -1},
      {"char", 200, -56},
      {"int", 2.7, 2},
      {"int", -2.7, -2},
      {"int", 1e12, 2147483647},
      {"int", -1e12, -2147483648.0},
      {"int", NAN, 0},
      {"word", 1e300, 65535},
      {"float", 1e300, INFINITY},
      {"double", 1e300, 1e300},
  };
  for (const Case& c : cases) {
    QZCBPReader reader;
    std::string schema = std::string("table<") + c.type + " v> t";
    ASSERT_EQ(load(reader, schema, CbpItem::box("t", {CbpItem::num("v", c.in)})), 0) << c.type;
    EXPECT_EQ(reader.getDSLData()->getNumber("v"), c.out) << c.type << " " << c.in;
  }
}

// A scalar of the wrong kind is passed over, not an error: text and a bool both aim at id before
// the number 42 arrives, and 42 must be what remains. Skipping the box named extra has to take its
// nested children along, or the items after it would be misread.
TEST(CbpReader, SkipsItemsTheSchemaDoesNotDeclare) {
  CbpItem root = CbpItem::box(
      "t", {CbpItem::num("unknown", 5), CbpItem::str("id", "text aimed at an int"),
            CbpItem::box("extra",
                         {CbpItem::num("a", 1), CbpItem::box("deeper", {CbpItem::num("b", 2)})}),
            CbpItem::none("nothing"), CbpItem::boolean("id", true), CbpItem::num("id", 42),
            CbpItem::str("name", "")});
  QZCBPReader reader;
  ASSERT_EQ(load(reader, "table<int id, string name> t", root), 0);
  EXPECT_EQ(reader.getDSLData()->getNumber("id"), 42);
  EXPECT_STREQ(reader.getDSLData()->getString("name"), "");
}

// A table without children is a loaded table whose fields read neutral, but an array root without
// elements counts as a failed decode.
TEST(CbpReader, EmptyRoots) {
  QZCBPReader table;
  EXPECT_EQ(load(table, "table<int id> t", CbpItem::box("t", {})), 0);
  EXPECT_TRUE(table.getDSLData()->isValid());
  EXPECT_EQ(table.getDSLData()->getNumber("id"), 0);

  QZCBPReader array;
  EXPECT_EQ(load(array, "array<int> a", CbpItem::box("a", {})), -3);
  EXPECT_FALSE(array.getDSLData()->isValid());
  EXPECT_EQ(array.getDSLData()->getArraySize(), 0u);

  QZCBPReader never;
  EXPECT_FALSE(never.getDSLData()->isValid());  // reads as empty before any load
  EXPECT_EQ(never.getDSLData()->find("id", 1), nullptr);
}

// The key is first used as an index, and the row there wins if its field equals the key; otherwise
// the rows are searched from the start. With duplicate ids the result can therefore be a later row
// than the first match.
TEST(CbpReader, FindTriesTheIndexThenScans) {
  QZCBPReader reader;
  std::string schema = "array<table<int id, string name>> rows";
  ASSERT_EQ(load(reader, schema,
                 CbpItem::box("rows", {row(5, "a"), row(3, "b"), row(9, "c"), row(3, "d")})),
            0);
  DSLData* rows = reader.getDSLData();
  // Index 3 holds id 3: the direct try wins over the earlier match at 1.
  EXPECT_EQ(rows->find("id", 3), rows->getObjectByIndex(3));
  EXPECT_EQ(rows->find("id", 9), rows->getObjectByIndex(2));  // index 9 is out of range
  EXPECT_EQ(rows->find("id", 4), nullptr);
  // None of these can be an index, and converting a double that does not fit an integer is
  // undefined in C++, so the range has to be checked first. 2147483648 is one above the largest
  // int, and NaN equals no id in the scan either.
  for (double hostile : {-1.0, 1e300, -1e300, static_cast<double>(NAN), 2147483648.0})
    EXPECT_EQ(rows->find("id", hostile), nullptr) << hostile;
  EXPECT_EQ(rows->sfind("name", "c"), rows->getObjectByIndex(2));
  EXPECT_EQ(rows->sfind("name", "z"), nullptr);
  EXPECT_EQ(rows->sfind("name", nullptr), nullptr);
  EXPECT_EQ(rows->getObjectByIndex(0)->find("id", 5), nullptr);  // not an array

  QZCBPReader ids;
  // With ids counted from 1, index 3 lies past the three rows, so the scan finds id 3 at index 2.
  ASSERT_EQ(load(ids, schema, CbpItem::box("rows", {row(1, "a"), row(2, "b"), row(3, "c")})), 0);
  EXPECT_EQ(ids.getDSLData()->find("id", 3), ids.getDSLData()->getObjectByIndex(2));
}

std::string header(const std::string& file) {
  return file.substr(0, 64);
}

// Each case must stop with -2, before any item is decoded.
TEST(CbpReader, BadHeadersAndBodiesFailToInflate) {
  std::string body = qztest::cbpBody(CbpItem::box("t", {CbpItem::num("id", 1)}));
  std::string good = qztest::cbpFile(body);
  qztest::CbpHeader h;

  struct Case {
    const char* what;
    std::string file;
  };
  std::vector<Case> cases;
  // A fresh header for each case keeps the change of the previous one out of it.
  h = qztest::CbpHeader();
  h.magic = 0x00504244;
  cases.push_back({"magic", qztest::cbpFile(body, h)});
  h = qztest::CbpHeader();
  h.version = 0x010A0C0B;
  cases.push_back({"version", qztest::cbpFile(body, h)});
  h = qztest::CbpHeader();
  h.packedSize = 0;
  cases.push_back({"packed 0", qztest::cbpFile(body, h)});
  h = qztest::CbpHeader();
  // The stream takes good.size() - 64 bytes, so this claims one byte more than the file holds.
  h.packedSize = good.size() - 64 + 1;
  cases.push_back({"packed beyond file", qztest::cbpFile(body, h)});
  h = qztest::CbpHeader();
  h.rawSize = body.size() - 1;
  cases.push_back({"raw too small", qztest::cbpFile(body, h)});
  h = qztest::CbpHeader();
  h.rawSize = 0xFFFFFFFFu;
  cases.push_back({"raw absurd", qztest::cbpFile(body, h)});
  std::string corrupt = good;
  // Offset 70 lies past the 64-byte header, so only the packed stream is damaged.
  corrupt[70] ^= 0x55;
  cases.push_back({"corrupt stream", corrupt});
  cases.push_back({"cut stream", good.substr(0, good.size() - 3)});
  cases.push_back({"header only", header(good)});
  cases.push_back({"short header", good.substr(0, 40)});
  cases.push_back({"empty body", qztest::cbpFile(std::string())});

  for (const Case& c : cases) {
    QZCBPReader reader;
    std::string schema = "table<int id> t";
    EXPECT_EQ(reader.loadData(schema, c.file.data(), static_cast<uint32_t>(c.file.size()), "bad"),
              -2)
        << c.what;
    EXPECT_FALSE(reader.getDSLData()->isValid()) << c.what;
  }
}

// A raw head takes a name, a kind and a value: the child count for kind 4, the byte length for
// kind 3. The counts promise far more children than the bytes that follow, so a reader reserving
// memory by the count alone would ask for 400 million ints in the nested case. A container at a
// scalar field fails the load, unlike a scalar of the wrong kind, which is skipped.
TEST(CbpReader, HostileBodiesFailCleanly) {
  using qztest::cbpRawHead;
  std::string num8(8, '\0');
  struct Case {
    const char* what;
    const char* schema;
    std::string body;
  } cases[] = {
      {"child count beyond body", "array<int> a", cbpRawHead("a", 4, 0xFFFFFFFFu)},
      {"nested count beyond body", "table<array<int> lv> t",
       cbpRawHead("t", 4, 1) + cbpRawHead("lv", 4, 400000000)},
      {"text beyond body", "table<string s> t",
       cbpRawHead("t", 4, 1) + cbpRawHead("s", 3, 1000) + "abc"},
      {"name too long", "table<int id> t",
       cbpRawHead("t", 4, 1) + cbpRawHead(std::string(64, 'n'), 2, 0)},
      {"kind above 4", "table<int id> t", cbpRawHead("t", 4, 1) + cbpRawHead("id", 5, 0)},
      {"container at scalar field", "table<int id> t",
       cbpRawHead("t", 4, 1) + cbpRawHead("id", 4, 1) + cbpRawHead("", 2, 0)},
      {"container at scalar element", "array<int> a", cbpRawHead("a", 4, 1) + cbpRawHead("", 4, 0)},
      {"item cut short", "table<int id> t",
       cbpRawHead("t", 4, 2) + cbpRawHead("id", 2, 0) + "\x02"},
      {"name cut short", "table<int id> t",
       cbpRawHead("t", 4, 1) + std::string("\x05\x02", 2) + num8 + "id"},
      {"element not found", "array<table<int id> row> a",
       cbpRawHead("a", 4, 1) + cbpRawHead("x", 4, 0)},
      {"array without element", "table<array<> lv> t",
       cbpRawHead("t", 4, 1) + cbpRawHead("lv", 4, 1) + cbpRawHead("", 2, 0)},
  };
  for (const Case& c : cases) {
    QZCBPReader reader;
    EXPECT_EQ(load(reader, c.schema, c.body), -3) << c.what;
    EXPECT_FALSE(reader.getDSLData()->isValid()) << c.what;
  }

  // Undeclared containers nested far deeper than any stack: skipped, no recursion.
  std::string deep = cbpRawHead("t", 4, 2);
  // Each box has one child, the next box, so a single empty item ends the whole chain. The root's
  // second child, id, is found only if the skip keeps exact count of the children still due.
  for (int i = 0; i < 100000; ++i) deep += cbpRawHead("x", 4, 1);
  deep += cbpRawHead("", 0, 0) + cbpRawHead("id", 2, 0);
  // The last ten bytes are the eight of the number and the two of the name "id". Written low byte
  // first, 0x4045000000000000 is the double 42.
  memcpy(&deep[deep.size() - 10], "\0\0\0\0\0\0\x45\x40", 8);  // 42.0
  QZCBPReader reader;
  EXPECT_EQ(load(reader, "table<int id> t", deep), 0);
  EXPECT_EQ(reader.getDSLData()->getNumber("id"), 42);
}

}  // namespace
