/*
 * Builds an archive in memory: a 20-byte header, an index with one record per entry, then the data
 * in the order of the add() calls. The bodies are made first, because a record holds its data's
 * position, which depends on the stored sizes of the bodies before it.
 */
#include "tests/support/ZpkWriter.h"

#include <lz4.h>

#include "tests/support/AssetFixtures.h"

namespace {

void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

// Each block is its plain size and its packed size, 16 bits each, then the packed bytes. Both
// sizes must fit 16 bits, and a blockSize of 0 would never advance pos. 10000 bytes in blocks of
// 4096 give blocks of 4096, 4096 and 1808; empty data gives no block.
std::string lz4_blocks(const std::string& data, uint32_t blockSize) {
  std::string out;
  for (size_t pos = 0; pos < data.size(); pos += blockSize) {
    const int n = static_cast<int>(std::min<size_t>(blockSize, data.size() - pos));
    std::string packed(LZ4_compressBound(n), '\0');
    const int m =
        LZ4_compress_default(data.data() + pos, &packed[0], n, static_cast<int>(packed.size()));
    put16(out, static_cast<uint32_t>(n));
    put16(out, static_cast<uint32_t>(m));
    out.append(packed.data(), m);
  }
  return out;
}

}  // namespace

void ZpkWriter::add(const std::string& name, const std::string& data, uint32_t checksum) {
  m_entries.push_back({name, data, checksum});
}

std::string ZpkWriter::build(bool compressed, uint32_t blockSize,
                             std::vector<uint32_t>* dataOffsets) const {
  std::vector<std::string> bodies;
  for (const Entry& e : m_entries)
    bodies.push_back(compressed ? lz4_blocks(e.m_strData, blockSize) : e.m_strData);

  // The data starts after the header and all records, each a name, its zero byte and three 32-bit
  // fields: a single entry "a.txt" has its data at 20 + 5 + 1 + 12 = 38.
  uint32_t offset = 20;
  for (const Entry& e : m_entries) offset += static_cast<uint32_t>(e.m_strName.size()) + 1 + 12;

  std::string out;
  put32(out, 0x00604A4D);
  put32(out, 0x006A000A);
  put32(out, static_cast<uint32_t>(m_entries.size()));
  put32(out, 0x12345678);
  put32(out, compressed ? 1 : 0);
  if (dataOffsets) dataOffsets->clear();
  for (size_t i = 0; i < m_entries.size(); ++i) {
    out += m_entries[i].m_strName;
    out += '\0';
    put32(out, offset);
    // The record keeps the unpacked size, while offset moves on by the stored body's size.
    put32(out, static_cast<uint32_t>(m_entries[i].m_strData.size()));
    put32(out, m_entries[i].m_uChecksum);
    if (dataOffsets) dataOffsets->push_back(offset);
    offset += static_cast<uint32_t>(bodies[i].size());
  }
  for (const std::string& body : bodies) out += body;
  return out;
}

bool ZpkWriter::write_file(const std::string& path, const std::string& archive, uint32_t base,
                           uint32_t tail) {
  std::string bytes(base, '\xA5');
  bytes += archive;
  bytes.append(tail, '\x5A');
  return qztest::write_file(path, bytes);
}
