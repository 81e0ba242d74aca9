/*
 * Implements the probe classes so that tests can observe lifetimes and argument passing from
 * outside. Constructors and destructors keep live counts, while the text methods return strings
 * that show which overload ran and what it received. Engine objects come from create()
 * autoreleased, and pooled objects end in a list that owns them.
 */
#include "tests/bindings/probe/ProbeTypes.h"

#include <memory>
#include <vector>

#include "platform/engine/LuaEngine.h"
#include "platform/engine/ScriptEngineProtocol.h"

namespace probe {

namespace {
int g_nodes = 0;
int g_seconds = 0;
int g_plains = 0;
int g_returned = 0;
// Owns what was given back, so these objects stay alive until the program ends.
std::vector<std::unique_ptr<ProbePooled>> g_pool;

// Hands back the same pointer with its derived type; a caller that keeps the object must retain
// it.
template <class T>
T* autoreleased(T* object) {
  object->autorelease();
  return object;
}
}  // namespace

ProbeNode::ProbeNode() {
  ++g_nodes;
}
ProbeNode::~ProbeNode() {
  dropHandler();
  --g_nodes;
}
ProbeNode* ProbeNode::create() {
  return autoreleased(new ProbeNode());
}
int ProbeNode::liveCount() {
  return g_nodes;
}

std::string ProbeNode::pick(int n) {
  return "int " + std::to_string(n);
}
std::string ProbeNode::pick(const char* s, int n) {
  return std::string("string ") + (s ? s : "(none)") + " " + std::to_string(n);
}
// Reports the sum, so pick(true, 2, 3) gives "bool true 5".
std::string ProbeNode::pick(bool b, int n, int m) {
  return std::string("bool ") + (b ? "true" : "false") + " " + std::to_string(n + m);
}
// The casts drop fractions: (3.7, 4) reads "point 3,4".
std::string ProbeNode::pick(const engine::Point& p) {
  return "point " + std::to_string(static_cast<int>(p.x)) + "," +
         std::to_string(static_cast<int>(p.y));
}
std::string ProbeNode::pick(ProbeNode* other, const engine::Point& p) {
  return std::string(other ? "node " : "no node ") + std::to_string(static_cast<int>(p.x));
}

std::string ProbeNode::withDefaults(int n, bool b, const char* s) {
  return std::to_string(n) + (b ? " true " : " false ") + (s ? s : "(none)");
}

// Changes the caller's string and returns its new length: "abc" becomes "abc!" and gives 4.
int ProbeNode::appendBang(std::string& text) {
  text += "!";
  return static_cast<int>(text.size());
}

std::string ProbeNode::describe(const char* s) {
  return s ? std::string("text ") + s : "no text";
}
std::string ProbeNode::describeNode(ProbeNode* other) {
  if (!other) return "no node";
  return "node " + std::to_string(other->m_nCount);
}
std::string ProbeNode::describeFlag(bool b) {
  return b ? "true" : "false";
}

void ProbeNode::setHandler(int handler) {
  dropHandler();
  m_nHandler = handler;
}

// Clearing the id makes a second call do nothing. Without a script engine the id is just
// forgotten.
void ProbeNode::dropHandler() {
  if (m_nHandler == 0) return;
  if (engine::ScriptEngineProtocol* script = engine::ScriptEngineManager::getScriptEngine()) {
    script->removeScriptHandler(m_nHandler);
  }
  m_nHandler = 0;
}

// Pushes self before n, the order the handler receives them; the 2 is that argument count. Without
// a handler it returns 0.
int ProbeNode::fire(int n) {
  if (m_nHandler == 0) return 0;
  engine::LuaStack* stack = engine::LuaEngine::defaultEngine()->getLuaStack();
  stack->pushObject(this, "ProbeNode");
  stack->pushInt(n);
  return stack->executeFunctionByHandler(m_nHandler, 2);
}

ProbeSecond::ProbeSecond() {
  ++g_seconds;
}
ProbeSecond::~ProbeSecond() {
  --g_seconds;
}
ProbeSecond* ProbeSecond::create() {
  return autoreleased(new ProbeSecond());
}
int ProbeSecond::liveCount() {
  return g_seconds;
}

ProbePlain::ProbePlain() {
  ++g_plains;
}
ProbePlain::ProbePlain(int value) : m_nValue(value) {
  ++g_plains;
}
ProbePlain::~ProbePlain() {
  --g_plains;
}
int ProbePlain::liveCount() {
  return g_plains;
}

ProbePooled* ProbePooled::take() {
  static ProbePooled s_shared;
  return &s_shared;
}
// Takes ownership, so p must come from new; the static object of take() must not arrive here.
void ProbePooled::giveBack(ProbePooled* p) {
  ++g_returned;
  g_pool.emplace_back(p);
}
int ProbePooled::returnedCount() {
  return g_returned;
}

}  // namespace probe
