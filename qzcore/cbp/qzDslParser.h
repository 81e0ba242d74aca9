#ifndef QZCORE_CBP_QZDSLPARSER_H
#define QZCORE_CBP_QZDSLPARSER_H

// The declaration language of the data tables. A schema such as
//
//     array<table<int id, string name, array<word> lv>> rows
//
// becomes a tree of DSLNode that gives every field its type, its byte size and
// its offset inside the packed record the CBP decoder fills.
//
// Record layout. Scalar fields lie back to back in declaration order without
// padding (they are read and written with memcpy). Slots that hold a pointer or
// a view (string, table, array) start on a pointer boundary, and table sizes
// are rounded up to one, so that every view and text pointer in decoded data
// is naturally aligned. The layout is internal: no file, peer or script sees
// an offset.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Type codes of DSLNode::m_wType.
enum DSLType : uint16_t {
  DSL_NONE = 0,
  DSL_INT = 1,
  DSL_FLOAT = 2,
  DSL_DOUBLE = 3,
  DSL_WORD = 4,
  DSL_BOOL = 5,
  DSL_BYTE = 6,
  DSL_STRING = 7,
  DSL_TABLE = 8,
  DSL_ARRAY = 9,
  DSL_CHAR = 10,
};

// Bytes of a table view (data pointer, node pointer) and of an array view
// (data pointer, node pointer, count; the size of DSLData).
constexpr int kDSLTableViewSize = static_cast<int>(2 * sizeof(void*));
constexpr int kDSLArrayViewSize = static_cast<int>(2 * sizeof(void*) + sizeof(void*));
constexpr int kDSLPointerAlign = static_cast<int>(alignof(void*));

struct DSLNode {
  std::string m_szName;    // declared name; empty for unnamed declarations
  int m_nSize = 0;         // bytes the node's value takes
  uint32_t m_nOffset = 0;  // offset of the field inside its parent's record
  uint16_t m_wType = DSL_NONE;
  std::vector<DSLNode> m_vChildren;  // fields of a table, element of an array

  uint32_t getChildCount() const { return static_cast<uint32_t>(m_vChildren.size()); }
  const char* getName() const { return m_szName.c_str(); }

  // First child whose name equals szName exactly, else null. A null name is
  // logged.
  DSLNode* getDSLByName(const char* szName);
  DSLNode* getDSLByName(const char* szName, size_t nLen);

  bool isNumeric() const;
  bool isContainer() const { return m_wType == DSL_TABLE || m_wType == DSL_ARRAY; }
};

class QZDSLParser {
 public:
  // Deepest nesting of containers a schema may have.
  static constexpr int kMaxDepth = 64;

  // Trims the schema (the trimmed text is stored back), builds the tree of its
  // first declaration and returns it; the caller owns it. Null, with a log
  // line, when the root is not a table or an array or the schema is malformed.
  static DSLNode* genDSLTree(std::string& szSchema);

  // Fills one node from one declaration and advances the running offset.
  static bool analyTag(const std::string& szTag, DSLNode* pNode, int& nOffset);

  // Splits a container's list into declarations and fills the children.
  static bool analyTableAndArrayTag(const std::string& szList, DSLNode* pNode);

 private:
  static bool analyTag(const std::string& szTag, DSLNode* pNode, int& nOffset, int nDepth);
  static bool analyList(const std::string& szList, DSLNode* pNode, int nDepth);
};

#endif
