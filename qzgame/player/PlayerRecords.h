#pragma once
// The script-visible records of the local player's moving: one pending cell
// step, what to do when a path ends, and a location a script keeps for a
// path (no native use).
#include <cstdint>
#include <string>

// One cell step: a walk of one cell or a run of two.
struct MoveAction {
  int32_t action = 0;  // 1 walk, 2 run
  int32_t nID = 0;     // 0 walk, 1 run
  int32_t nDir = 0;    // 0-7
  int32_t nStep = 0;   // cells: 1 walk, 2 run
  int32_t nSpeed = 0;  // duration of the step, ms
  int32_t targetX = 0;
  int32_t targetY = 0;
};

// What the player does when a path ends.
struct PathEndAction {
  enum Type : uint8_t {
    kPickUp = 1,          // pick up m_nItemId
    kFightActor = 3,      // select m_nTargetRecog and fight automatically
    kTalkOrFight = 4,     // talk to the NPC m_szName, or fight the nearest actor of that name
    kAutoFight = 5,       // fight automatically
    kPickUpAndFight = 7,  // pick up, then fight automatically
    kNone = 255,
  };

  PathEndAction() = default;
  PathEndAction(const PathEndAction& other) { *this = other; }
  // Copies the type, name, item and actor; the link flag stays.
  PathEndAction& operator=(const PathEndAction& other) {
    m_nTargetRecog = other.m_nTargetRecog;
    m_szName = other.m_szName;
    m_nItemId = other.m_nItemId;
    m_nAction = other.m_nAction;
    return *this;
  }

  unsigned long long m_nTargetRecog = 0;
  std::string m_szName;
  uint32_t m_nItemId = 0;
  uint8_t m_nAction = kNone;
  // Set on the caller's record when the path leads to a map link first.
  bool isLinkPoint = false;
};

// A place a script remembers for a path, possibly on another map.
struct PathLocation {
  std::string sAcrossLocationMap;
  int nLocationX = 0;
  int nLocationY = 0;
  int nAcrossLocationX = 0;
  int nAcrossLocationY = 0;
  PathEndAction ArrivedAction;
};
