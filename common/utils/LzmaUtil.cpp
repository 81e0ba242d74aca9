#include "common/utils/LzmaUtil.h"

#include <LzmaDec.h>
#include <LzmaEnc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const unsigned kPropsSize = LZMA_PROPS_SIZE;  // 5
const uint32_t kDictionarySize = 0x1000000;   // 16 MiB

void* lzma_alloc(void*, size_t size) {
  return malloc(size);
}
void lzma_free(void*, void* address) {
  free(address);
}
ISzAlloc g_lzmaAlloc = {lzma_alloc, lzma_free};

}  // namespace

LzmaUtil::LzmaUtil() : m_nLevel(9) {}

bool LzmaUtil::compress(const unsigned char* in, uint32_t inLength, unsigned char* out,
                        uint32_t* outLength) const {
  if (out == nullptr || outLength == nullptr || (in == nullptr && inLength > 0)) return false;
  if (*outLength < kPropsSize) return false;

  CLzmaEncProps props;
  LzmaEncProps_Init(&props);
  props.level = m_nLevel;
  props.dictSize = kDictionarySize;

  static const unsigned char kEmpty = 0;
  SizeT destLen = *outLength - kPropsSize;
  SizeT propsSize = kPropsSize;
  const SRes res = LzmaEncode(out + kPropsSize, &destLen, in ? in : &kEmpty, inLength, &props, out,
                              &propsSize, 0, nullptr, &g_lzmaAlloc, &g_lzmaAlloc);
  if (res != SZ_OK || propsSize != kPropsSize) return false;
  *outLength = static_cast<uint32_t>(destLen + kPropsSize);
  return true;
}

bool LzmaUtil::decompress(const unsigned char* in, uint32_t inLength, unsigned char* out,
                          uint32_t* outLength) const {
  if (outLength == nullptr) return false;
  const uint32_t capacity = *outLength;
  if (in == nullptr || inLength < kPropsSize || (out == nullptr && capacity > 0)) return false;

  // The one-call decoder, unrolled so that the decoder state can be
  // inspected at the end: a stream without end marker is only known to be
  // complete when all input is used and the range decoder is at rest.
  CLzmaDec dec;
  LzmaDec_Construct(&dec);
  if (LzmaDec_AllocateProbs(&dec, in, kPropsSize, &g_lzmaAlloc) != SZ_OK) return false;
  static unsigned char s_noOutput;
  dec.dic = out ? out : &s_noOutput;
  dec.dicBufSize = capacity;
  LzmaDec_Init(&dec);

  const SizeT streamLength = inLength - kPropsSize;
  SizeT consumed = streamLength;
  ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
  const SRes res =
      LzmaDec_DecodeToDic(&dec, capacity, in + kPropsSize, &consumed, LZMA_FINISH_END, &status);
  // Success needs all input used and a clean end: the end marker, the
  // output filled exactly at the stream's end, or (the usual case, since
  // the writer puts no marker) the input ending between two symbols with
  // the range decoder at rest. A full output is checked for the end
  // (FINISH_END), so filling it before the stream ends is a failure, never
  // a cut result reported as success.
  bool ok = false;
  if (res == SZ_OK && consumed == streamLength) {
    switch (status) {
      case LZMA_STATUS_FINISHED_WITH_MARK:
      case LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK:
        ok = true;
        break;
      case LZMA_STATUS_NEEDS_MORE_INPUT:
        ok = dec.needFlush == 0 && dec.remainLen == 0 && dec.code == 0 && dec.tempBufSize == 0;
        break;
      default:
        break;
    }
  }
  *outLength = static_cast<uint32_t>(dec.dicPos);
  LzmaDec_FreeProbs(&dec, &g_lzmaAlloc);
  return ok;
}

uint32_t LzmaUtil::decompress_capacity(uint32_t length) {
  if (length <= 0x3200000) return length * 4;
  const double capacity = static_cast<double>(length) * 1.5;
  return capacity >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(capacity);
}

bool LzmaUtil::read_file_to_buffer(const char* path, unsigned char*& buffer, uint32_t* length) {
  if (path == nullptr || length == nullptr) return false;
  FILE* f = fopen(path, "rb");
  if (f == nullptr) return false;
  bool ok = false;
  long size = -1;
  if (fseek(f, 0, SEEK_END) == 0) size = ftell(f);
  if (size >= 0 && size < 0xFFFFFFFFL && fseek(f, 0, SEEK_SET) == 0) {
    unsigned char* data = static_cast<unsigned char*>(calloc(static_cast<size_t>(size) + 1, 1));
    if (data != nullptr) {
      if (fread(data, 1, static_cast<size_t>(size), f) == static_cast<size_t>(size)) {
        buffer = data;
        *length = static_cast<uint32_t>(size);
        ok = true;
      } else {
        free(data);
      }
    }
  }
  fclose(f);
  return ok;
}

bool LzmaUtil::write_buffer_to_file(const char* path, const unsigned char* buffer,
                                    uint32_t length) {
  if (path == nullptr || (buffer == nullptr && length > 0)) return false;
  FILE* f = fopen(path, "wb");
  if (f == nullptr) return false;
  bool ok = length == 0 || fwrite(buffer, 1, length, f) == length;
  if (fclose(f) != 0) ok = false;
  return ok;
}

namespace {

// Reads the source whole, codes it into a block of `capacity` bytes (more
// than 32 bits: refused) and writes what the coder produced to the target.
template <typename Code>
bool code_file(const char* source, const char* target, uint64_t (*capacity)(uint32_t), Code code) {
  unsigned char* in = nullptr;
  uint32_t inLength = 0;
  if (!LzmaUtil::read_file_to_buffer(source, in, &inLength)) return false;
  bool ok = false;
  const uint64_t room = capacity(inLength);
  unsigned char* out =
      room <= 0xFFFFFFFFu
          ? static_cast<unsigned char*>(calloc(room ? static_cast<size_t>(room) : 1, 1))
          : nullptr;
  if (out != nullptr) {
    uint32_t outLength = static_cast<uint32_t>(room);
    ok = code(in, inLength, out, &outLength) &&
         LzmaUtil::write_buffer_to_file(target, out, outLength);
  }
  free(out);
  free(in);
  return ok;
}

}  // namespace

bool LzmaUtil::compress_file(const char* source, const char* target) const {
  return code_file(
      source, target, [](uint32_t length) { return uint64_t(length) + 100; },
      [this](const unsigned char* in, uint32_t inLength, unsigned char* out, uint32_t* outLength) {
        return compress(in, inLength, out, outLength);
      });
}

bool LzmaUtil::decompress_file(const char* source, const char* target) const {
  return code_file(
      source, target, [](uint32_t length) { return uint64_t(decompress_capacity(length)); },
      [this](const unsigned char* in, uint32_t inLength, unsigned char* out, uint32_t* outLength) {
        return decompress(in, inLength, out, outLength);
      });
}
