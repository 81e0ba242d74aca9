/*
 * Turns a tree of CbpItem values into the bytes of a CBP file. The factory functions build the
 * tree, cbpBody flattens it depth first, and cbpFile compresses the body and puts the header in
 * front. cbpRawHead gives single heads with a free choice of value, which a test can join into a
 * body of its own and pass to cbpFile in the same way.
 */
#include "tests/support/QZCbpWriter.h"

#include <zlib.h>

#include <cstring>

#include "tests/support/AssetFixtures.h"

namespace qztest {

namespace {

void putU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Writes the item and then its children, each container directly followed by its contents. A text
// item named "ab" holding "xyz" takes 1 + 1 + 8 + 2 + 3 = 15 bytes, with 3 as the length in its
// head.
void serialise(const CbpItem& item, std::string& out) {
  // The length has a single byte, so names must stay within 255 bytes.
  out.push_back(static_cast<char>(item.name.size()));
  out.push_back(static_cast<char>(item.kind));
  // Starting from zeros fixes the bytes a kind does not use: all 8 for an empty item, the upper 4
  // for a text length or child count.
  char head[8] = {0};
  switch (item.kind) {
    case 1:
      head[0] = item.flag ? 1 : 0;
      break;
    case 2:
      memcpy(head, &item.number, 8);
      break;
    case 3: {
      uint32_t n = static_cast<uint32_t>(item.text.size());
      memcpy(head, &n, 4);
      break;
    }
    case 4: {
      uint32_t n = static_cast<uint32_t>(item.children.size());
      memcpy(head, &n, 4);
      break;
    }
    default:
      break;
  }
  out.append(head, 8);
  out += item.name;
  if (item.kind == 3) out += item.text;
  if (item.kind == 4)
    for (const CbpItem& child : item.children) serialise(child, out);
}

}  // namespace

CbpItem CbpItem::none(const std::string& name) {
  CbpItem it;
  it.name = name;
  return it;
}

CbpItem CbpItem::boolean(const std::string& name, bool b) {
  CbpItem it;
  it.name = name;
  it.kind = 1;
  it.flag = b;
  return it;
}

CbpItem CbpItem::num(const std::string& name, double d) {
  CbpItem it;
  it.name = name;
  it.kind = 2;
  it.number = d;
  return it;
}

CbpItem CbpItem::str(const std::string& name, const std::string& s) {
  CbpItem it;
  it.name = name;
  it.kind = 3;
  it.text = s;
  return it;
}

CbpItem CbpItem::box(const std::string& name, std::vector<CbpItem> children) {
  CbpItem it;
  it.name = name;
  it.kind = 4;
  it.children = std::move(children);
  return it;
}

std::string cbpBody(const CbpItem& root) {
  std::string out;
  serialise(root, out);
  return out;
}

// Nothing ties the value to what follows: name "a", kind 4 and value 1000 announce a thousand
// children in just 11 bytes.
std::string cbpRawHead(const std::string& name, uint8_t kind, uint32_t value) {
  std::string out;
  out.push_back(static_cast<char>(name.size()));
  out.push_back(static_cast<char>(kind));
  putU32(out, value);
  putU32(out, 0);
  out += name;
  return out;
}

std::string zlibCompress(const std::string& bytes) {
  // Room for the worst case; compress then reports the real length in n. A failure gives an empty
  // string.
  uLongf n = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(n, '\0');
  if (compress(reinterpret_cast<Bytef*>(&out[0]), &n, reinterpret_cast<const Bytef*>(bytes.data()),
               static_cast<uLong>(bytes.size())) != Z_OK)
    return std::string();
  out.resize(n);
  return out;
}

std::string cbpFile(const std::string& body, const CbpHeader& header) {
  std::string packed = zlibCompress(body);
  std::string out;
  putU32(out, header.magic);
  putU32(out, header.version);
  // A negative header size selects the real one, so 0 can still be written as a deliberate value.
  putU32(out, static_cast<uint32_t>(header.rawSize < 0 ? body.size() : header.rawSize));
  putU32(out, static_cast<uint32_t>(header.packedSize < 0 ? packed.size() : header.packedSize));
  // Four 32-bit words make 16 bytes, and these 48 bring the header to 64.
  out.append(48, '\0');
  out += packed;
  return out;
}

bool writeBytes(const std::string& path, const std::string& bytes) {
  return write_file(path, bytes);
}

}  // namespace qztest
