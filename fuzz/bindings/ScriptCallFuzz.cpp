// Script calls are untrusted: the input drives a sequence of calls of the
// engine's, the widget, core and game modules' members on a pool of values
// (numbers out of range, strings, nil, views, readers, nodes, points,
// functions, buffers, frame caches, movies, the scene map with a loaded
// map file, maps and map objects, actors with their records, systems, buffs
// and skills, and whatever the calls return), with collections in between.
// Every wrong
// call must be a Lua error; none may crash, overread or hang.
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

#include "platform/engine/ActionManager.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "qzcore/cbp/qzCbpReader.h"
#include "qzgame/bindings/ScriptModules.h"
#include "qzgame/map/GameMap.h"
#include "tests/support/MapWriter.h"
#include "tests/support/QZCbpWriter.h"

namespace {

const char kSchema[] =
    "table<int id, string name, table<int x> pos, array<table<int id, string name>> rows, "
    "array<string> tags> t";

std::string writeTable() {
  using qztest::CbpItem;
  CbpItem root = CbpItem::box(
      "t",
      {CbpItem::num("id", 1), CbpItem::str("name", "a"),
       CbpItem::box("pos", {CbpItem::num("x", 2)}),
       CbpItem::box("rows", {CbpItem::box("", {CbpItem::num("id", 3), CbpItem::str("name", "b")}),
                             CbpItem::box("", {CbpItem::num("id", 4)})}),
       CbpItem::box("tags", {CbpItem::str("", "c")})});
  std::string path = "/tmp/qz_fuzz_script_calls.cbp";
  qztest::writeBytes(path, qztest::cbpFile(qztest::cbpBody(root)));
  return path;
}

// The driver: V is the pool of values, NAMES the members to call, CLASSES
// the class tables; every five input bytes are one step.
const char kDriver[] = R"(
local data, r1, r2 = ...
local NIL = {}
local actors = { BaseActor:createActor(7), Human:new_local(8), BasePlant:createPlant(9) }
local V = { NIL, true, false, 0, -1, 2.5, 1e300, 0/0, -math.huge, "", "id", "rows", "name",
            "find", "pos", "0", r1, r2, r1:getDSLData(), r1:getDSLData().rows,
            r2:getDSLData().rows[0], Point(1, 2), Size(3, 4), Rect(0, 0, 1, 1),
            Color3B(1, 2, 3), Node:create(), Layer:create(), Scene:create(),
            Array:create(), String:create("s"), function(...) return 1 end,
            QZWidget:create(), QZTextFormat:create("Arial", 12), QZLabel:create("x"),
            QZTextButton:create("b", QZTextFormat:create("Arial", 12)),
            QZScrollBox:create(Size(20, 20)), QZTreeCtrl:create(Size(20, 20)),
            QZCustomRichTextField:create(), QZTimer:create(2, 0.1), QZTextInput:create("p"),
            QZ9SpriteInfo:create("box"), QZCustomNavigateBar:create(), QZRocker:create(),
            QZStreamBuffer:alloc_buffer(8), QZStreamBuffer:attach("abc", 3), MDPFrameCache:new_local(),
            MDPAnimation:create(), MDPMovie:create(), ActionCommand(1, 2, 3), QZSprite:create(),
            Dictionary:create(), Integer:create(1), Double:create(2.5),
            GameMap:shareInstance(), BaseMap:new_local(), LiveMap:new_local(),
            MapMoveObject:new_local(), MapSpecialObject:new_local(1, 2, 3, 0),
            MapDropItemPacket:createDropItem(1, 2, 3, 4), QZImage:create(),
            SquareClipper:create(4, 4), CircleClipper:create(4, 4, 2), QZGuideClippingNode:create(),
            QZQuestScrollBox:create(20, 20, 5), QZGameRichVoiceSprite:new_local("v"),
            QZProgressColorBar:create(Size(8, 2), 1, Color4F(1, 0, 0, 1), Color4F(0, 0, 1, 1)),
            QZInnerModelPreviewPanel:create(), QZCustomDynamicLayer:new_local(),
            actors[1], actors[2], actors[3], CharDescription(), QZActorProperty(), PathEndAction(), PathLocation(),
            QZDynamicBuff:new_local(), QZUserSkill:new_local(), CSkillSubSystem:new_local(),
            QZAnimalAI:new_local() }
-- The actors' own systems, while their actors live.
for _, actor in ipairs(actors) do
  for _, get in ipairs({ "GetAI", "getSkillSystem", "getBuffSystem", "getMoveSystem",
                         "getSkillFlagSystem" }) do
    local system = actor[get](actor)
    if system ~= nil then V[#V + 1] = system end
  end
end

local CLASSES = { QZCBPReader, DSLData, Node, Layer, Scene, Point, Size, Rect, Color3B,
                  Object, Array, String, Touch, Dictionary, Integer, Double, MDPFrameCache,
                  MDPAnimation, MDPMovie, ActionCommand, MDPPacket, BaseMap, RenderMap,
                  LiveMap, GameMap, MapDisplayObject, MapMoveObject, MapSpecialObject,
                  MapDropItemPacket, SquareClipper, CircleClipper, BaseActor, Human,
                  BasePlant, CharDescription, PathEndAction, PathLocation, MoveAction,
                  LocalPlayer, QZActorProperty, CBuffSystem, CSkillSubSystem, QZAnimalAI }
-- Classes that reach the network, files or the running application stay out:
-- a fuzzed host name would be looked up outside this machine.
local OFFLINE = { QZCBPReader = true, QZTcpClient = true, QZNetParser = true, QZHttpLoader = true,
                  QZHttpUpload = true, QZGameApp = true, QZLog = true, QZResourceManager = true,
                  QZChatVoice = true, QZGameDataProvider = true, QZUISpriteFrameCache = true }
-- the widget and game modules' QZ classes, in a fixed order
local widgets = {}
for name, t in pairs(_G) do
  if type(t) == "table" and name:match("^QZ") and not OFFLINE[name] then
    widgets[#widgets + 1] = name
  end
end
table.sort(widgets)
for _, name in ipairs(widgets) do CLASSES[#CLASSES + 1] = _G[name] end
-- freeShareInstance would leave the pool's scene map a destroyed value: it
-- is called at the end of each run instead.
local SKIP = { new = true, retain = true, sharedDirector = true, freeShareInstance = true }
local NAMES = { "getBool", "getNumber", "getString", "getTableData", "getArrayData",
                "getArraySize", "getStringByIndex", "getObjectByIndex", "getNumberByIndex",
                "find", "sfind", "__index", "__len", "x", "width", "origin", "r" }
for _, class in ipairs(CLASSES) do
  for name, value in pairs(class) do
    if type(name) == "string" and type(value) == "function" and not SKIP[name] then
      NAMES[#NAMES + 1] = name
    end
  end
end
table.sort(NAMES)
local collections = 0
local function value(b) local v = V[b % #V + 1] if v == NIL then return nil end return v end
for i = 1, #data - 4, 5 do
  local op, a, b, c, d = data:byte(i, i + 4)
  local kind = op % 5
  local nargs = math.floor(op / 5) % 3
  local name = NAMES[b % #NAMES + 1]
  local ok, result
  if kind == 0 then
    local self = value(a)
    ok, result = pcall(function()
      local f = self[name]
      if nargs == 0 then return f(self) elseif nargs == 1 then return f(self, value(c))
      else return f(self, value(c), value(d)) end
    end)
  elseif kind == 1 then
    local class = CLASSES[a % #CLASSES + 1]
    ok, result = pcall(function()
      local f = class[name]
      if nargs == 0 then return f(class) elseif nargs == 1 then return f(class, value(c))
      else return f(class, value(c), value(d)) end
    end)
  elseif kind == 2 then
    collections = collections + 1
    if collections <= 2 then collectgarbage() else collectgarbage("step") end
  elseif kind == 3 then
    ok, result = pcall(function() return value(a)[value(c)] end)
  else
    ok, result = pcall(function() value(a)[name] = value(c) end)
  end
  if ok and result ~= nil and #V < 120 then V[#V + 1] = result end
end
)";

// Two readers loaded once, given to every run as objects the script does
// not own (loading in every run would keep schema trees and pool memory
// growing, and the leak checker scanning after each run).
QZCBPReader* loadedReader() {
  static const std::string file = writeTable();
  QZCBPReader* reader = new QZCBPReader();
  std::string schema = kSchema;
  reader->loadFile(schema, file.c_str());
  return reader;
}

// A 12 x 9 map file with blocked and hidden cells, for the scene map.
const std::string& mapPath() {
  static const std::string path = [] {
    qztest::MapSpec spec = qztest::MapSpec::open(12, 9);
    spec.setFlag(3, 3, 1);
    spec.setFlag(4, 4, 2);
    std::string file = "/tmp/qz_fuzz_script_calls.dkm";
    qztest::writeBytes(file, qztest::mapFile(spec));
    return file;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QZCBPReader* const r1 = loadedReader();
  static QZCBPReader* const r2 = loadedReader();
  if (size > 256) return 0;  // 51 calls at most
  engine::LuaEngine* script = engine::LuaEngine::defaultEngine();
  engine::ScriptEngineManager::setScriptEngine(script);
  lua_State* L = script->getLuaStack()->getLuaState();
  openScriptModules(L);
  GameMap::shareInstance()->loadFile(mapPath().c_str());
  if (luaL_loadstring(L, kDriver) == 0) {
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    tolua_pushusertype(L, r1, "QZCBPReader");
    tolua_pushusertype(L, r2, "QZCBPReader");
    lua_pcall(L, 3, 0, 0);
  }
  lua_settop(L, 0);
  engine::LuaEngine::purgeDefaultEngine();
  GameMap::freeShareInstance();
  // No frame runs here: the widgets' timers and actions a run started end
  // with it, as the scene's end would end them.
  engine::Director* director = engine::Director::sharedDirector();
  director->getScheduler()->unscheduleAll();
  director->getActionManager()->removeAllActions();
  engine::AutoreleasePool::sharedPool()->clear();
  return 0;
}
