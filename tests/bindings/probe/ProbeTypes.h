// Test-only classes of every shape the binding frame handles, bound by the
// probe package (Probe.pkg) through the same generator and hooks as the
// library's modules.
#pragma once

#include <string>

#include "platform/engine/Geometry.h"
#include "platform/engine/Node.h"
#include "platform/engine/ScriptBinding.h"

namespace probe {

// An engine object whose engine base comes first.
class ProbeNode : public engine::Node {
 public:
  enum { kProbeLimit = 7 };

  ProbeNode();
  ~ProbeNode() override;
  static ProbeNode* create();

  int m_nCount = 0;
  engine::Point m_obSpot;

  // Five forms; the script tries the last declared first.
  std::string pick(int n);
  std::string pick(const char* s, int n);
  std::string pick(bool b, int n, int m);
  std::string pick(const engine::Point& p);
  std::string pick(ProbeNode* other, const engine::Point& p);

  // Defaults: n [-1], b [true], s [none].
  std::string withDefaults(int n = -1, bool b = true, const char* s = nullptr);
  // The text by modifiable reference comes back as an extra result.
  int appendBang(std::string& text);
  std::string describe(const char* s);
  std::string describeNode(ProbeNode* other);
  std::string describeFlag(bool b);
  engine::Point getSpot() const { return m_obSpot; }
  const engine::Point& spotRef() const { return m_obSpot; }
  void setSpot(const engine::Point& p) { m_obSpot = p; }

  int echoInt(int n) { return n; }
  unsigned int echoUnsigned(unsigned int n) { return n; }
  unsigned char echoByte(unsigned char n) { return n; }
  short echoShort(short n) { return n; }

  // The handler is kept by id: replaced or dropped, the old id is removed.
  void setHandler(int handler);
  void dropHandler();
  int getHandler() const { return m_nHandler; }
  // Calls the handler with (self, n); its first result as an int.
  int fire(int n);

  static int twice(int n) { return 2 * n; }
  static int liveCount();

 private:
  int m_nHandler = 0;
};

class ProbeMixin {
 public:
  virtual ~ProbeMixin() = default;
  int m_nMixin = 41;
};

// An engine object whose engine base is the second base.
class ProbeSecond : public ProbeMixin, public engine::Node {
 public:
  ProbeSecond();
  ~ProbeSecond() override;
  static ProbeSecond* create();
  int mixinValue() const { return m_nMixin + 1; }
  static int liveCount();
};

// A plain class: `delete` and collection destroy it.
class ProbePlain {
 public:
  ProbePlain();
  explicit ProbePlain(int value);
  ~ProbePlain();
  int m_nValue = 0;
  int getValue() const { return m_nValue; }
  static int liveCount();
};

// A pooled class: the script's `delete` and collection hand it back to its
// pool (its own delete policy).
class ProbePooled {
 public:
  ProbePooled() = default;
  int m_nValue = 0;
  // A pooled object the script does not own.
  static ProbePooled* take();
  static void giveBack(ProbePooled* p);
  static int returnedCount();
};

}  // namespace probe

namespace engine {
namespace script {
template <>
struct DeletePolicy<probe::ProbePooled> {
  static void destroy(lua_State* L, probe::ProbePooled* p) {
    (void)L;
    probe::ProbePooled::giveBack(p);
  }
};
}  // namespace script
}  // namespace engine
