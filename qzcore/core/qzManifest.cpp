/*
 * Turns a downloaded manifest into lists of files to fetch and to drop. The steps run in order:
 * readHeader yields the digest, decodeBody the unpacked bytes, readRecords heap records, and
 * compare sorts those against the stored versions. The functions keep no state, so results travel
 * through the caller's containers, and ownership of the records passes with them.
 */
#include "qzcore/core/qzManifest.h"

#include <cstring>
#include <set>

#include "common/utils/LzmaUtil.h"
#include "common/utils/MemoryBuffer.h"

const char QZManifest::kMagic[] = "dovrant_assets_manifest:";

uint32_t QZManifest::decodeCapacity(uint32_t fileLength) {
  return LzmaUtil::decompress_capacity(fileLength);
}

QZManifest::Result QZManifest::readHeader(const unsigned char* bytes, uint32_t length,
                                          std::string& digest) {
  if (!bytes || length < kHeaderSize) return kBadMagic;
  MemoryBuffer reader(static_cast<const void*>(bytes), length);
  // The position test demands that the reader stopped right behind the magic's zero byte, 25 bytes
  // in, where the digest begins.
  if (reader.read_string() != kMagic || reader.get_position() != sizeof kMagic) return kBadMagic;
  digest.assign(reinterpret_cast<const char*>(bytes) + sizeof kMagic, kDigestSize);
  return kOk;
}

QZManifest::Result QZManifest::decodeBody(const unsigned char* bytes, uint32_t length,
                                          std::vector<unsigned char>& body, uint32_t maxDecoded) {
  body.clear();
  if (!bytes || length <= kHeaderSize) return kBadBody;
  const unsigned char* in = bytes + kHeaderSize;
  const uint32_t inLength = length - kHeaderSize;
  // 64 bits wide so that the multiplication by 4 below cannot wrap.
  uint64_t capacity = decodeCapacity(length);
  if (capacity == 0) return kBadBody;
  const LzmaUtil lzma;
  for (;;) {
    body.assign(static_cast<size_t>(capacity), 0);
    uint32_t decoded = static_cast<uint32_t>(capacity);
    if (lzma.decompress(in, inLength, body.data(), &decoded)) {
      body.resize(decoded);
      return kOk;
    }
    // Only a stream that filled the whole room is worth a second try.
    if (decoded < capacity || capacity >= maxDecoded) break;
    // A 1 MiB file tries 4, 16 and 64 MiB under the default limit. A 5 MiB file starts at 20, and
    // 80 is cut to 64.
    capacity = capacity * 4 > maxDecoded ? maxDecoded : capacity * 4;
  }
  body.clear();
  body.shrink_to_fit();
  return kBadBody;
}

QZManifest::Result QZManifest::readRecords(const std::vector<unsigned char>& body,
                                           std::vector<DBFileInfo*>& out) {
  if (body.size() < 4) return kBadRecords;
  MemoryBuffer reader(body);
  const uint32_t count = reader.read_uint();
  const uint64_t remaining = body.size() - 4;
  // Bounds the reserve below by the real bytes: 26 bytes after the count admit two records, while
  // a count of 3 needs 39 and is refused.
  if (static_cast<uint64_t>(count) * kMinRecordSize > remaining) return kBadRecords;
  std::vector<DBFileInfo*> records;
  records.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (reader.get_size() - reader.get_position() < kMinRecordSize) break;
    DBFileInfo* info = new DBFileInfo;
    info->data_type = reader.read_uint();
    info->data_len = reader.read_uint();
    info->check_sum = reader.read_uint();
    const unsigned char* start = reader.get_current_position();
    const size_t left = reader.get_size() - reader.get_position();
    // Searching only the bytes left keeps an unterminated path from being read past the body.
    const void* end = std::memchr(start, 0, left);
    if (!end) {
      delete info;
      break;
    }
    const size_t pathLength = static_cast<const unsigned char*>(end) - start;
    info->file_name.assign(reinterpret_cast<const char*>(start), pathLength);
    reader.seek(reader.get_position() + static_cast<unsigned int>(pathLength + 1));
    info->key = PathHash(info->file_name);
    records.push_back(info);
  }
  // A short list means a record broke off; the partial records are freed and out stays untouched.
  if (records.size() != count) {
    for (DBFileInfo* r : records) delete r;
    return kBadRecords;
  }
  out.insert(out.end(), records.begin(), records.end());
  return kOk;
}

QZManifest::CompareCounts QZManifest::compare(std::vector<DBFileInfo*>& records,
                                              const std::map<PathHash, DBFileVersion*>& versions,
                                              std::map<PathHash, DBFileInfo*>& pending,
                                              std::vector<PathHash>& remove) {
  CompareCounts counts;
  std::set<PathHash> named;
  for (DBFileInfo*& record : records) {
    // Noted for unchanged records too, or the loop over versions would list them for removal.
    named.insert(record->key);
    auto stored = versions.find(record->key);
    // Only the checksum decides; a key stored with a null version counts as updated.
    if (stored != versions.end() && stored->second &&
        stored->second->check_sum == record->check_sum) {
      delete record;  // unchanged
      record = nullptr;
      continue;
    }
    if (stored == versions.end())
      ++counts.added;
    else
      ++counts.updated;
    counts.pendingBytes += record->data_len;
    // Two new records of one path with lengths 100 and 120 leave the first in pending, yet added
    // is 2 and pendingBytes 220.
    if (pending.emplace(record->key, record).second)
      record = nullptr;
    else {
      delete record;  // the earlier record of the key stays
      record = nullptr;
    }
  }
  records.clear();
  for (const auto& entry : versions)
    if (!named.count(entry.first)) {
      remove.push_back(entry.first);
      ++counts.deleted;
    }
  return counts;
}
