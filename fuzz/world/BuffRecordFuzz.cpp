// The buff wire record reader: the bytes are read as buff records one after
// another (as a list of buffs in one message body) until they are used up.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/base/QZStreamBuffer.h"
#include "qzgame/actor/QZDynamicBuff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  std::vector<char> bytes(data, data + size);
  QZStreamBuffer* body = QZStreamBuffer::attach(bytes.data(), int(bytes.size()));
  unsigned sum = 0;
  for (int n = 0; n < 4096 && body->is_read_able(); ++n) {
    QZDynamicBuff* buff = new QZDynamicBuff(body);
    sum += buff->GetId() + unsigned(buff->sBuffName.size()) + unsigned(buff->getIntValue());
    buff->release();
  }
  body->release();
  volatile unsigned sink = sum;
  (void)sink;
  return 0;
}
