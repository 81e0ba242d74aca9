#pragma once
// The byte buffer of every message body and decoded record. Numbers are
// raw little-endian values of their type; a string is a 16-bit length, the
// bytes and a zero byte ("abc" = 03 00 61 62 63 00).
//
// Widths on this 64-bit build follow the wire, not the host:
//   << unsigned long        4 bytes (uint64_t IS unsigned long here: it writes 4!)
//   << unsigned long long   8 bytes (use this, or a cast, for 64-bit values)
//   >> char / readChar      the byte; readChar zero-extends (FF gives 255)
// Writing char, bool, short, long, long long or floating values is not
// offered (it would silently pick another width): cast to a listed type.
//
// Owned mode grows in 512-byte steps and moves the unread bytes to the front
// on every read. Attached mode (attach(), set_status(0)) reads in place by
// advancing the data pointer and appends nothing.
//
// Buffers are pooled: alloc_buffer() ... release(); never delete them.
#include "common/base/QZQueuedBlocks.h"

#include <cstdint>
#include <string>

class QZStreamBuffer {
 public:
  // Access modes, as the scripts know them.
  enum { ONLY_READ = 0, ONLY_WRITE = 1, READ_WRITE = 2 };

  QZStreamBuffer() = default;
  virtual ~QZStreamBuffer();
  QZStreamBuffer(const QZStreamBuffer&) = delete;
  QZStreamBuffer& operator=(const QZStreamBuffer&) = delete;

  // A pooled buffer with data length 0 and room for at least size bytes
  // (1024 when size <= 0 and the block has no memory yet); null on failure.
  static QZStreamBuffer* alloc_buffer(int size);
  // A new buffer (not from the pool) over length external bytes, all of
  // them unread. The caller keeps the memory; when done, delete the buffer
  // or release() it (which detaches and deletes it).
  static QZStreamBuffer* attach(char* data, int length);

  static QZQueuedBlocks<QZStreamBuffer> m_BuffPool;

  void release();

  int append(const char* src, int n);  // n, or 0 when nothing was appended
  int append(const char* text);        // without the terminating zero
  int push_data(char* src, int n);
  int read_data(char* dst, int n, int unused = 0);
  int pop_data(char* dst, int n);
  void skip_data(int n);
  bool check_append_able(int n);  // false for n <= 0 and in attached mode
  bool alloc_memory(int n);
  bool realloc_memory(int n);
  void detach();
  void set_stream(char* data, int n);  // attached mode only
  void set_status(int status);         // 0 attached, otherwise owned
  void set_data_length(int n);         // clamped to 0..capacity
  void clear();
  bool is_read_able() const { return m_nDataLen > 0; }
  const char* get_data_ptr() const { return m_pBuffer; }
  char* get_dynamic_data_ptr() { return m_pBuffer; }
  int get_data_size() const { return m_nDataLen; }
  int get_buffer_size() const { return m_nCapacity; }
  bool is_attached() const { return m_bAttached; }
  bool owns_memory() const { return m_bOwnMemory; }

  // Reading. With fewer bytes left than the type has, the available bytes
  // become the low-order bytes and the others keep their value; with none
  // left the target is unchanged.
  QZStreamBuffer& operator>>(bool& v)  // any non-zero byte is true
  {
    unsigned char byte = 0;
    if (read_data(reinterpret_cast<char*>(&byte), 1) == 1) v = byte != 0;
    return *this;
  }
  QZStreamBuffer& operator>>(char& v) { return read_value(v); }
  QZStreamBuffer& operator>>(unsigned char& v) { return read_value(v); }
  QZStreamBuffer& operator>>(short& v) { return read_value(v); }
  QZStreamBuffer& operator>>(unsigned short& v) { return read_value(v); }
  QZStreamBuffer& operator>>(int& v) { return read_value(v); }
  QZStreamBuffer& operator>>(unsigned int& v) { return read_value(v); }
  QZStreamBuffer& operator>>(unsigned long long& v) { return read_value(v); }
  QZStreamBuffer& operator>>(double& v) { return read_value(v); }
  // A string record; a length beyond the data consumes the length and one
  // more byte and leaves s unchanged, as does an empty string.
  QZStreamBuffer& operator>>(std::string& s);

  int readInt();
  unsigned short readUnsignedShort();
  unsigned char readUnsignedChar();
  int readChar();     // 0..255
  short readShort();  // sign-extended

  // Writing. A value that cannot be appended is dropped with a log line.
  QZStreamBuffer& operator<<(const unsigned char& v) { return write_value(v); }
  QZStreamBuffer& operator<<(const unsigned short& v) { return write_value(v); }
  QZStreamBuffer& operator<<(const int& v) { return write_value(v); }
  QZStreamBuffer& operator<<(const unsigned int& v) { return write_value(v); }
  QZStreamBuffer& operator<<(const unsigned long long& v) { return write_value(v); }
  QZStreamBuffer& operator<<(const unsigned long& v) {
    return write_value(static_cast<uint32_t>(v));
  }
  QZStreamBuffer& operator<<(const char&) = delete;
  QZStreamBuffer& operator<<(const signed char&) = delete;
  QZStreamBuffer& operator<<(const bool&) = delete;
  QZStreamBuffer& operator<<(const short&) = delete;
  QZStreamBuffer& operator<<(const long&) = delete;
  QZStreamBuffer& operator<<(const long long&) = delete;
  QZStreamBuffer& operator<<(const float&) = delete;
  QZStreamBuffer& operator<<(const double&) = delete;

  void writeUnsignedChar(unsigned char v) { write_value(v); }
  // Appends the whole record or nothing: false (and a log line) for texts
  // of 65,536 bytes or more, or when the buffer cannot take it. A null
  // text is written as the empty string.
  bool writeString(const char* text);

 private:
  template <class T>
  QZStreamBuffer& read_value(T& v) {
    if (m_nDataLen > 0) read_data(reinterpret_cast<char*>(&v), static_cast<int>(sizeof(T)));
    return *this;
  }
  template <class T>
  QZStreamBuffer& write_value(const T& v) {
    if (append(reinterpret_cast<const char*>(&v), static_cast<int>(sizeof(T))) == 0)
      report_dropped(static_cast<int>(sizeof(T)));
    return *this;
  }
  void report_dropped(int n);

  char* m_pBuffer = nullptr;
  int m_nCapacity = 0;
  int m_nDataLen = 0;
  bool m_bOwnMemory = false;
  bool m_bAttached = false;
  bool m_bFromAttach = false;  // made by attach(): release() deletes it
};
