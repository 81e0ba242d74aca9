#pragma once
// Whole-block LZMA: 5 property bytes directly followed by the raw stream,
// with no size field and no end marker. The reader brings an output
// capacity large enough for the data.
#include <cstdint>

class LzmaUtil {
 public:
  LzmaUtil();

  // On entry *outLength is the capacity of `out`; on success it is 5 plus
  // the length of the stream.
  bool compress(const unsigned char* in, uint32_t inLength, unsigned char* out,
                uint32_t* outLength) const;

  // On entry *outLength is the capacity of `out`; on return it is the
  // number of bytes decoded. True only when the whole input was consumed
  // and the stream ended cleanly inside the capacity; a stream that is cut,
  // corrupt, or fills the output before its end gives false.
  bool decompress(const unsigned char* in, uint32_t inLength, unsigned char* out,
                  uint32_t* outLength) const;

  bool compress_file(const char* source, const char* target) const;
  bool decompress_file(const char* source, const char* target) const;

  // Reads the whole file into a new zero-filled buffer one byte longer
  // than the file (released by the caller with free).
  static bool read_file_to_buffer(const char* path, unsigned char*& buffer, uint32_t* length);
  static bool write_buffer_to_file(const char* path, const unsigned char* buffer, uint32_t length);

  // The output capacity decompress_file gives a source of `length` bytes.
  static uint32_t decompress_capacity(uint32_t length);

 private:
  int32_t m_nLevel;
};
