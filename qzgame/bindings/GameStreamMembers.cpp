#include "qzgame/bindings/GameStreamMembers.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "common/base/QZSingleton.h"

namespace {

// The registry table of the strings buffers read in place, by buffer.
const char kPinnedStrings[] = "qzgame.bufferStrings";

// Buffers made by the scripts' attach that are still alive, and the
// handles get_buffer_ptr gave out.
std::unordered_set<const QZStreamBuffer*> g_attached;
// Buffers the scripts took from the pool (alloc_buffer) and did not give
// back yet: the only pooled buffers a script may release.
std::unordered_set<const QZStreamBuffer*> g_taken;
std::unordered_map<unsigned int, QZStreamBuffer*> g_handles;
std::unordered_map<const QZStreamBuffer*, unsigned int> g_handleOf;
unsigned int g_nextHandle = 0;

QZLog& log() {
  return QZSingleton<QZLog>::get_instance();
}

void pushPinned(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, kPinnedStrings);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushvalue(L, -1);
  lua_setfield(L, LUA_REGISTRYINDEX, kPinnedStrings);
}

// Keeps the string at index for the buffer (nil forgets it).
void pin(lua_State* L, const QZStreamBuffer* buffer, int index) {
  index = index > 0 ? index : lua_gettop(L) + index + 1;
  pushPinned(L);
  lua_pushlightuserdata(L, const_cast<QZStreamBuffer*>(buffer));
  if (index > 0 && lua_type(L, index) == LUA_TSTRING)
    lua_pushvalue(L, index);
  else
    lua_pushnil(L);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

// The bytes of the string argument at index and their count (the string
// Lua holds, zero bytes included); null for anything else.
const char* stringArg(lua_State* L, int index, size_t* length) {
  *length = 0;
  if (lua_type(L, index) != LUA_TSTRING) return nullptr;
  return lua_tolstring(L, index, length);
}

int clampCount(int n, size_t length) {
  if (n <= 0) return 0;
  return static_cast<int>(std::min<size_t>(static_cast<size_t>(n), length));
}

template <class T>
T readValue(QZStreamBuffer* self) {
  T v{};
  if (self->get_data_size() > 0)
    self->read_data(reinterpret_cast<char*>(&v), static_cast<int>(sizeof(T)));
  return v;
}

template <class T>
void writeValue(QZStreamBuffer* self, T v) {
  self->append(reinterpret_cast<const char*>(&v), static_cast<int>(sizeof(T)));
}

// Whether a buffer is still handed out to somebody.
bool isLive(QZStreamBuffer* buffer) {
  return g_attached.count(buffer) != 0 || QZStreamBuffer::m_BuffPool.in_use(buffer);
}

}  // namespace

QZStreamBuffer* qzBufAlloc(int size) {
  QZStreamBuffer* buffer = QZStreamBuffer::alloc_buffer(size);
  if (buffer != nullptr) g_taken.insert(buffer);
  return buffer;
}

QZStreamBuffer* qzBufAttach(lua_State* L, const char* data, int length) {
  size_t have = 0;
  data = stringArg(L, 2, &have);
  QZStreamBuffer* buffer =
      QZStreamBuffer::attach(const_cast<char*>(data), clampCount(length, have));
  if (buffer == nullptr) return nullptr;
  g_attached.insert(buffer);
  pin(L, buffer, 2);
  // The script owns what it attached: collected with its value unless it
  // releases it first.
  tolua_pushusertype(L, buffer, "QZStreamBuffer");
  tolua_register_gc(L, lua_gettop(L));
  return buffer;
}

void qzBufDetach(QZStreamBuffer* self, lua_State* L) {
  if (self->owns_memory()) {
    log().warn(" ... QZStreamBuffer:detach: the buffer owns its memory; nothing detached");
    return;
  }
  self->detach();
  pin(L, self, 0);
}

