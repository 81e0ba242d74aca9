#ifndef TESTS_SUPPORT_QZCBPWRITER_H
#define TESTS_SUPPORT_QZCBPWRITER_H

// Writes CBP data tables for tests: an item tree serialised as the inflated
// body, and the 64-byte header with the zlib stream around it. Raw helpers
// build hostile bodies (counts and lengths that lie).

#include <cstdint>
#include <string>
#include <vector>

namespace qztest {

struct CbpItem {
  std::string name;
  uint8_t kind = 0;  // 0 none, 1 bool, 2 number, 3 text, 4 container
  bool flag = false;
  double number = 0;
  std::string text;
  std::vector<CbpItem> children;

  static CbpItem none(const std::string& name);
  static CbpItem boolean(const std::string& name, bool b);
  static CbpItem num(const std::string& name, double d);
  static CbpItem str(const std::string& name, const std::string& s);
  static CbpItem box(const std::string& name, std::vector<CbpItem> children);
};

// The serialised item (name length, kind, 8-byte head, name, tail).
std::string cbpBody(const CbpItem& root);

// One raw item head: name length byte, kind byte, the 32-bit value in the
// first head word (a count or a text length), 4 zero bytes, then the name.
std::string cbpRawHead(const std::string& name, uint8_t kind, uint32_t value);

struct CbpHeader {
  uint32_t magic = 0x00504243;
  uint32_t version = 0x010A0C0A;
  int64_t rawSize = -1;     // -1: the body's real size
  int64_t packedSize = -1;  // -1: the zlib stream's real size
};

// Header plus the zlib stream (RFC 1950) of the body.
std::string cbpFile(const std::string& body, const CbpHeader& header = CbpHeader());

// The zlib stream of the bytes.
std::string zlibCompress(const std::string& bytes);

bool writeBytes(const std::string& path, const std::string& bytes);

}  // namespace qztest

#endif
