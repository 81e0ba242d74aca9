/*
 * Loads a packed binary file into memory records laid out by a text schema. loadFile reads the
 * bytes, loadData inflates them and builds the schema tree, and decodeBody lets CBPDecoder walk
 * the items and fill the records. The result is a root view, a data pointer with its schema node,
 * from which nested tables and arrays are reached through further views. Records and texts are
 * copied into the process pool and the trees are kept in schemaKeeper, so the file and inflated
 * buffers can be freed after a load while the views stay usable.
 */
#include "qzcore/cbp/qzCbpReader.h"

#include <zlib.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "common/base/QZMemPool.h"
#include "common/log/QZLog.h"
#include "platform/engine/FileUtils.h"

namespace {

// Every item takes at least its name length, kind and 8-byte head.
constexpr uint64_t kItemHeadSize = 10;

// Deflate never packs more than about 1032 bytes into one; a header that
// claims more is refused before anything is allocated for it.
constexpr uint64_t kMaxInflateRatio = 1032;

// Running total over all readers; it only grows, by the rounded size of each block poolAlloc hands
// out.
uint64_t s_nPoolBytes = 0;

// The empty view handed out before a load gave the reader a root block.
DSLData s_emptyView;

// Schema trees live as long as the decoded data that points into them, that
// is until the process ends.
std::vector<std::unique_ptr<DSLNode>>& schemaKeeper() {
  static std::vector<std::unique_ptr<DSLNode>> s_trees;
  return s_trees;
}

// Builds the value byte by byte, so it is little-endian on every host and works at an unaligned
// address.
uint32_t readU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Converting a double that is out of range or NaN to an integer is undefined in C++, hence the
// tests before the cast. In range the fraction is cut: -2.7 gives -2.
int32_t saturateInt(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 2147483647.0) return INT32_MAX;
  if (d <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(d);
}

uint32_t saturateUnsigned(double d) {
  if (std::isnan(d) || d <= 0) return 0;
  if (d >= 4294967295.0) return UINT32_MAX;
  return static_cast<uint32_t>(d);
}

// Tells whether an array's elements contain pointers, which decides if its block must start on a
// pointer boundary.
bool holdsPointers(const DSLNode* pNode) {
  if (pNode->m_wType == DSL_STRING || pNode->isContainer()) return true;
  return false;
}

// Zero-filled memory from the process pool; blocks that hold views or text
// pointers start on a pointer boundary (the pool itself aligns to 4).
char* poolAlloc(uint64_t nSize, bool bAlign) {
  // The pool gives multiples of 4, so reaching a boundary of 8 takes a shift of at most 4 bytes,
  // and that much is added to the request.
  const uint64_t nExtra = bAlign && kDSLPointerAlign > 4 ? kDSLPointerAlign - 4 : 0;
  if (nSize == 0) nSize = 4;
  // Keeps the sum within 32 bits, so the cast below loses nothing.
  if (nSize + nExtra > 0x7FFFFFFFu) return nullptr;
  char* p = static_cast<char*>(
      QZSingleton<QZMemPool>::get_instance().allocMemory(static_cast<uint32_t>(nSize + nExtra)));
  if (p == nullptr) return nullptr;
  // Counts in whole 4-byte units, padding included: 10 bytes plus 4 extra count as 16.
  s_nPoolBytes += (nSize + nExtra + 3) / 4 * 4;
  if (bAlign) {
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    uintptr_t m = static_cast<uintptr_t>(kDSLPointerAlign) - 1;
    // Rounds the address up to the boundary: with 8, an address ending in 4 moves by 4 and one
    // ending in 0 stays.
    p += ((a + m) & ~m) - a;
  }
  return p;
}

// The order, data pointer then node pointer, must match DSLData, because getDSLData reads the root
// block as one. memcpy is used since a slot need not be aligned.
void writeView(char* pSlot, char* pData, DSLNode* pNode) {
  memcpy(pSlot, &pData, sizeof(pData));
  memcpy(pSlot + sizeof(char*), &pNode, sizeof(pNode));
}

// An array's view is a plain view with a 32-bit count behind its two pointers, at byte 16 when
// pointers take 8 bytes.
void writeArrayView(char* pSlot, char* pData, DSLNode* pNode, uint32_t nCount) {
  writeView(pSlot, pData, pNode);
  memcpy(pSlot + 2 * sizeof(char*), &nCount, sizeof(nCount));
}

// One parsed item. Its pointers lead into the inflated body and are valid only while that buffer
// lives; the name has no terminator, so nNameLen must go with it.
struct Item {
  const char* pName;
  uint32_t nNameLen;
  unsigned char btKind;
  const unsigned char* pHead;  // the 8 head bytes
  const char* pText;           // kind 3: the text bytes
  uint32_t nLen;               // kind 3: text length; kind 4: child count
};

// Walks the item tree of one inflated body. Records are filled as the schema
// lays them out: base B is either the value slot of node N (the root, an array
// element) or the field area of table N.
class CBPDecoder {
 public:
  CBPDecoder(const char* pBody, uint32_t nLen)
      : m_p(reinterpret_cast<const unsigned char*>(pBody)), m_nLeft(nLen) {}

