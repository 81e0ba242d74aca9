// Reads a message body of untrusted bytes through every reader of the
// stream buffer, in attached mode and in owned mode; both must agree and
// neither may read past the bytes.
#include "common/base/QZStreamBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs the operation script over the buffer and records what it read.
std::string run(QZStreamBuffer& b, const uint8_t* script, size_t n) {
  std::string out;
  auto note = [&out](const void* p, size_t len) { out.append(static_cast<const char*>(p), len); };
  for (size_t i = 0; i < n && b.get_data_size() > 0; ++i) {
    switch (script[i] % 11) {
      case 0: {
        int v = 0;
        b >> v;
        note(&v, sizeof v);
        break;
      }
      case 1: {
        short v = b.readShort();
        note(&v, sizeof v);
        break;
      }
      case 2: {
        int v = b.readChar();
        note(&v, sizeof v);
        break;
      }
      case 3: {
        unsigned long long v = 0;
        b >> v;
        note(&v, sizeof v);
        break;
      }
      case 4: {
        double v = 0;
        b >> v;
        note(&v, sizeof v);
        break;
      }
      case 5: {
        bool v = false;
        b >> v;
        unsigned char c = v ? 1 : 0;
        note(&c, 1);
        break;
      }
      case 6: {
        std::string s = "unset";
        b >> s;
        out += s;
        out += '|';
        break;
      }
      case 7:
        b.skip_data(script[i] / 11);
        break;
      case 8: {
        char tmp[40];
        const int k = b.read_data(tmp, script[i] % 40);
        note(tmp, static_cast<size_t>(k));
        break;
      }
      case 9: {
        unsigned short v = b.readUnsignedShort();
        note(&v, sizeof v);
        break;
      }
      default: {
        unsigned int v = 0;
        b >> v;
        note(&v, sizeof v);
        break;
      }
    }
    const int left = b.get_data_size();
    out.append(reinterpret_cast<const char*>(&left), sizeof left);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t script_len = data[0] % 32 < size - 1 ? data[0] % 32 : size - 1;
  const uint8_t* script = data + 1;
  // The body lives in a block of its exact size, so any overread shows.
  const size_t body_len = size - 1 - script_len;
  std::vector<char> body(data + 1 + script_len, data + size);
  char* exact = static_cast<char*>(std::malloc(body_len ? body_len : 1));
  if (body_len) std::memcpy(exact, body.data(), body_len);

  QZStreamBuffer* attached = QZStreamBuffer::attach(exact, static_cast<int>(body_len));
  const std::string a = run(*attached, script, script_len);
  attached->release();

  QZStreamBuffer owned;
  owned.append(body.data(), static_cast<int>(body_len));
  const std::string o = run(owned, script, script_len);
  std::free(exact);
  if (a != o) std::abort();  // the two modes must read the same values
  return 0;
}