void qzBufForget(lua_State* L, QZStreamBuffer* buffer) {
  pin(L, buffer, 0);
  g_attached.erase(buffer);
  g_taken.erase(buffer);
  auto h = g_handleOf.find(buffer);
  if (h != g_handleOf.end()) {
    g_handles.erase(h->second);
    g_handleOf.erase(h);
  }
}

void qzBufRelease(QZStreamBuffer* self, lua_State* L) {
  // A body lent for a call (the parser's own message buffer among them)
  // stays its lender's: in the pool it would have two owners.
  const bool taken = g_taken.count(self) != 0 && QZStreamBuffer::m_BuffPool.in_use(self);
  if (!taken && g_attached.count(self) == 0) {
    tolua_error(L, "buffer not taken with alloc_buffer in function 'release'", nullptr);
    return;
  }
  qzBufForget(L, self);
  // The value must not reach the pool's next owner through the script.
  engine::script::invalidateValue(L, 1);
  self->release();
}

void qzBufSetStatus(QZStreamBuffer* self, int status) {
  if (self->owns_memory() && self->is_attached() != (status == 0)) {
    log().warn(" ... QZStreamBuffer:set_status: the buffer owns its memory; its mode is kept");
    return;
  }
  self->set_status(status);
}

void qzBufSetStream(QZStreamBuffer* self, lua_State* L, const char*, int length) {
  if (!self->is_attached()) {
    log().warn(" ... QZStreamBuffer:set_stream: the buffer owns its memory; nothing set");
    return;
  }
  size_t have = 0;
  const char* data = stringArg(L, 2, &have);
  self->set_stream(const_cast<char*>(data), clampCount(length, have));
  pin(L, self, data != nullptr ? 2 : 0);
}

void qzBufSetBuffer(QZStreamBuffer* self, lua_State* L, unsigned int handle, int length) {
  auto h = g_handles.find(handle);
  if (h == g_handles.end() || !isLive(h->second)) {
    log().error(" ... QZStreamBuffer:set_buffer: %u is not the handle of a live buffer", handle);
    return;
  }
  if (!self->is_attached()) {
    log().warn(" ... QZStreamBuffer:set_buffer: the buffer owns its memory; nothing set");
    return;
  }
  // A copy of the bytes: the other buffer may grow or go back to its pool.
  QZStreamBuffer* source = h->second;
  const int n = std::min(std::max(length, 0), source->get_data_size());
  lua_pushlstring(L, source->get_data_ptr() != nullptr ? source->get_data_ptr() : "",
                  static_cast<size_t>(n));
  self->set_stream(const_cast<char*>(lua_tostring(L, -1)), n);
  pin(L, self, -1);
  lua_pop(L, 1);
}

void qzBufSetDataPtr(QZStreamBuffer* self, lua_State* L, const char*) {
  if (!self->is_attached()) {
    log().warn(" ... QZStreamBuffer:set_data_ptr: the buffer owns its memory; nothing set");
    return;
  }
  size_t have = 0;
  const char* data = stringArg(L, 2, &have);
  const int n = clampCount(self->get_data_size(), have);
  self->set_stream(const_cast<char*>(data), n);
  pin(L, self, data != nullptr ? 2 : 0);
}

std::string qzBufDataText(QZStreamBuffer* self) {
  const char* p = self->get_data_ptr();
  const int n = self->get_data_size();
  if (p == nullptr || n <= 0) return std::string();
  return std::string(p, strnlen(p, static_cast<size_t>(n)));
}

unsigned int qzBufHandle(QZStreamBuffer* self) {
  auto h = g_handleOf.find(self);
  if (h != g_handleOf.end()) return h->second;
  if (++g_nextHandle == 0) ++g_nextHandle;  // 0 is never a handle
  g_handles[g_nextHandle] = self;
  g_handleOf[self] = g_nextHandle;
  return g_nextHandle;
}

int qzBufPushData(QZStreamBuffer* self, lua_State* L, const char*, int n) {
  size_t have = 0;
  const char* data = stringArg(L, 2, &have);
  return data != nullptr ? self->push_data(const_cast<char*>(data), clampCount(n, have)) : 0;
}

