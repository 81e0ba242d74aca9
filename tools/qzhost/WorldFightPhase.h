// The world demo's local fight, after the server's scene: the host switches
// the local-logic mode on, gives the local player its fighting values (a
// property record, as the login would) and its skills (as the skill panel's
// script would), makes monsters from their "monster" rows (which name their
// "ai" rows) around it and lets its automatic fighting take them on while
// their AI fights back. It counts the hits and deaths and asks for captures
// a few frames after the first local hit, the first fire and the first
// death, so that the numbers, the burning cell and the dying monster show.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class BaseActor;
class LocalPlayer;

namespace qzhost {

struct FightCounters {
  int monsters = 0;  // made for the fight
  int hits = 0;      // HP losses of the fighters (the player's and the monsters')
  int deaths = 0;    // monsters of the fight that died
  int fires = 0;     // burning cells lit
  int buffs = 0;     // monsters that carried a buff
  int playerHp = 0;  // at the end
  bool playerDied = false;
};

class WorldFightPhase {
 public:
  // Asked for a capture under that name; the caller writes it once the frame
  // is drawn.
  using CaptureRequest = std::function<void(const std::string& name)>;

  // The fight's table rows (tools/assets2/world-tables).
  static constexpr int kMonsterId = 3;           // "monster" row of the fighting wolves
  static constexpr int kFightSkill = 2;          // the player's strike: damage, tint, fire
  static constexpr int kNormalSkill = 3;         // the player's normal attack
  static constexpr uint32_t kLongestMs = 20000;  // world time the fight may take

  explicit WorldFightPhase(CaptureRequest capture);
  ~WorldFightPhase();
  WorldFightPhase(const WorldFightPhase&) = delete;
  WorldFightPhase& operator=(const WorldFightPhase&) = delete;

  // Starts the fight around the player at world time now; false with a line
  // when no monster could be made.
  bool begin(LocalPlayer* pPlayer, uint32_t nNow);
  // After each frame the world ticked in; false once the fight is over
  // (every monster dead, the player dead or the time up).
  bool onFrame(uint32_t nNow);
  // Automatic fighting and local logic off; the monsters stay where they are.
  void end();

  bool running() const { return m_pPlayer != nullptr; }
  // A local hit landed and a monster died.
  bool fought() const { return m_Counters.hits > 0 && m_Counters.deaths > 0; }
  const FightCounters& counters() const { return m_Counters; }

 private:
  struct Fighter {
    BaseActor* actor;  // retained
    int hp;
    bool dead;
    bool buffed;
  };
  struct PendingCapture {
    int frame;
    std::string name;
  };
  bool freeCell(int& x, int& y) const;
  void watch(BaseActor* pActor);
  void captureLater(int nFrames, const std::string& name);

  CaptureRequest m_Capture;
  LocalPlayer* m_pPlayer = nullptr;  // retained while the fight runs
  std::vector<Fighter> m_vFighters;  // the player first
  std::vector<PendingCapture> m_vCaptures;
  std::vector<const void*> m_vFires;  // the fires seen lit
  FightCounters m_Counters;
  uint32_t m_nStart = 0;
  int m_nFrame = 0;
  bool m_bHitSeen = false, m_bFireSeen = false, m_bDeathSeen = false;
};

}  // namespace qzhost
