// The update manifest: magic, version digest, LZMA body of asset records.
//
//   offset 0   25 bytes  "dovrant_assets_manifest:" and a zero byte
//   offset 25  32 bytes  version digest (hexadecimal MD5 text, no terminator)
//   offset 57  rest      LZMA body (5 property bytes, raw stream)
//
// Decoded body: u32 count, then count records of u32 data type, u32
// announced length, u32 checksum and the path with its zero byte; all
// numbers little-endian. The file is downloaded and untrusted: every field
// is checked against the bytes that are really there.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/storage/DBRecords.h"

class QZManifest {
 public:
  static const char kMagic[];  // "dovrant_assets_manifest:"
  static const uint32_t kHeaderSize = 57;
  static const uint32_t kDigestSize = 32;
  // A record is at least its three numbers and the path's zero byte.
  static const uint32_t kMinRecordSize = 13;
  // Growth limit for a body that does not fit the first decode target.
  static const uint32_t kMaxDecodedSize = 64u * 1024u * 1024u;

  enum Result { kOk = 0, kBadMagic, kBadBody, kBadRecords };

  // Magic and digest. kBadMagic for a file shorter than its header or with
  // another magic.
  static Result readHeader(const unsigned char* bytes, uint32_t length, std::string& digest);

  // Decodes the body into `body`: first into the zero-filled target sized
  // from the file's length (4 times, 1.5 times above 50 MiB); a stream that
  // fills it before its end is decoded again into four times the room, up to
  // `maxDecoded` (the fuzz harness keeps it small). kBadBody when there is
  // no body or it does not decode completely.
  static Result decodeBody(const unsigned char* bytes, uint32_t length,
                           std::vector<unsigned char>& body, uint32_t maxDecoded = kMaxDecodedSize);

  // The records of a decoded body, appended as new DBFileInfo records
  // (keyed by the path hash) that the caller owns; on kBadRecords (a count
  // or a record that does not fit the bytes) nothing is appended.
  static Result readRecords(const std::vector<unsigned char>& body, std::vector<DBFileInfo*>& out);

  struct CompareCounts {
    int added = 0;
    int updated = 0;
    int deleted = 0;
    uint64_t pendingBytes = 0;  // announced lengths of added and updated records
  };
  // Compares the manifest's records with the store's version map. New and
  // changed records move into `pending` (the first record of a key wins;
  // a later duplicate is still counted and its length added); unchanged
  // and duplicate records are deleted. `remove` receives the stored keys
  // that the manifest no longer names. The version records are left to
  // the caller. `records` is empty afterwards.
  static CompareCounts compare(std::vector<DBFileInfo*>& records,
                               const std::map<PathHash, DBFileVersion*>& versions,
                               std::map<PathHash, DBFileInfo*>& pending,
                               std::vector<PathHash>& remove);

  // The room of the first decode target for a file of that length.
  static uint32_t decodeCapacity(uint32_t fileLength);
};
