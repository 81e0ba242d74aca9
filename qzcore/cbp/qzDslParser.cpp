/*
 * Turns schema text into a tree of nodes by recursive descent. genDSLTree cuts out the first
 * declaration and gives it to analyTag, which handles one declaration; for a container analyTag
 * calls analyList, which splits the list and calls analyTag for each piece. The running offset
 * passed by reference places the fields of one record, and each list starts its own at 0. A false
 * result at any level travels up to genDSLTree, which deletes the whole tree.
 */
#include "qzcore/cbp/qzDslParser.h"

#include <cstring>

#include "common/log/QZLog.h"
#include "common/utils/QZStringUtil.h"

namespace {

// nSize is the room a field takes in its parent's record; for a container that is the view alone.
// A new word that extends an existing one, such as one starting with "int", must stand before it,
// since the first matching prefix wins.
struct Keyword {
  const char* szWord;
  uint16_t wType;
  int nSize;
};

// Tested as prefixes of a declaration, in this order.
const Keyword kKeywords[] = {
    {"int", DSL_INT, 4},
    {"bool", DSL_BOOL, 1},
    {"byte", DSL_BYTE, 1},
    {"char", DSL_CHAR, 1},
    {"string", DSL_STRING, static_cast<int>(sizeof(char*))},
    {"float", DSL_FLOAT, 4},
    {"double", DSL_DOUBLE, 8},
    {"word", DSL_WORD, 2},
    {"table", DSL_TABLE, kDSLTableViewSize},
    {"array", DSL_ARRAY, kDSLArrayViewSize},
};

// For n >= 0 and a > 0: alignUp(4, 8) is 11 / 8 * 8 = 8, and alignUp(8, 8) stays 8.
int alignUp(int n, int a) {
  return (n + a - 1) / a * a;
}

bool slotHoldsPointer(uint16_t wType) {
  return wType == DSL_STRING || wType == DSL_TABLE || wType == DSL_ARRAY;
}

// Largest record a schema may describe; keeps every offset and size far from
// overflow whatever the schema text says.
constexpr int kMaxRecordSize = 1 << 24;

}  // namespace

bool DSLNode::isNumeric() const {
  switch (m_wType) {
    case DSL_INT:
    case DSL_FLOAT:
    case DSL_DOUBLE:
    case DSL_WORD:
    case DSL_BYTE:
    case DSL_CHAR:
      return true;
    default:
      return false;
  }
}

DSLNode* DSLNode::getDSLByName(const char* szName) {
  if (szName == nullptr) {
    QZSingleton<QZLog>::get_instance().error(
        " ... DSLData::getDSLByName(szName) err 1 szName: %s , _pNode name: %s", "(null)",
        m_szName.c_str());
    return nullptr;
  }
  return getDSLByName(szName, strlen(szName));
}

// Comparing the lengths first makes the match exact, so "id" does not find "idx". Among duplicate
// names the first declared wins.
DSLNode* DSLNode::getDSLByName(const char* szName, size_t nLen) {
  for (DSLNode& child : m_vChildren) {
    if (child.m_szName.size() == nLen && memcmp(child.m_szName.data(), szName, nLen) == 0)
      return &child;
  }
  return nullptr;
}

DSLNode* QZDSLParser::genDSLTree(std::string& szSchema) {
  szSchema = QZStringUtil::trim(szSchema);
  std::string szRoot = szSchema.substr(0, szSchema.find(';'));
  szRoot = QZStringUtil::trim(szRoot);

  DSLNode* pRoot = new DSLNode();
  int nOffset = 0;
  // An unknown keyword passes analyTag as DSL_NONE, so the container test is what rejects an empty
  // schema or a scalar root.
  if (!analyTag(szRoot, pRoot, nOffset, 0) || !pRoot->isContainer()) {
    QZSingleton<QZLog>::get_instance().error(" ... QZDSLParser bad schema: %.64s", szRoot.c_str());
    delete pRoot;
    return nullptr;
  }
  return pRoot;
}

bool QZDSLParser::analyTag(const std::string& szTag, DSLNode* pNode, int& nOffset) {
  return analyTag(szTag, pNode, nOffset, 0);
}

bool QZDSLParser::analyTableAndArrayTag(const std::string& szList, DSLNode* pNode) {
  return analyList(szList, pNode, 0);
}

