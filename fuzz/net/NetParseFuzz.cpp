// Arbitrary server bytes through the receive path: the receive ring and the
// packet parse, with and without the incoming check, in pieces of any size.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "qznet/QZNetParser.h"

namespace {

class FuzzParser : public QZNetParser {
 public:
  int feed(const uint8_t* p, size_t n) {
    QZAutoLock lock(&m_RecvLock);
    return m_pRecvBuffer->write(reinterpret_cast<const char*>(p), static_cast<int>(n));
  }
  void restart(bool withKey) {
    resetRecvSide();
    m_Encrypt.reset();
    if (withKey) {
      m_Encrypt.set_self_salt(0x10203040u);
      m_Encrypt.set_target_salt(0x0A0B0C0Du);
    }
  }
};

// Takes every complete message and reads it through, as the game would.
void drain(FuzzParser& p) {
  for (int i = 0; i < 4096; ++i) {
    QZStreamBuffer* m = p.peekMsg();
    if (!m) return;
    unsigned char category = static_cast<unsigned char>(m->readUnsignedChar());
    unsigned char sub = static_cast<unsigned char>(m->readUnsignedChar());
    volatile unsigned sink = category + sub;
    (void)sink;
    char scratch[64];
    while (m->get_data_size() > 0) {
      if (m->read_data(scratch, sizeof(scratch), 0) <= 0) break;
    }
    p.clearMsg(QZNetParser::RECV_TYPE);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzParser* parser = new FuzzParser();
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  parser->restart((flags & 2) != 0);
  parser->enableCrevasse((flags & 1) != 0);
  // The low bits choose the piece size, as if bytes came in receives of that size.
  const size_t piece = 1 + ((flags >> 2) & 0x3F) * 37;
  size_t off = 1;
  while (off < size) {
    size_t n = size - off < piece ? size - off : piece;
    int written = parser->feed(data + off, n);
    off += written > 0 ? static_cast<size_t>(written) : n;
    drain(*parser);
  }
  drain(*parser);
  return 0;
}
