// The schema parser on any text, and the CBP decoder under whatever tree it
// builds. Schema files arrive with the downloaded assets like the tables. The
// input is the schema text, a zero byte, then an inflated body for it; every
// view of a decoded table is read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/base/QZMemPool.h"
#include "platform/log/SystemLog.h"
#include "fuzz/core/DslWalk.h"
#include "qzcore/cbp/qzCbpReader.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

// Every node of a parsed tree keeps its slot inside its parent's record.
void checkTree(const DSLNode& node) {
  if (node.m_wType == DSL_TABLE) {
    for (const DSLNode& f : node.m_vChildren) {
      const int slot = f.m_wType == DSL_TABLE   ? kDSLTableViewSize
                       : f.m_wType == DSL_ARRAY ? kDSLArrayViewSize
                                                : f.m_nSize;
      check(slot >= 0);
      check(static_cast<int64_t>(f.m_nOffset) + slot <= node.m_nSize);
      checkTree(f);
    }
  } else if (node.m_wType == DSL_ARRAY) {
    for (const DSLNode& f : node.m_vChildren) checkTree(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SystemLog::set_echo(false);  // every refused schema logs a line
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const char* bytes = reinterpret_cast<const char*>(data);
  const void* zero = memchr(bytes, 0, size);
  const size_t schemaLen =
      zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : size;
  std::string schema(bytes, schemaLen);
  DSLNode* tree = QZDSLParser::genDSLTree(schema);
  if (tree == nullptr) return 0;
  check(tree->isContainer());
  checkTree(*tree);

  const size_t bodyAt = zero ? schemaLen + 1 : size;
  const uint32_t bodyLen = static_cast<uint32_t>(size - bodyAt);
  char* block = nullptr;
  if (bodyLen > 0 && QZCBPReader::decodeBody(bytes + bodyAt, bodyLen, tree, &block) == 0) {
    volatile double sink = qzfuzz::walk(reinterpret_cast<DSLData*>(block), 0);
    (void)sink;
  }
  QZSingleton<QZMemPool>::get_instance().cleanup();
  delete tree;
  return 0;
}
