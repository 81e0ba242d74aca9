// Server messages of the scripts' own categories are untrusted: an input
// is a count of typed reads, the reads (one byte each, chosen from the
// stream buffer's typed reads) and the message body. The body goes through
// QZGameApp::onServerMessage to the scripts' "onServerMessage", which reads
// it with the chosen reads through the game module, keeps the buffer value
// past the call and tries it again in the next message. Reads past the
// body's end give 0; nothing may crash, overread or hang. The script call
// catches and logs the handler's errors, so what the handler finds wrong it
// records in the global `fault`, which the harness checks after each input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "common/base/QZStreamBuffer.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "qzgame/app/QZGameApp.h"
#include "qzgame/bindings/ScriptModules.h"

namespace {

const char kHandler[] = R"(
local READS = { "readInt", "readChar", "readShort", "readUnsignedInt", "readUnsignedShort",
                "readUnsignedChar", "readFloat", "readDouble", "readLongLong",
                "readUnsignedLongLong", "readBoolean", "readString", "get_data_size",
                "get_data_ptr", "is_read_able", "get_buffer_ptr" }
function onServerMessage(category, subId, p)
  if kept then pcall(function() return kept:readInt() end) end
  local b = tolua.cast(p, "QZStreamBuffer")
  kept = b
  for i = 1, #reads do
    local name = READS[reads:byte(i) % #READS + 1]
    local v = b[name](b)
    if type(v) == "string" and #v > messageSize then
      fault = name .. " gave " .. #v .. " bytes of a " .. messageSize .. "-byte message"
    end
  end
end
)";

struct Game {
  QZGameApp* app = nullptr;
  lua_State* L = nullptr;
  Game() {
    app = new QZGameApp();
    engine::LuaEngine* script = engine::LuaEngine::defaultEngine();
    engine::ScriptEngineManager::setScriptEngine(script);
    L = script->getLuaStack()->getLuaState();
    openScriptModules(L);
    if (luaL_dostring(L, kHandler) != 0) {
      std::fprintf(stderr, "the handler did not load: %s\n", lua_tostring(L, -1));
      std::abort();
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Game game;
  if (size < 1 || size > 4096) return 0;
  const size_t nReads = std::min<size_t>(data[0], size - 1);
  lua_pushlstring(game.L, reinterpret_cast<const char*>(data + 1), nReads);
  lua_setglobal(game.L, "reads");
  lua_pushinteger(game.L, lua_Integer(size - nReads));  // the category byte and the body
  lua_setglobal(game.L, "messageSize");
  // A category of the scripts' own (not one the world handles first).
  const uint8_t* body = data + 1 + nReads;
  const size_t nBody = size - 1 - nReads;
  QZStreamBuffer* msg = QZStreamBuffer::alloc_buffer(0);
  const unsigned char category = 7;
  msg->append(reinterpret_cast<const char*>(&category), 1);
  if (nBody > 0) msg->append(reinterpret_cast<const char*>(body), int(nBody));
  game.app->onServerMessage(msg);
  msg->release();
  lua_getglobal(game.L, "fault");
  if (lua_isstring(game.L, -1)) {
    std::fprintf(stderr, "onServerMessage: %s\n", lua_tostring(game.L, -1));
    std::abort();
  }
  lua_settop(game.L, 0);
  engine::AutoreleasePool::sharedPool()->clear();
  return 0;
}
