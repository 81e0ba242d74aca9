// Costs of the generated script bindings from LuaJIT, 10^6 calls per run:
// a generated getter and setter against plain lua_CFunctions making the
// same native call, the first against the last overload of a five-form
// member, a variable of a point and of a node (read through its getter),
// a point returned by value (with its collection), DSLData reads
// over a 1,000-row table, and opening the modules (time and Lua memory);
// hot widget members against plain functions making the same calls, the
// first and the last form of a widget factory, and opening the widget
// module alone.
#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}
#include <tolua++.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/Node.h"
#include "platform/engine/ScriptEngineProtocol.h"
#include "qzgame/bindings/ScriptModules.h"
#include "qzgui/button/QZGridCtrl.h"
#include "qzgui/label/QZLabel.h"
#include "qzgui/value/QZProgressBar.h"
#include "tests/support/QZCbpWriter.h"
#include "tests/support/TempDir.h"

int tolua_probe_open(lua_State* L);

namespace {

constexpr int kCalls = 1000000;

// The same native calls as the generated Node getTag / setTag, written as
// plain functions with no checks, registered in the same class table.
int plainGetTag(lua_State* L) {
  engine::Object* object = static_cast<engine::Object*>(tolua_tousertype(L, 1, nullptr));
  lua_pushnumber(L, static_cast<engine::Node*>(object)->getTag());
  return 1;
}
int plainSetTag(lua_State* L) {
  engine::Object* object = static_cast<engine::Object*>(tolua_tousertype(L, 1, nullptr));
  static_cast<engine::Node*>(object)->setTag(static_cast<int>(lua_tonumber(L, 2)));
  return 0;
}

// The same native calls as the generated widget members below.
template <class T>
T* widgetAt(lua_State* L) {
  return static_cast<T*>(static_cast<engine::Object*>(tolua_tousertype(L, 1, nullptr)));
}
int plainGetSelectIndex(lua_State* L) {
  lua_pushnumber(L, widgetAt<QZGUI::QZGridCtrl>(L)->getSelectIndex());
  return 1;
}
int plainLabelSetString(lua_State* L) {
  widgetAt<QZGUI::QZLabel>(L)->setString(lua_tostring(L, 2));
  return 0;
}
int plainSetPercent(lua_State* L) {
  widgetAt<QZGUI::QZProgressBar>(L)->setPercent(static_cast<int>(lua_tonumber(L, 2)));
  return 0;
}

void addPlain(lua_State* L, const char* className, const char* name, lua_CFunction f) {
  tolua_beginmodule(L, nullptr);
  tolua_beginmodule(L, className);
  tolua_function(L, name, f);
  tolua_endmodule(L);
  tolua_endmodule(L);
}

// No native target: the selector the last factory forms take.
engine::SEL_CallFuncO g_noSelector = nullptr;

struct Script {
  Script() {
    engine::ScriptEngineManager::setScriptEngine(engine::LuaEngine::defaultEngine());
    L = engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
    openScriptModules(L);
    tolua_probe_open(L);
    // Beside the generated members, so that both are found the same way.
    tolua_beginmodule(L, nullptr);
    tolua_beginmodule(L, "Node");
    tolua_function(L, "plainGetTag", plainGetTag);
    tolua_function(L, "plainSetTag", plainSetTag);
    tolua_endmodule(L);
    tolua_endmodule(L);
    addPlain(L, "QZGridCtrl", "plainGetSelectIndex", plainGetSelectIndex);
    addPlain(L, "QZLabel", "plainSetString", plainLabelSetString);
    addPlain(L, "QZProgressBar", "plainSetPercent", plainSetPercent);
    tolua_pushusertype(L, &g_noSelector, "SEL_CallFuncO");
    lua_setglobal(L, "noSelector");
  }
  // A setup that keeps objects defines a global `done` that lets them go.
  ~Script() {
    lua_getglobal(L, "done");
    if (lua_isfunction(L, -1) && lua_pcall(L, 0, 0, 0) != 0)
      fprintf(stderr, "bench script: %s\n", lua_tostring(L, -1));
    lua_settop(L, 0);
    engine::LuaEngine::purgeDefaultEngine();
    engine::AutoreleasePool::sharedPool()->clear();
  }
  // Compiles `body` as a function of the loop count and keeps it.
  void prepare(const std::string& setup, const std::string& body) {
    std::string code = setup + "\nreturn function(N) for i = 1, N do " + body + " end end";
    if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
      fprintf(stderr, "bench script: %s\n", lua_tostring(L, -1));
      lua_settop(L, 0);
      lua_pushnil(L);
    }
    ref = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  bool call(int n) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushinteger(L, n);
    if (lua_pcall(L, 1, 0, 0) != 0) {
      fprintf(stderr, "bench script: %s\n", lua_tostring(L, -1));
      lua_settop(L, 0);
      return false;
    }
    return true;
  }
  lua_State* L = nullptr;
  int ref = LUA_NOREF;
};