int qzBufPopData(QZStreamBuffer* self, lua_State* L, const char*, int n) {
  // Into the bytes of the string passed in, never past its length.
  size_t have = 0;
  const char* data = stringArg(L, 2, &have);
  return data != nullptr ? self->pop_data(const_cast<char*>(data), clampCount(n, have)) : 0;
}

int qzBufReadInt(QZStreamBuffer* self) {
  return readValue<int32_t>(self);
}
int qzBufReadChar(QZStreamBuffer* self) {
  return readValue<uint8_t>(self);
}
int qzBufReadShort(QZStreamBuffer* self) {
  return readValue<int16_t>(self);
}
unsigned int qzBufReadUnsignedInt(QZStreamBuffer* self) {
  return readValue<uint32_t>(self);
}
int qzBufReadUnsignedShort(QZStreamBuffer* self) {
  return readValue<uint16_t>(self);
}
int qzBufReadUnsignedChar(QZStreamBuffer* self) {
  return readValue<uint8_t>(self);
}
float qzBufReadFloat(QZStreamBuffer* self) {
  return readValue<float>(self);
}
double qzBufReadDouble(QZStreamBuffer* self) {
  return readValue<double>(self);
}
long long qzBufReadLongLong(QZStreamBuffer* self) {
  return readValue<int64_t>(self);
}
unsigned long long qzBufReadUnsignedLongLong(QZStreamBuffer* self) {
  return readValue<uint64_t>(self);
}
bool qzBufReadBoolean(QZStreamBuffer* self) {
  return readValue<uint8_t>(self) != 0;
}
std::string qzBufReadString(QZStreamBuffer* self) {
  std::string s;
  if (self->get_data_size() > 0) *self >> s;
  return s;
}

void qzBufWriteInt(QZStreamBuffer* self, int v) {
  writeValue<int32_t>(self, v);
}
void qzBufWriteChar(QZStreamBuffer* self, unsigned char v) {
  writeValue<uint8_t>(self, v);
}
void qzBufWriteShort(QZStreamBuffer* self, short v) {
  writeValue<int16_t>(self, v);
}
void qzBufWriteUnsignedInt(QZStreamBuffer* self, unsigned int v) {
  writeValue<uint32_t>(self, v);
}
void qzBufWriteUnsignedShort(QZStreamBuffer* self, unsigned short v) {
  writeValue<uint16_t>(self, v);
}
void qzBufWriteUnsignedChar(QZStreamBuffer* self, unsigned char v) {
  writeValue<uint8_t>(self, v);
}
void qzBufWriteFloat(QZStreamBuffer* self, float v) {
  writeValue<float>(self, v);
}
void qzBufWriteDouble(QZStreamBuffer* self, double v) {
  writeValue<double>(self, v);
}
void qzBufWriteUnsignedLongLong(QZStreamBuffer* self, unsigned long long v) {
  writeValue<uint64_t>(self, v);
}
void qzBufWriteLongLong(QZStreamBuffer* self, long long v) {
  writeValue<int64_t>(self, v);
}
void qzBufWriteBoolean(QZStreamBuffer* self, bool v) {
  writeValue<uint8_t>(self, v ? 1 : 0);
}
void qzBufWriteString(QZStreamBuffer* self, const char* text) {
  self->writeString(text != nullptr ? text : "");
}

void qzNetEmitReconnect(QZTcpClient*) {
  QZTcpClient::emitReconnect();
}

void qzNetSetState(QZTcpClient* self, emNetStatus state) {
  self->setCurNetworkState(static_cast<unsigned>(state));
}

QZLog* qzLogInstance() {
  return &QZSingleton<QZLog>::get_instance();
}

namespace engine {
namespace script {

void DeletePolicy<QZStreamBuffer>::destroy(lua_State* L, QZStreamBuffer* buffer) {
  qzBufForget(L, buffer);
  buffer->release();
}

}  // namespace script
}  // namespace engine
