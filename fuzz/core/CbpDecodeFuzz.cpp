// The CBP decoder under a fixed schema. Inputs that start with the CBP magic
// go through the whole load (header, inflate, decode); the rest are decoded as
// inflated bodies. Every view of a decoded table is then read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/base/QZMemPool.h"
#include "fuzz/core/DslWalk.h"
#include "qzcore/cbp/qzCbpReader.h"

namespace {

const char* kSchema =
    "array<table<int id, string name, double rate, bool on, byte b, word w, char c, float f,"
    " array<int> lv, table<int x, string s, array<table<word k, string v>> kv> pos,"
    " array<string> tags, array<array<byte>> grid>> rows";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static DSLNode* s_pTree = [] {
    std::string schema = kSchema;
    return QZDSLParser::genDSLTree(schema);
  }();
  if (size > (1u << 20)) return 0;

  const char* bytes = reinterpret_cast<const char*>(data);
  DSLData* root = nullptr;
  char* block = nullptr;
  char* body = nullptr;
  uint32_t len = static_cast<uint32_t>(size);
  if (size >= 4 && memcmp(data, "CBP\0", 4) == 0) {
    body = QZCBPReader::unzipStream(bytes, len);
    if (body != nullptr)
      bytes = body;
    else
      len = 0;
  }
  if (len > 0 && QZCBPReader::decodeBody(bytes, len, s_pTree, &block) == 0)
    root = reinterpret_cast<DSLData*>(block);
  volatile double sink = qzfuzz::walk(root, 0);
  (void)sink;
  free(body);
  QZSingleton<QZMemPool>::get_instance().cleanup();
  return 0;
}