  // Consumes exactly one item together with all its children. False means the body is damaged or
  // does not fit the schema, and the whole decode stops.
  bool readDataWithDSL(DSLNode* pNode, char* pBase, bool bFields, int nDepth);

 private:
  bool readItem(Item& it);
  bool skipItems(uint64_t nCount);
  bool readArray(char* pSlot, DSLNode* pArray, DSLNode* pElem, uint32_t nCount, int nDepth);
  static void storeNumber(char* p, uint16_t wType, double d);

  const unsigned char* m_p;
  uint64_t m_nLeft;
};

// Reads name length, kind, 8 head bytes and name, then the text for kind 3. The children of a kind
// 4 item are left unread, so the caller must read or skip them. m_nLeft is unsigned, so each
// length is compared with it before it is subtracted; otherwise it would wrap to a huge value.
bool CBPDecoder::readItem(Item& it) {
  if (m_nLeft < kItemHeadSize) return false;
  it.nNameLen = m_p[0];
  it.btKind = m_p[1];
  it.pHead = m_p + 2;
  m_p += kItemHeadSize;
  m_nLeft -= kItemHeadSize;
  if (it.btKind > 4 || it.nNameLen > QZCBPReader::kMaxNameLength || it.nNameLen > m_nLeft)
    return false;
  it.pName = reinterpret_cast<const char*>(m_p);
  m_p += it.nNameLen;
  m_nLeft -= it.nNameLen;
  it.pText = nullptr;
  it.nLen = 0;
  if (it.btKind == 3) {
    it.nLen = readU32(it.pHead);
    if (it.nLen > m_nLeft) return false;
    it.pText = reinterpret_cast<const char*>(m_p);
    m_p += it.nLen;
    m_nLeft -= it.nLen;
  } else if (it.btKind == 4) {
    it.nLen = readU32(it.pHead);
    // A claim of 5 children needs at least 50 bytes still to come. This also bounds the element
    // count for which readArray allocates. The product is 64-bit because a large count times 10
    // overflows 32 bits.
    if (static_cast<uint64_t>(it.nLen) * kItemHeadSize > m_nLeft) return false;
  }
  return true;
}

bool CBPDecoder::skipItems(uint64_t nCount) {
  // Iterative, so that deeply nested undeclared containers cannot exhaust the
  // stack; each item consumes at least kItemHeadSize bytes, so this ends.
  Item it;
  while (nCount > 0) {
    if (!readItem(it)) return false;
    --nCount;
    // Children come right behind their container, so they simply join the items still to skip: one
    // pending container with 3 children leaves 3.
    if (it.btKind == 4) nCount += it.nLen;
  }
  return true;
}

// Writes a number in the width the schema declares. memcpy serves slots at unaligned offsets.
void CBPDecoder::storeNumber(char* p, uint16_t wType, double d) {
  switch (wType) {
    case DSL_INT: {
      int32_t v = saturateInt(d);
      memcpy(p, &v, sizeof(v));
      break;
    }
    case DSL_FLOAT: {
      float v;
      if (std::isnan(d))
        v = NAN;
      else if (d > FLT_MAX)
        v = HUGE_VALF;
      else if (d < -FLT_MAX)
        v = -HUGE_VALF;
      else
        v = static_cast<float>(d);
      memcpy(p, &v, sizeof(v));
      break;
    }
    case DSL_DOUBLE:
      memcpy(p, &d, sizeof(d));
      break;
    case DSL_WORD: {
      // Wraps where DSL_INT clamps: 70000 is stored as 4464, while a negative number is already 0
      // here.
      uint16_t v = static_cast<uint16_t>(saturateUnsigned(d) & 0xFFFFu);
      memcpy(p, &v, sizeof(v));
      break;
    }
    case DSL_BYTE:
      *reinterpret_cast<unsigned char*>(p) =
          static_cast<unsigned char>(saturateUnsigned(d) & 0xFFu);
      break;
    // Goes through the signed conversion so that negatives survive: -1 stays -1, and 200 is stored
    // as -56.
    case DSL_CHAR:
      *reinterpret_cast<signed char*>(p) =
          static_cast<signed char>(static_cast<uint32_t>(saturateInt(d)) & 0xFFu);
      break;
    // A number aimed at any other type, or at an undeclared field, is dropped without failing the
    // load.
    default:
      break;
  }
}

bool CBPDecoder::readArray(char* pSlot, DSLNode* pArray, DSLNode* pElem, uint32_t nCount,
                           int nDepth) {
  // Written before the checks so that an empty array still gets its node and a count of 0, with no
  // data block.
  writeArrayView(pSlot, nullptr, pArray, nCount);
  if (nCount == 0) return true;
  if (pElem == nullptr || pElem->m_wType == DSL_NONE || pElem->m_nSize <= 0) return false;
  char* pBlock = poolAlloc(static_cast<uint64_t>(pElem->m_nSize) * nCount, holdsPointers(pElem));
  if (pBlock == nullptr) return false;
  writeArrayView(pSlot, pBlock, pArray, nCount);
  // Elements lie back to back at multiples of the schema's size: with 16 bytes each, element 2
  // starts at byte 32.
  for (uint32_t i = 0; i < nCount; ++i) {
    if (!readDataWithDSL(pElem, pBlock + static_cast<size_t>(i) * pElem->m_nSize, false,
                         nDepth + 1))
      return false;
  }
  return true;
}

bool CBPDecoder::readDataWithDSL(DSLNode* pNode, char* pBase, bool bFields, int nDepth) {
  // Bounds the recursion, and with it the stack, whatever nesting the body claims.
  if (nDepth > 4 * QZDSLParser::kMaxDepth) return false;
  Item it;
  if (!readItem(it)) return false;

  // The target of a scalar item: the named field of a table, or the value
  // slot itself.
  DSLNode* pField = bFields ? pNode->getDSLByName(it.pName, it.nNameLen) : nullptr;
  char* pTarget = nullptr;
  uint16_t wTargetType = DSL_NONE;
  if (bFields) {
    // A name the schema lacks leaves the target null and its type DSL_NONE, so the scalar cases
    // below store nothing.
    if (pField != nullptr) {
      pTarget = pBase + pField->m_nOffset;
      wTargetType = pField->m_wType;
    }
  } else {
    pTarget = pBase;
    wTargetType = pNode->m_wType;
  }

  switch (it.btKind) {
    // Kind 0 carries no value: the slot keeps what it has, which is zero in a fresh block.
    case 0:
      return true;
    case 1:
      if (wTargetType == DSL_BOOL) *pTarget = static_cast<char>(it.pHead[0]);
      return true;
    case 2: {
      double d;
      // The head bytes may be unaligned, so the double is copied out; its bytes are taken in host
      // order.
      memcpy(&d, it.pHead, sizeof(d));
      if (pTarget != nullptr) storeNumber(pTarget, wTargetType, d);
      return true;
    }
    case 3:
      if (wTargetType == DSL_STRING) {
        char* pText = nullptr;
        if (it.nLen > 0) {
          // Copied because loadData frees the body after decoding. The extra byte is already zero
          // from the pool and ends the text, so abc takes 4 bytes. An empty text is stored as a
          // null pointer.
          pText = poolAlloc(static_cast<uint64_t>(it.nLen) + 1, false);
          if (pText == nullptr) return false;
          memcpy(pText, it.pText, it.nLen);
        }
        memcpy(pTarget, &pText, sizeof(pText));
      }
      return true;
    default:
      break;
  }

  // A container item.
  if (!bFields) {
    if (pNode->m_wType == DSL_ARRAY) {
      // An array has one element type, its first child; further children are cut from the schema
      // tree itself.
      if (pNode->m_vChildren.size() > 1) pNode->m_vChildren.resize(1);
      DSLNode* pElem = nullptr;
      if (!pNode->m_vChildren.empty()) {
        DSLNode& first = pNode->m_vChildren[0];
        // Here a named element type must match the item's own name. On a mismatch pElem stays
        // null, and readArray then accepts only an empty array. Arrays held in a table field skip
        // this test.
        if (first.m_szName.empty() || (first.m_szName.size() == it.nNameLen &&
                                       memcmp(first.m_szName.data(), it.pName, it.nNameLen) == 0))
          pElem = &first;
      }
      return readArray(pBase, pNode, pElem, it.nLen, nDepth);
    }
    if (pNode->m_wType == DSL_TABLE) {
      // The table's own record: its view, then its fields right behind it.
      char* pFields = pBase + kDSLTableViewSize;
      writeView(pBase, pFields, pNode);
      for (uint32_t i = 0; i < it.nLen; ++i) {
        if (!readDataWithDSL(pNode, pFields, true, nDepth + 1)) return false;
      }
      return true;
    }
    return false;  // a container aimed at a scalar
  }

  // The children still have to be consumed, or the next sibling would be read from the middle of
  // them.
  if (pField == nullptr) return skipItems(it.nLen);  // not declared: skipped whole
  if (pField->m_wType == DSL_ARRAY) {
    if (pField->m_vChildren.size() > 1) pField->m_vChildren.resize(1);
    DSLNode* pElem = pField->m_vChildren.empty() ? nullptr : &pField->m_vChildren[0];
    return readArray(pTarget, pField, pElem, it.nLen, nDepth);
  }
  if (pField->m_wType == DSL_TABLE) {
    // A table in a field gets a block of its own and the field holds just the view, unlike a root
    // or array element, whose fields follow its view in the same block.
    char* pBlock = poolAlloc(static_cast<uint64_t>(pField->m_nSize), true);
    if (pBlock == nullptr) return false;
    writeView(pTarget, pBlock, pField);
    for (uint32_t i = 0; i < it.nLen; ++i) {
      if (!readDataWithDSL(pField, pBlock, true, nDepth + 1)) return false;
    }
    return true;
  }
  return false;  // a container aimed at a scalar field
}

}  // namespace

