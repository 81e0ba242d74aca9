// A crowd of actors on the headless view, shared by the drawing tests and
// the character benchmarks: the UI atlases, a map, an action table and
// solid-colour animation packages for humans (body, weapon, wing, mount)
// and monsters; players with names and guilds, monsters with names, or
// base actors; and a layer of 300 of them with HP bars, shadows and damage
// numbers, or HP bars alone.
#pragma once

#include <cstdint>

#include "tests/core/TestCoreApp.h"
#include "tests/support/TempDir.h"

namespace engine {
class Node;
}
class BaseActor;
class Human;
class StdMonster;

namespace rendertest {

class ActorCrowd {
 public:
  enum Kind { kHumans, kMonsters, kBaseActors };

  // The shared view of 512 x 512 (made when there is none) and its 2D
  // projection, the atlases, map, table and packages.
  ActorCrowd();
  ~ActorCrowd();
  ActorCrowd(const ActorCrowd&) = delete;
  ActorCrowd& operator=(const ActorCrowd&) = delete;

  Human* human(uint64_t id, const char* name);
  StdMonster* monster(uint64_t id, const char* name);
  // The actor of the kind; base actors show the same body movie and name
  // as the monsters, without the classes' own nodes.
  BaseActor* makeActor(Kind kind, uint64_t id);
  // A retained node of 300 actors in a grid of 20 x 15: humans and monsters
  // in turn (or base actors only), each idle in its own direction. With
  // `fighting`, each shows its HP bar at 60 % and a damage number.
  engine::Node* crowd(bool baseActors, bool fighting);
  // The same crowd with the HP bars at 60 % and no damage numbers.
  engine::Node* crowdWithBars(bool baseActors);

  qztest::TestCoreApp& app() { return m_app; }

 private:
  engine::Node* makeCrowd(bool baseActors, bool bars, bool digits);

  QZTempDir m_dir{"qz_actor_crowd"};
  qztest::TestCoreApp m_app;
};

}  // namespace rendertest
