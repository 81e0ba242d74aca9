#pragma once
// One-off effect movies for the scripts: animation id of "clientdata/effect"
// or "skilleffect", loaded asynchronously when not yet in memory, placed at
// the position, played loops times (below 1: without end) at interval ms a
// frame and removed from their parent when done.
//
// The parent: the given node; without one, the normal layer of the
// user-interface stack (toUI, above its children) or the map's display
// container. With neither, no movie is made (null and a log line). The
// movie returned belongs to its parent; keep the pointer only while it
// plays.
#include "platform/engine/Geometry.h"

class MDPMovie;
namespace engine {
class Node;
}

constexpr const char* MDP_EFFECT = "clientdata/effect";
constexpr const char* MDP_SKILL_EFFECT = "skilleffect";

class QZMDPMovieMgr {
 public:
  static MDPMovie* playMDPMovie(int id, const engine::Point& position, engine::Node* parent,
                                int loops, int interval, bool toUI);
  static MDPMovie* playSkillMDPMovie(int id, const engine::Point& position, engine::Node* parent,
                                     int loops, int interval, bool toUI);

 private:
  static MDPMovie* playFrom(const char* package, int id, const engine::Point& position,
                            engine::Node* parent, int loops, int interval, bool toUI);
};