QZCBPReader::QZCBPReader() : m_pRoot(nullptr) {}

// Forgets the root but frees nothing: decoded data stays in the pool, and views taken from it
// outlive the reader.
QZCBPReader::~QZCBPReader() {
  m_pRoot = nullptr;
}

uint64_t QZCBPReader::getPoolBytes() {
  return s_nPoolBytes;
}

// Never null: until a load has left a root block, the shared empty view is returned.
DSLData* QZCBPReader::getDSLData() {
  return m_pRoot ? reinterpret_cast<DSLData*>(m_pRoot) : &s_emptyView;
}

// nLen is the file size on entry and the inflated size on success; a failure leaves it unchanged.
// The buffer comes from malloc, so the caller must release it with free.
char* QZCBPReader::unzipStream(const char* pFile, uint32_t& nLen) {
  if (pFile == nullptr || nLen < kHeaderSize) return nullptr;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(pFile);
  if (readU32(p) != kMagic) {
    QZSingleton<QZLog>::get_instance().error(" ... cbp data stream does not include cbp header.");
    return nullptr;
  }
  const uint32_t nVersion = readU32(p + 4);
  const uint32_t nRawSize = readU32(p + 8);
  const uint32_t nPackedSize = readU32(p + 12);
  // The subtraction cannot wrap, since nLen was checked against the header size above. Bytes after
  // the packed part are tolerated.
  if (nVersion != kVersion || nPackedSize == 0 || nLen - kHeaderSize < nPackedSize) return nullptr;
  // With 10 packed bytes the header may claim up to 10 * 1032 + 64 = 10384; the 64 gives very
  // small bodies some room.
  if (nRawSize == 0 || nRawSize > static_cast<uint64_t>(nPackedSize) * kMaxInflateRatio + 64)
    return nullptr;

  char* pOut = static_cast<char*>(malloc(nRawSize));
  if (pOut == nullptr) return nullptr;
  uLongf nOut = nRawSize;
  if (uncompress(reinterpret_cast<Bytef*>(pOut), &nOut, p + kHeaderSize, nPackedSize) != Z_OK) {
    free(pOut);
    return nullptr;
  }
  // The count zlib really wrote, which can be less than the header's figure.
  nLen = static_cast<uint32_t>(nOut);
  return pOut;
}

