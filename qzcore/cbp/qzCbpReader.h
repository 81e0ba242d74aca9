#ifndef QZCORE_CBP_QZCBPREADER_H
#define QZCORE_CBP_QZCBPREADER_H

// One data table: a CBP file (64-byte header, zlib body) decoded through its
// DSL schema into packed records taken from the process-wide memory pool, read
// through DSLData views from the root view on.
//
// CBP files are downloaded and therefore untrusted: every count, length, name
// and kind is checked against the body and the schema before it is used; a
// body that breaks them fails the load with -3 and leaves the root view empty.

#include <cstdint>
#include <string>

#include "qzcore/cbp/qzDslData.h"

class QZCBPReader {
 public:
  static constexpr uint32_t kMagic = 0x00504243;  // "CBP\0"
  static constexpr uint32_t kVersion = 0x010A0C0A;
  static constexpr uint32_t kHeaderSize = 64;
  static constexpr uint32_t kMaxNameLength = 63;  // the decoder's name buffer, less the terminator

  // Results of loadFile.
  enum { LOAD_OK = 0, LOAD_NO_FILE = -1, LOAD_BAD_BODY = -2, LOAD_BAD_DATA = -3 };

  QZCBPReader();
  virtual ~QZCBPReader();

  // Reads the file through the engine's file utilities and decodes it.
  int loadFile(std::string& szSchema, const char* szPath);
  // The same for file bytes already in memory; szName only names the table in
  // log lines.
  int loadData(std::string& szSchema, const char* pFile, uint32_t nFileLen, const char* szName);

  // The root view; before any load an empty view (reads as an empty table), so
  // readers of a table that failed to load see nothing rather than crash.
  DSLData* getDSLData();
  bool isLoaded() const { return m_pRoot != nullptr; }

  // Checks the header and inflates the body into a new malloc'ed buffer
  // (freed by the caller with free); nLen is the file length on entry and the
  // inflated length on success. Null on failure.
  static char* unzipStream(const char* pFile, uint32_t& nLen);

  // Decodes one inflated body with the schema tree into a new root block from
  // the memory pool. 0 on success, -3 when the body breaks the format or the
  // root view stays empty; *ppRoot receives the root block either way (its
  // view cleared on failure).
  static int decodeBody(const char* pBody, uint32_t nLen, DSLNode* pRoot, char** ppRoot);

  // The whole file through the engine's file utilities (application package
  // and asset store included), with one zero byte behind it; free it with
  // delete[]. Null when it cannot be read; nLen receives the byte count.
  static unsigned char* readFileData(const char* szPath, uint32_t& nLen);

  // Bytes decoders have taken from the memory pool in this process.
  static uint64_t getPoolBytes();

 private:
  char* m_pRoot;  // the root block: root view, then for a table root its fields
};

#endif