void runCalls(benchmark::State& state, const std::string& setup, const std::string& body,
              int calls = kCalls) {
  Script script;
  script.prepare(setup, body);
  for (auto _ : state) {
    if (!script.call(calls)) {
      state.SkipWithError("script failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * calls);
}

const char kNode[] = "n = ProbeNode:create() n:retain() function done() n:release() end";

void BM_GeneratedGetter(benchmark::State& state) {
  runCalls(state, kNode, "n:getTag()");
}
void BM_PlainGetter(benchmark::State& state) {
  runCalls(state, kNode, "n:plainGetTag()");
}
void BM_GeneratedSetter(benchmark::State& state) {
  runCalls(state, kNode, "n:setTag(i)");
}
void BM_PlainSetter(benchmark::State& state) {
  runCalls(state, kNode, "n:plainSetTag(i)");
}
// A variable (read through its getter on every lookup, past the member
// cache) of a point and of a node.
void BM_PointVariableRead(benchmark::State& state) {
  runCalls(state, std::string(kNode) + " p = Point(7, 0)", "local x = p.x");
}
void BM_NodeVariableRead(benchmark::State& state) {
  runCalls(state, kNode, "local c = n.m_nCount");
}
void BM_FirstOfFiveOverloads(benchmark::State& state) {
  runCalls(state, kNode, "n:pick(8)");
}
void BM_LastOfFiveOverloads(benchmark::State& state) {
  runCalls(state, std::string(kNode) + " p = Point(7, 0)", "n:pick(nil, p)");
}
void BM_PointByValueWithCollection(benchmark::State& state) {
  Script script;
  script.prepare(kNode, "local p = n:getSpot()");
  for (auto _ : state) {
    script.call(kCalls);
    lua_gc(script.L, LUA_GCCOLLECT, 0);
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

// A 1,000-row table, array<table<int id, double v, string name>> rows; the
// setup code that loads it into `rows`, with `row` its element 500.
std::string rowsSetup() {
  static QZTempDir dir("qzbench");
  std::vector<qztest::CbpItem> rows;
  for (int i = 0; i < 1000; ++i) {
    rows.push_back(
        qztest::CbpItem::box("", {qztest::CbpItem::num("id", i), qztest::CbpItem::num("v", i * 0.5),
                                  qztest::CbpItem::str("name", "row" + std::to_string(i))}));
  }
  std::string path = dir.file("rows.cbp");
  qztest::writeBytes(path, qztest::cbpFile(qztest::cbpBody(qztest::CbpItem::box("rows", rows))));
  return "r = QZCBPReader:new() "
         "r:loadFile('array<table<int id, double v, string name>> rows', '" +
         path +
         "') rows = r:getDSLData() row = rows[500] "
         "function done() r:delete() end";
}

void BM_DSLDataField(benchmark::State& state) {
  runCalls(state, rowsSetup(), "local x = row.v");
}
void BM_DSLDataElement(benchmark::State& state) {
  runCalls(state, rowsSetup(), "local x = rows[i % 1000]");
}

// A new state with the engine's module (LuaStack::create), then the
// library's modules; Lua memory after each.
void BM_OpenModules(benchmark::State& state) {
  double engineKb = 0;
  double allKb = 0;
  for (auto _ : state) {
    engine::LuaStack* stack = engine::LuaStack::create();
    state.PauseTiming();
    engineKb = lua_gc(stack->getLuaState(), LUA_GCCOUNT, 0);
    state.ResumeTiming();
    openScriptModules(stack->getLuaState());
    state.PauseTiming();
    allKb = lua_gc(stack->getLuaState(), LUA_GCCOUNT, 0);
    delete stack;
    state.ResumeTiming();
  }
  state.counters["engine_kb"] = engineKb;
  state.counters["all_kb"] = allKb;
}

const char kGrid[] =
    "g = QZGridCtrl:create(2, 2, 1, 1, 8, 8) g:retain() function done() g:release() end";
const char kLabel[] =
    "l = QZLabel:create('12', QZTextFormat:create('Arial', 12)) l:retain() "
    "function done() l:release() end "
    "texts = {} for k = 0, 9 do texts[k] = tostring(100000 + k) end";
const char kBar[] =
    "b = QZProgressBar:create() b:retain() b:setMax(100) function done() b:release() end";

void BM_GridGetSelectIndex(benchmark::State& state) {
  runCalls(state, kGrid, "g:getSelectIndex()");
}
void BM_PlainGridGetSelectIndex(benchmark::State& state) {
  runCalls(state, kGrid, "g:plainGetSelectIndex()");
}
// Each new text is laid out and drawn again (some 65 us): 10^4 calls a run.
constexpr int kLabelCalls = 10000;
void BM_LabelSetString(benchmark::State& state) {
  runCalls(state, kLabel, "l:setString(texts[i % 10])", kLabelCalls);
}
void BM_PlainLabelSetString(benchmark::State& state) {
  runCalls(state, kLabel, "l:plainSetString(texts[i % 10])", kLabelCalls);
}
void BM_BarSetPercent(benchmark::State& state) {
  runCalls(state, kBar, "b:setPercent(i % 101)");
}
void BM_PlainBarSetPercent(benchmark::State& state) {
  runCalls(state, kBar, "b:plainSetPercent(i % 101)");
}

// Factories make autoreleased widgets: 10^4 a run, the pool drained
// between runs as the end of a frame does.
void runFactory(benchmark::State& state, const std::string& body) {
  constexpr int kMade = 10000;
  Script script;
  script.prepare("f = QZTextFormat:create('Arial', 12) f:retain() function done() f:release() end",
                 body);
  for (auto _ : state) {
    if (!script.call(kMade)) {
      state.SkipWithError("script failed");
      break;
    }
    state.PauseTiming();
    engine::AutoreleasePool::sharedPool()->clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kMade);
}
// The first form is found after the four later ones fell back.
void BM_SpriteButtonCreateFirstForm(benchmark::State& state) {
  runFactory(state, "QZSpriteButton:create()");
}
void BM_SpriteButtonCreateLastForm(benchmark::State& state) {
  runFactory(state, "QZSpriteButton:create('a', 'b', 'c', 'd', 'ok', f, nil, noSelector)");
}

// A state with the engine's module, then the widget module alone; Lua
// memory it adds.
void BM_OpenWidgetModule(benchmark::State& state) {
  double addedKb = 0;
  for (auto _ : state) {
    engine::LuaStack* stack = engine::LuaStack::create();
    state.PauseTiming();
    double before = lua_gc(stack->getLuaState(), LUA_GCCOUNT, 0);
    state.ResumeTiming();
    tolua_RegisterQZGUI_open(stack->getLuaState());
    state.PauseTiming();
    addedKb = lua_gc(stack->getLuaState(), LUA_GCCOUNT, 0) - before;
    delete stack;
    state.ResumeTiming();
  }
  state.counters["widget_kb"] = addedKb;
}

BENCHMARK(BM_GeneratedGetter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGetter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneratedSetter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSetter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointVariableRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeVariableRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstOfFiveOverloads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LastOfFiveOverloads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointByValueWithCollection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DSLDataField)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DSLDataElement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenModules)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridGetSelectIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGridGetSelectIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelSetString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLabelSetString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarSetPercent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBarSetPercent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpriteButtonCreateFirstForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpriteButtonCreateLastForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWidgetModule)->Unit(benchmark::kMicrosecond);

}  // namespace