// Makes the root block before it looks at the schema, so that even a failed decode gives the
// reader an empty root to show. The block has at least the size of DSLData, however small the
// schema's root is.
int QZCBPReader::decodeBody(const char* pBody, uint32_t nLen, DSLNode* pRoot, char** ppRoot) {
  *ppRoot = nullptr;
  const uint64_t nRootSize =
      pRoot ? std::max<uint64_t>(pRoot->m_nSize, sizeof(DSLData)) : sizeof(DSLData);
  char* pBlock = poolAlloc(nRootSize, true);
  if (pBlock == nullptr) return LOAD_BAD_DATA;
  *ppRoot = pBlock;
  if (pRoot == nullptr || pBody == nullptr) return LOAD_BAD_DATA;

  CBPDecoder decoder(pBody, nLen);
  bool bOk = decoder.readDataWithDSL(pRoot, pBlock, false, 0);
  DSLData* pView = reinterpret_cast<DSLData*>(pBlock);
  if (!bOk) {
    // Clears the root view, so records filled before the failure cannot be reached through it.
    writeArrayView(pBlock, nullptr, nullptr, 0);
    return LOAD_BAD_DATA;
  }
  // The walk can succeed without filling the root view, as with a root item of kind 0, so the view
  // is checked too.
  return pView->isValid() ? LOAD_OK : LOAD_BAD_DATA;
}

