// The game module's stream buffers, connection and services from real Lua:
// typed reads and writes as byte tables, strings kept while a buffer reads
// them, counts cut to the string, handles of live buffers only.
#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include <string>

#include "common/base/QZStreamBuffer.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "qzgame/bindings/ScriptModules.h"
#include "qzgame/world/QZGameWorld.h"
#include "qzgame/world/QZWorldRouting.h"
#include "tests/bindings/ScriptStateTest.h"
#include "tests/support/LogCapture.h"

namespace {

struct GameStreamsTest : qztest::ScriptStateTest {
  void SetUp() override {
    ScriptStateTest::SetUp();
    ASSERT_EQ(run(R"(
      -- The bytes of a buffer's data as "03 00 61" (read out).
      function hex(b)
        local out = {}
        for i = 1, b:get_data_size() do out[i] = string.format("%02X", b:readUnsignedChar()) end
        return table.concat(out, " ")
      end
      return "ok")"),
              "ok");
  }
  // A pooled body of category 7, sub-id 3 and the int 1234.
  static QZStreamBuffer* messageBody() {
    QZStreamBuffer* body = QZStreamBuffer::alloc_buffer(16);
    body->writeUnsignedChar(7);
    body->writeUnsignedChar(3);
    *body << 1234;
    return body;
  }
  // Routes the body, which the script function "onServerMessage" reads.
  static bool lend(QZStreamBuffer* body) {
    return qzworld::routeServerMessage(QZGameWorld::shareInstance(), body);
  }
};

TEST_F(GameStreamsTest, TypedWritesAsBytes) {
  struct Case {
    const char* write;
    const char* bytes;
  };
  const Case cases[] = {
      {"b:writeString('abc')", "03 00 61 62 63 00"},
      {"b:writeChar(300)", "FF"},  // integers saturate to the member's type
      {"b:writeChar(200)", "C8"},
      {"b:writeUnsignedChar(-5)", "00"},
      {"b:writeBoolean(true) b:writeBoolean(false)", "01 00"},
      {"b:writeShort(-2)", "FE FF"},
      {"b:writeUnsignedShort(0xBEEF)", "EF BE"},
      {"b:writeInt(-1)", "FF FF FF FF"},
      {"b:writeInt(7.9)", "07 00 00 00"},
      {"b:writeUnsignedInt(4294967295)", "FF FF FF FF"},
      {"b:writeFloat(1)", "00 00 80 3F"},
      {"b:writeDouble(-2)", "00 00 00 00 00 00 00 C0"},
      {"b:writeLongLong(-2)", "FE FF FF FF FF FF FF FF"},
      {"b:writeUnsignedLongLong(4294967296)", "00 00 00 00 01 00 00 00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(std::string("local b = QZStreamBuffer:alloc_buffer() ") + c.write +
                  " local h = hex(b) b:release() return h"),
              c.bytes)
        << c.write;
  }
}

