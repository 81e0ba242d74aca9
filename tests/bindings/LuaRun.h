// Runs a chunk of Lua in a test: its first result through tostring, or
// "error: " and the error message. Also the source tree's files and the
// sweeps of GuiSweep.lua.
#pragma once

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace qztest {

inline std::string runLua(lua_State* L, const std::string& code) {
  if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
    std::string message = std::string("error: ") + lua_tostring(L, -1);
    lua_pop(L, 1);
    return message;
  }
  lua_getglobal(L, "tostring");
  lua_insert(L, -2);
  lua_call(L, 1, 1);
  std::string result = lua_tostring(L, -1);
  lua_pop(L, 1);
  return result;
}

// What a case of a table compares, exactly: runLua's text, with the chunk
// position Lua puts before an error raised with one ([string "..."]:1: )
// taken out, so a case that expects an error names its whole message and
// one that expects a result never matches an error.
inline std::string caseText(const std::string& got) {
  const std::string kError = "error: [string \"";
  if (got.compare(0, kError.size(), kError) != 0) return got;
  size_t end = got.find("\"]:", kError.size());
  if (end == std::string::npos) return got;
  end += 3;
  size_t digits = end;
  while (digits < got.size() && got[digits] >= '0' && got[digits] <= '9') ++digits;
  if (digits == end || got.compare(digits, 2, ": ") != 0) return got;
  return "error: " + got.substr(digits + 2);
}

// A file of the source tree (QZ_SOURCE_DIR), by its path from the top.
inline std::string sourceFile(const std::string& name) {
  const char* dir = std::getenv("QZ_SOURCE_DIR");
  std::ifstream in(std::string(dir ? dir : ".") + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The fragments the widget module's main package includes, in order.
inline std::vector<std::string> guiModuleFragments() {
  std::vector<std::string> texts;
  const std::string main = sourceFile("qzgame/bindings/QZGUI.pkg");
  const std::regex pfile("\\$pfile \"([^\"]+)\"");
  for (std::sregex_iterator it(main.begin(), main.end(), pfile), end; it != end; ++it)
    texts.push_back(sourceFile((*it)[1].str()));
  return texts;
}

// Loads GuiSweep.lua with the widget module's fragments into the global
// SWEEP: "" or the error.
inline std::string loadGuiSweep(lua_State* L) {
  const std::vector<std::string> texts = guiModuleFragments();
  if (texts.empty()) return "no fragments of the widget module";
  const std::string chunk = sourceFile("tests/bindings/GuiSweep.lua");
  bool loaded = luaL_loadbuffer(L, chunk.data(), chunk.size(), "GuiSweep") == 0;
  if (loaded) {
    for (const std::string& text : texts) lua_pushstring(L, text.c_str());
    loaded = lua_pcall(L, static_cast<int>(texts.size()), 1, 0) == 0;
  }
  if (!loaded) {
    std::string message = lua_tostring(L, -1);
    lua_pop(L, 1);
    return message;
  }
  lua_setglobal(L, "SWEEP");
  return "";
}

// Runs the sweep of that name of the sweep table in the global SWEEP: its
// failures, one a line, and its count.
inline std::string runSweep(lua_State* L, const char* name, int* count = nullptr) {
  std::string result = runLua(L, std::string("local f, n = SWEEP.") + name +
                                     "() return (n or 0) .. '\\n' .. table.concat(f, '\\n')");
  size_t newline = result.find('\n');
  if (count) *count = std::atoi(result.substr(0, newline).c_str());
  return newline == std::string::npos ? result : result.substr(newline + 1);
}

}  // namespace qztest