// A body that does not inflate returns LOAD_BAD_BODY and leaves the previous root in place; a
// failed decode replaces that root with an empty one.
int QZCBPReader::loadData(std::string& szSchema, const char* pFile, uint32_t nFileLen,
                          const char* szName) {
  const char* szLogName = szName ? szName : "";
  uint32_t nBodyLen = nFileLen;
  char* pBody = unzipStream(pFile, nBodyLen);
  if (pBody == nullptr) {
    QZSingleton<QZLog>::get_instance().error(" ... QZCBPReader unzip data failure.%s", szLogName);
    return LOAD_BAD_BODY;
  }

  DSLNode* pTree = QZDSLParser::genDSLTree(szSchema);
  // Kept even if the decode fails, because views point at the tree's nodes. A null tree goes on to
  // decodeBody, which answers LOAD_BAD_DATA.
  if (pTree != nullptr) schemaKeeper().emplace_back(pTree);

  char* pRoot = nullptr;
  int nResult = decodeBody(pBody, nBodyLen, pTree, &pRoot);
  if (pRoot != nullptr) m_pRoot = pRoot;
  if (nResult != LOAD_OK)
    QZSingleton<QZLog>::get_instance().error(" ... QZCBPReader parse data failure.file:%s",
                                             szLogName);
  free(pBody);
  return nResult;
}

// The caller owns the buffer and must release it with delete[]. A size beyond 32 bits is refused,
// since nLen could not hold it.
unsigned char* QZCBPReader::readFileData(const char* szPath, uint32_t& nLen) {
  nLen = 0;
  if (szPath == nullptr) return nullptr;
  unsigned long nSize = 0;
  unsigned char* pData = engine::FileUtils::sharedFileUtils()->getFileData(szPath, "rb", &nSize);
  if (pData != nullptr && nSize > 0xFFFFFFFFul) {
    delete[] pData;
    return nullptr;
  }
  nLen = static_cast<uint32_t>(nSize);
  return pData;
}

int QZCBPReader::loadFile(std::string& szSchema, const char* szPath) {
  if (szPath == nullptr) return LOAD_NO_FILE;
  uint32_t nSize = 0;
  unsigned char* pFile = readFileData(szPath, nSize);
  // An empty file counts as missing, but its buffer may exist and is freed; delete[] accepts null.
  if (pFile == nullptr || nSize == 0) {
    delete[] pFile;
    QZSingleton<QZLog>::get_instance().error(" ... QZCBPReader get file data failure.%s", szPath);
    return LOAD_NO_FILE;
  }
  int nResult = loadData(szSchema, reinterpret_cast<const char*>(pFile), nSize, szPath);
  delete[] pFile;
  return nResult;
}