bool QZDSLParser::analyTag(const std::string& szTag, DSLNode* pNode, int& nOffset, int nDepth) {
  const Keyword* pKey = nullptr;
  for (const Keyword& k : kKeywords) {
    if (szTag.compare(0, strlen(k.szWord), k.szWord) == 0) {
      pKey = &k;
      break;
    }
  }

  if (pKey == nullptr || !(pKey->wType == DSL_TABLE || pKey->wType == DSL_ARRAY)) {
    // Scalar (or unknown keyword): the name runs from the first space to the
    // next one or the end.
    size_t nSpace = szTag.find(' ');
    if (nSpace != std::string::npos) {
      size_t nEnd = szTag.find(' ', nSpace + 1);
      pNode->m_szName = szTag.substr(
          nSpace + 1, nEnd == std::string::npos ? std::string::npos : nEnd - nSpace - 1);
    }
    if (pKey == nullptr) {
      // An unknown keyword takes no room.
      pNode->m_wType = DSL_NONE;
      pNode->m_nSize = 0;
      pNode->m_nOffset = 0;
      return true;
    }
    pNode->m_wType = pKey->wType;
    pNode->m_nSize = pKey->nSize;
    // With 8-byte pointers, "int id, string name, array<word> lv" puts id at 0, moves name from 4
    // to 8, and puts lv at 16, ending at 40.
    if (slotHoldsPointer(pKey->wType)) nOffset = alignUp(nOffset, kDSLPointerAlign);
    pNode->m_nOffset = static_cast<uint32_t>(nOffset);
    nOffset += pKey->nSize;
    return nOffset <= kMaxRecordSize;
  }

  // Container: keyword, the list between the first "<" and the last ">",
  // then the name after the last space, when that space follows the last ">".
  size_t nOpen = szTag.find('<');
  size_t nClose = szTag.rfind('>');
  if (nOpen == std::string::npos || nClose == std::string::npos || nClose < nOpen) return false;
  // Bounds the recursion: the root has depth 0, so 64 nested containers pass and the next one
  // fails.
  if (nDepth >= kMaxDepth) return false;

  size_t nSpace = szTag.rfind(' ');
  // In "array<int id>" the last space lies inside the brackets, so the node stays unnamed.
  if (nSpace != std::string::npos && nSpace > nClose) pNode->m_szName = szTag.substr(nSpace + 1);

  pNode->m_wType = pKey->wType;
  nOffset = alignUp(nOffset, kDSLPointerAlign);
  pNode->m_nOffset = static_cast<uint32_t>(nOffset);
  nOffset += pKey->nSize;
  if (!analyList(szTag.substr(nOpen + 1, nClose - nOpen - 1), pNode, nDepth + 1)) return false;
  return nOffset <= kMaxRecordSize;
}

bool QZDSLParser::analyList(const std::string& szList, DSLNode* pNode, int nDepth) {
  // Split at the commas outside nested angle brackets.
  std::vector<std::string> vPieces;
  int nNest = 0;
  size_t nStart = 0;
  for (size_t i = 0; i <= szList.size(); ++i) {
    // The extra step past the end acts as a closing comma and flushes the last piece, even when a
    // bracket is still open.
    char c = i < szList.size() ? szList[i] : ',';
    if (c == '<') {
      ++nNest;
    } else if (c == '>') {
      if (nNest > 0) --nNest;
    } else if (c == ',' && (nNest == 0 || i == szList.size())) {
      std::string szPiece = QZStringUtil::trim(szList.substr(nStart, i - nStart));
      if (!szPiece.empty() && szPiece.find_first_not_of(" \t\r\n\v\f") != std::string::npos)
        vPieces.push_back(szPiece);
      nStart = i + 1;
    }
  }

  // Sized once before the descent, so the child pointers handed to analyTag are not moved by a
  // reallocation.
  pNode->m_vChildren.resize(vPieces.size());
  int nOffset = 0;
  for (size_t i = 0; i < vPieces.size(); ++i) {
    if (!analyTag(vPieces[i], &pNode->m_vChildren[i], nOffset, nDepth)) return false;
  }

  // A table's size counts its fields plus its own view, as array elements need: fields ending at
  // 40 give 40 + 16 = 56 with 8-byte pointers.
  if (pNode->m_wType == DSL_TABLE)
    pNode->m_nSize = alignUp(nOffset, kDSLPointerAlign) + kDSLTableViewSize;
  else
    pNode->m_nSize = kDSLArrayViewSize;
  return pNode->m_nSize <= kMaxRecordSize;
}
