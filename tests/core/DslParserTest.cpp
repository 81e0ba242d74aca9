// Schema trees: types, offsets and sizes of the declaration language.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "qzcore/cbp/qzDslParser.h"

namespace {

// Checks the trees built from schema texts: node types, names, byte offsets and sizes, and which
// texts give no tree. The tree helper parses a text and owns the result, and expectFields compares
// the children of one node with a list in declaration order. Expected offsets are written in terms
// of the pointer and view sizes, because string and container slots depend on them while plain
// numbers do not.
constexpr int P = static_cast<int>(sizeof(void*));  // pointer size
constexpr int TV = kDSLTableViewSize;               // table view: two pointers
constexpr int AV = kDSLArrayViewSize;               // array view

// Takes the schema by value because the parser writes the trimmed text back into its argument. A
// refused schema comes back as an empty pointer.
std::unique_ptr<DSLNode> tree(std::string schema) {
  return std::unique_ptr<DSLNode>(QZDSLParser::genDSLTree(schema));
}

struct Field {
  const char* name;
  uint16_t type;
  uint32_t offset;
  int size;
};

void expectFields(const DSLNode& node, std::initializer_list<Field> fields) {
  // A wrong count returns from this helper at once, so the loop can't index past the last child.
  ASSERT_EQ(node.getChildCount(), fields.size());
  size_t i = 0;
  for (const Field& f : fields) {
    const DSLNode& c = node.m_vChildren[i++];
    EXPECT_EQ(c.m_szName, f.name) << "child " << i - 1;
    EXPECT_EQ(c.m_wType, f.type) << f.name;
    EXPECT_EQ(c.m_nOffset, f.offset) << f.name;
    EXPECT_EQ(c.m_nSize, f.size) << f.name;
  }
}

TEST(DslParser, ScalarFieldsPackedPointerSlotsAligned) {
  auto t = tree("  table<int id, string name, double rate> scene ; ignored");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->m_wType, DSL_TABLE);
  EXPECT_EQ(t->m_szName, "scene");
  // With 8-byte pointers, id ends at 4, name moves up to 8, and rate follows at 16.
  expectFields(*t, {{"id", DSL_INT, 0, 4},
                    {"name", DSL_STRING, static_cast<uint32_t>(P), P},
                    {"rate", DSL_DOUBLE, static_cast<uint32_t>(2 * P), 8}});
  EXPECT_EQ(t->m_nSize, 2 * P + 8 + TV);

  auto packed = tree("table<byte a, int b, word c, char d, bool e, float f> t");
  ASSERT_TRUE(packed);
  // Numbers are packed without padding: b is a 4-byte int but starts at 1, right after the single
  // byte of a.
  expectFields(*packed, {{"a", DSL_BYTE, 0, 1},
                         {"b", DSL_INT, 1, 4},
                         {"c", DSL_WORD, 5, 2},
                         {"d", DSL_CHAR, 7, 1},
                         {"e", DSL_BOOL, 8, 1},
                         {"f", DSL_FLOAT, 9, 4}});
  EXPECT_EQ(packed->m_nSize, 16 + TV);  // 13 bytes of fields rounded to a pointer boundary
}

TEST(DslParser, NestedContainers) {
  auto t = tree("array<table<int id, array<word> lv>> list");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->m_wType, DSL_ARRAY);
  EXPECT_EQ(t->m_nSize, AV);
  ASSERT_EQ(t->getChildCount(), 1u);
  const DSLNode& row = t->m_vChildren[0];
  EXPECT_EQ(row.m_szName, "");
  EXPECT_EQ(row.m_wType, DSL_TABLE);
  expectFields(row, {{"id", DSL_INT, 0, 4}, {"lv", DSL_ARRAY, static_cast<uint32_t>(P), AV}});
  EXPECT_EQ(row.m_nSize, P + AV + TV);
  ASSERT_EQ(row.m_vChildren[1].getChildCount(), 1u);
  EXPECT_EQ(row.m_vChildren[1].m_vChildren[0].m_wType, DSL_WORD);

  // The comma inside the inner list does not split the outer one.
  auto inner = tree("table<int a, table<int b, int c> t, bool d> x");
  ASSERT_TRUE(inner);
  // Inside its parent a nested table takes only a view. With 8-byte pointers t starts at 8 and d
  // follows at 8 + TV, although the size of t itself also counts its 8 bytes of fields.
  expectFields(*inner, {{"a", DSL_INT, 0, 4},
                        {"t", DSL_TABLE, static_cast<uint32_t>(P), 8 + TV},
                        {"d", DSL_BOOL, static_cast<uint32_t>(P + TV), 1}});
  EXPECT_EQ(inner->m_vChildren[1].m_nSize, 8 + TV);
}

TEST(DslParser, KeywordsByPrefixAndOddNames) {
  auto t = tree("table<integer n, long gone, int  twoSpaces, string, doublex v> t");
  ASSERT_TRUE(t);
  // The word "integer" is taken as int by its beginning. The unknown "long" keeps its name but has
  // no type and takes no bytes, so the next int starts at 4. A doubled space or a missing name
  // leaves the name empty, yet the field still gets its slot.
  expectFields(*t, {{"n", DSL_INT, 0, 4},
                    {"gone", DSL_NONE, 0, 0},
                    {"", DSL_INT, 4, 4},
                    {"", DSL_STRING, static_cast<uint32_t>(P), P},
                    {"v", DSL_DOUBLE, static_cast<uint32_t>(2 * P), 8}});

  // Names are kept whole, without a length limit.
  std::string longName(40, 'n');
  auto l = tree("table<int " + longName + "> t");
  ASSERT_TRUE(l);
  EXPECT_EQ(l->m_vChildren[0].m_szName, longName);
  EXPECT_EQ(l->getDSLByName(longName.c_str()), &l->m_vChildren[0]);
  EXPECT_EQ(l->getDSLByName("N"), nullptr);  // case-sensitive
  EXPECT_EQ(l->getDSLByName(nullptr), nullptr);
}

TEST(DslParser, RefusesWhatIsNotATableOrArray) {
  for (const char* bad : {"", "int x", "table int a", "table<int a", "array>int<", "   ",
                          "table<int a, table<int b> t"}) {
    EXPECT_FALSE(tree(bad)) << bad;
  }
  std::string deep;
  // The brackets balance, so it is the depth of 100 levels that gets this text refused.
  for (int i = 0; i < 100; ++i) deep += "array<";
  deep += "int";
  for (int i = 0; i < 100; ++i) deep += ">";
  EXPECT_FALSE(tree(deep));

  std::string schema = "\n\t table<int a> t \r\n";
  std::unique_ptr<DSLNode> ok(QZDSLParser::genDSLTree(schema));
  EXPECT_TRUE(ok);
  EXPECT_EQ(schema, "table<int a> t");  // the trimmed text is stored back
}

}  // namespace
