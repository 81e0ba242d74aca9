// The stream buffer's members for the scripts, over QZStreamBuffer.
//
// A Lua string a buffer reads in place (attach, set_stream, set_data_ptr,
// set_buffer) is kept in the registry for as long as the buffer reads it,
// so a collected string never leaves it reading freed memory; counts are
// cut to the string's length. get_buffer_ptr gives a handle, not an
// address: set_buffer takes only the handle of a buffer that is still
// handed out, and reads a copy of its bytes. A buffer the script attached
// is the script's: collected with its value unless released first.
// release takes back only what the script took itself (alloc_buffer,
// attach): a body lent to it, as the one "onServerMessage" reads, raises a
// Lua error and stays its owner's. A buffer that owns its memory keeps
// its mode and its memory: set_status that would switch it and detach do
// nothing (logged), since reads in attached mode move the start of memory
// that growing or freeing needs (the body the parser lends is frozen so).
#pragma once

#include <string>

#include "common/base/QZStreamBuffer.h"
#include "common/log/QZLog.h"
#include "platform/engine/ScriptBinding.h"
#include "qznet/QZTcpClient.h"

struct lua_State;

// For members that hand a script's buffer (the value at index) to code that
// calls the scripts, whose handlers may release the buffer or point it at
// other bytes: `read` gets a buffer over a copy of the unread bytes, and
// the script's buffer then moves past what was read while the script still
// has it. Returns what `read` returns (its default value when no copy can
// be made).
template <class Read>
auto readCopyOf(lua_State* L, int index, QZStreamBuffer* buffer, Read read)
    -> decltype(read(buffer)) {
  const int nHave = buffer->get_data_size() > 0 ? buffer->get_data_size() : 0;
  const std::string bytes(nHave > 0 ? buffer->get_data_ptr() : "", size_t(nHave));
  QZStreamBuffer* copy = QZStreamBuffer::attach(const_cast<char*>(bytes.data()), nHave);
  if (copy == nullptr) return decltype(read(buffer))();
  auto result = read(copy);
  const int nRead = nHave - copy->get_data_size();
  delete copy;
  if (tolua_tousertype(L, index, nullptr) == static_cast<void*>(buffer)) buffer->skip_data(nRead);
  return result;
}

// The connection state as a value type of the scripts.
enum emNetStatus : unsigned {};

QZStreamBuffer* qzBufAlloc(int size);
QZStreamBuffer* qzBufAttach(lua_State* L, const char* data, int length);
void qzBufDetach(QZStreamBuffer* self, lua_State* L);
void qzBufRelease(QZStreamBuffer* self, lua_State* L);
void qzBufSetStatus(QZStreamBuffer* self, int status);
void qzBufSetStream(QZStreamBuffer* self, lua_State* L, const char* data, int length);
void qzBufSetBuffer(QZStreamBuffer* self, lua_State* L, unsigned int handle, int length);
void qzBufSetDataPtr(QZStreamBuffer* self, lua_State* L, const char* data);
std::string qzBufDataText(QZStreamBuffer* self);
unsigned int qzBufHandle(QZStreamBuffer* self);
int qzBufPushData(QZStreamBuffer* self, lua_State* L, const char* data, int n);
int qzBufPopData(QZStreamBuffer* self, lua_State* L, const char* data, int n);

// Typed reads: 0 (false) when the buffer holds no data.
int qzBufReadInt(QZStreamBuffer* self);
int qzBufReadChar(QZStreamBuffer* self);
int qzBufReadShort(QZStreamBuffer* self);
unsigned int qzBufReadUnsignedInt(QZStreamBuffer* self);
int qzBufReadUnsignedShort(QZStreamBuffer* self);
int qzBufReadUnsignedChar(QZStreamBuffer* self);
float qzBufReadFloat(QZStreamBuffer* self);
double qzBufReadDouble(QZStreamBuffer* self);
long long qzBufReadLongLong(QZStreamBuffer* self);
unsigned long long qzBufReadUnsignedLongLong(QZStreamBuffer* self);
bool qzBufReadBoolean(QZStreamBuffer* self);
std::string qzBufReadString(QZStreamBuffer* self);

// Typed writes append the value's bytes.
void qzBufWriteInt(QZStreamBuffer* self, int v);
void qzBufWriteChar(QZStreamBuffer* self, unsigned char v);
void qzBufWriteShort(QZStreamBuffer* self, short v);
void qzBufWriteUnsignedInt(QZStreamBuffer* self, unsigned int v);
void qzBufWriteUnsignedShort(QZStreamBuffer* self, unsigned short v);
void qzBufWriteUnsignedChar(QZStreamBuffer* self, unsigned char v);
void qzBufWriteFloat(QZStreamBuffer* self, float v);
void qzBufWriteDouble(QZStreamBuffer* self, double v);
void qzBufWriteUnsignedLongLong(QZStreamBuffer* self, unsigned long long v);
void qzBufWriteLongLong(QZStreamBuffer* self, long long v);
void qzBufWriteBoolean(QZStreamBuffer* self, bool v);
void qzBufWriteString(QZStreamBuffer* self, const char* text);

// Forgets what the binding keeps for a buffer that goes away (its string,
// its handle); the delete policy and release call it.
void qzBufForget(lua_State* L, QZStreamBuffer* buffer);

void qzNetEmitReconnect(QZTcpClient* self);
void qzNetSetState(QZTcpClient* self, emNetStatus state);
QZLog* qzLogInstance();

namespace engine {
namespace script {

// A buffer the script lets go of goes back to its pool (one made by
// attach is deleted), after the binding forgot its string and handle.
template <>
struct DeletePolicy<QZStreamBuffer> {
  static void destroy(lua_State* L, QZStreamBuffer* buffer);
};

}  // namespace script
}  // namespace engine