TEST_F(GameStreamsTest, TypedReadsAndEmptyBuffers) {
  EXPECT_EQ(run(R"(
    local b = QZStreamBuffer:alloc_buffer()
    b:writeChar(200) b:writeShort(-3) b:writeUnsignedShort(65535) b:writeInt(-7)
    b:writeUnsignedInt(4000000000) b:writeBoolean(true) b:writeUnsignedChar(9)
    b:writeFloat(0.5) b:writeDouble(1.25) b:writeLongLong(-9) b:writeUnsignedLongLong(12345)
    b:writeString("hé")
    local r = {b:readChar(), b:readShort(), b:readUnsignedShort(), b:readInt(),
               b:readUnsignedInt(), tostring(b:readBoolean()), b:readUnsignedChar(),
               b:readFloat(), b:readDouble(), b:readLongLong(), b:readUnsignedLongLong(),
               b:readString()}
    -- Empty now: every read gives 0 (false, the empty text) and moves nothing.
    r[#r + 1] = b:readInt() r[#r + 1] = tostring(b:readBoolean())
    r[#r + 1] = "[" .. b:readString() .. "]" r[#r + 1] = b:get_data_size()
    b:release()
    return table.concat(r, " "))"),
            "200 -3 65535 -7 4000000000 true 9 0.5 1.25 -9 12345 hé 0 false [] 0");
}

// Counts never pass the string's end; strings a buffer reads in place are
// kept after the script dropped them (ASan would see a freed read).
TEST_F(GameStreamsTest, StringsAreKeptAndCountsCut) {
  EXPECT_EQ(run(R"(
    local b = QZStreamBuffer:alloc_buffer()
    local n = b:push_data("abc", 1000)
    local h = hex(b)
    b:release()
    local a = QZStreamBuffer:attach(string.rep("x", 3) .. "yz", 99)
    collectgarbage() collectgarbage()
    local size = a:get_data_size()
    local first = a:readChar()
    a:set_stream("AB" .. string.rep("C", 2), 1000)
    collectgarbage() collectgarbage()
    local text = a:get_data_ptr()
    local out = "::" .. tostring(os.time())  -- a string of its own: pop_data writes into it
    local popped = a:pop_data(out, 50)
    out = out:sub(1, 2)
    a:release()
    -- An attached buffer the script drops is collected (LeakSanitizer).
    QZStreamBuffer:attach("dropped", 7)
    collectgarbage() collectgarbage()
    return table.concat({n, h, size, first, text, popped, out}, " "))"),
            "3 61 62 63 5 120 ABCC 4 AB");
}

TEST_F(GameStreamsTest, HandlesOfLiveBuffersOnly) {
  QZLogCapture logs;
  EXPECT_EQ(run(R"(
    local src = QZStreamBuffer:alloc_buffer()
    src:writeString("hi")
    local handle = src:get_buffer_ptr()
    local view = QZStreamBuffer:attach()
    view:set_buffer(handle, 100)
    local size = view:get_data_size()
    local text = view:readString()
    src:release()
    view:set_buffer(handle, 4)      -- released: refused
    view:set_buffer(123456789, 4)   -- invented: refused
    local after = view:get_data_size()
    local ok, err = pcall(function() return src:get_data_size() end)
    view:release()
    return table.concat({size, text, after, tostring(ok), tostring(err:find("invalid 'self'") ~= nil)}, " "))"),
            "5 hi 0 false true");
  EXPECT_EQ(logs.count("", "is not the handle of a live buffer"), 2);
}

TEST_F(GameStreamsTest, ParserConstantsAndServices) {
  EXPECT_EQ(run(R"(
    local p = QZNetParser:shareInstance()
    local t = {QZNetParser.DEF_TAG_VALUE, QZNetParser.DEF_SEND_BUFFER_SIZE, QZNetParser.RESULT_ERROR,
               QZNetParser.SEND_TYPE, QZStreamBuffer.READ_WRITE, tostring(p:peekMsg()),
               QZLog:get_instance() == QZLog:get_instance_ptr() and "same" or "other",
               tostring(QZGameDataProvider:shareInstance():getDataProvider("none"))}
    local task = ITaskContext:create("http://127.0.0.1/x", function() end)
    t[#t + 1] = tolua.type(task)
    return table.concat(t, " "))"),
            "52462 65536 -1 1 2 nil same nil ITaskContext");
}

// The body handed to "onServerMessage" goes back to the pool after the
// call: a buffer value the script made of it and kept is invalid then.
TEST_F(GameStreamsTest, AMessageBodyKeptPastItsCallIsInvalid) {
  ASSERT_EQ(run(R"(
    function onServerMessage(category, subId, p)
      kept = tolua.cast(p, "QZStreamBuffer")
      seen = category .. " " .. subId .. " " .. kept:readInt()
    end
    return "ok")"),
            "ok");
  QZStreamBuffer* body = messageBody();
  EXPECT_TRUE(lend(body));
  body->release();
  EXPECT_EQ(run("local ok, e = pcall(function() return kept:readInt() end) "
                "return seen .. ' ' .. tostring(e):match(\"invalid 'self'\")"),
            "7 3 1234 invalid 'self'");
}

// The body "onServerMessage" is lent stays the lender's: a script's
// release of it, or of the parser's own buffers, is refused with a Lua
// error and the buffer never reaches the pool's next taker.
TEST_F(GameStreamsTest, OnlyBuffersFromAllocBufferAreReleasedByTheScript) {
  ASSERT_EQ(run(R"(
    function onServerMessage(category, subId, p)
      local b = tolua.cast(p, "QZStreamBuffer")
      local ok, e = pcall(b.release, b)
      seen = tostring(ok) .. " " .. tostring(tostring(e):match("in function 'release'"))
      taken = QZStreamBuffer:alloc_buffer(16)
      taken:writeInt(99)
    end
    return "ok")"),
            "ok");
  QZStreamBuffer* body = messageBody();
  EXPECT_TRUE(lend(body));
  EXPECT_EQ(run("return seen"), "false in function 'release'");
  EXPECT_TRUE(QZStreamBuffer::m_BuffPool.in_use(body));
  EXPECT_EQ(body->get_data_size(), 4);  // the int the script did not read, nothing of another's
  QZStreamBuffer* next = QZStreamBuffer::alloc_buffer(16);
  EXPECT_NE(next, body);
  next->release();
  body->release();

  // What the script took in the call is its own to release.
  EXPECT_EQ(run("local n = taken:readInt() taken:release() return n"), "99");
}

// A buffer that owns its memory keeps its mode: frozen in attached mode
// its reads would move the start of that memory, which growing or freeing
// it later needs; detached it would lose the memory. Both are refused
// (logged) for the script's own buffers and for the body it is lent.
TEST_F(GameStreamsTest, ABufferThatOwnsItsMemoryKeepsItsMode) {
  QZLogCapture logs;
  EXPECT_EQ(run(R"(
    local b = QZStreamBuffer:alloc_buffer(16)
    b:writeInt(1) b:writeInt(2)
    b:set_status(0)
    b:skip_data(1)
    b:set_status(1)
    b:writeString(string.rep("x", 5000))
    local size = b:get_data_size()
    b:release()
    local c = QZStreamBuffer:alloc_buffer(8)
    c:writeInt(5)
    c:detach()
    size = size .. " " .. c:readInt()
    c:release()
    -- One that reads a string of the script's may switch both ways.
    local a = QZStreamBuffer:attach("abcdef", 6)
    a:skip_data(2)
    a:set_status(1)
    a:writeChar(33)
    local text = a:get_data_ptr()
    a:release()
    return size .. " " .. text)"),
            std::to_string(7 + 5000 + 3) + " 5 cdef!");
  EXPECT_EQ(logs.count("", "the buffer owns its memory"), 2);  // set_status(0), detach

  // The body lent to onServerMessage is frozen by its owner.
  ASSERT_EQ(run(R"(
    function onServerMessage(category, subId, p)
      local b = tolua.cast(p, "QZStreamBuffer")
      b:set_status(1)
      b:writeString(string.rep("y", 5000))
      b:detach()
    end
    return "ok")"),
            "ok");
  QZStreamBuffer* body = messageBody();
  char* memory = body->get_dynamic_data_ptr();  // frozen as the parser freezes it
  const int capacity = body->get_buffer_size();
  body->set_status(0);
  EXPECT_TRUE(lend(body));
  EXPECT_TRUE(body->is_attached());
  EXPECT_EQ(body->get_data_size(), 4);
  EXPECT_EQ(body->readInt(), 1234);
  body->set_stream(memory, capacity);
  body->clear();
  body->set_status(1);
  body->release();
}

}  // namespace
