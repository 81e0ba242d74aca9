/*
 * Follows a fight by polling: one list holds the player and the monsters, and each frame their HP,
 * deaths and buffs are compared with what the frame before left there. The first hit, fire and
 * death queue captures on the phase's own frame count. The caller begins the fight, calls onFrame
 * once a frame until it returns false, then calls end, which gives back the references; the
 * destructor does so too.
 */
#include "WorldFightPhase.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/engine/Array.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/combat/CBuffSystem.h"
#include "qzgame/combat/CSkillSubSystem.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/player/LocalPlayer.h"
#include "qzgame/world/QZGameWorld.h"

namespace qzhost {

namespace {

// Where the monsters of the fight stand, from the player's cell, inside
// their watch distance.
const int kPlaces[][2] = {{4, 1}, {-3, 3}};

// Frames after the moment its capture waits for: the damage number has
// risen, the fire burns, the dying monster lies down.
constexpr int kHitCaptureDelay = 6;
constexpr int kFireCaptureDelay = 60;
constexpr int kDeathCaptureDelay = 24;

QZGameWorld* world() {
  return QZGameWorld::shareInstance();
}

}  // namespace

WorldFightPhase::WorldFightPhase(CaptureRequest capture) : m_Capture(std::move(capture)) {}

WorldFightPhase::~WorldFightPhase() {
  end();
}

bool WorldFightPhase::begin(LocalPlayer* pPlayer, uint32_t nNow) {
  // Drops the actors of a fight still running before the counters are cleared.
  end();
  m_Counters = FightCounters();
  m_bHitSeen = m_bFireSeen = m_bDeathSeen = false;
  if (pPlayer == nullptr || pPlayer->isDied()) {
    std::printf("world: no living local player to fight with\n");
    return false;
  }
  pPlayer->stopAction();
  pPlayer->abortFindPath();
  pPlayer->setLocalLogic(true);

  // The player's fighting values, as the login's property record gives them.
  QZActorProperty prop;
  prop.nPhysicalAttackMin = prop.nPhysicalAttackMax = 100;
  prop.nMagicAttackMin = prop.nMagicAttackMax = 100;
  prop.nHysicalDefenceMin = prop.nHysicalDefenceMax = 5;
  prop.nMagicDefenceMin = prop.nMagicDefenceMax = 5;
  prop.fHitrate = 100;
  prop.fDogerate = 0;
  prop.fMagicHitRate = 1.0f;
  prop.nCrit = 0;
  world()->doPropertyChange(0, prop);
  // Its skills, as the skill panel's script would set them up.
  CSkillSubSystem* pSkills = pPlayer->getSkillSystem();
  if (pSkills != nullptr) {
    pSkills->LearnSkill(kFightSkill, 1, false);
    pSkills->LearnSkill(kNormalSkill, 1, false);
    pPlayer->addFightSkill(pSkills->GetSkillInfoPtr(kFightSkill));
    pPlayer->addNormalSkill(pSkills->GetSkillInfoPtr(kNormalSkill));
  }

  m_pPlayer = pPlayer;
  m_pPlayer->retain();
  // The player must be watched first, since onFrame knows it by index 0 and treats the rest as
  // monsters.
  watch(pPlayer);
  // With the player bound for 50,50 the wanted cells are 54,51 and 47,53; freeCell may shift them,
  // and a place without a free cell is skipped.
  for (const auto& place : kPlaces) {
    int x = pPlayer->getDestX() + place[0], y = pPlayer->getDestY() + place[1];
    if (!freeCell(x, y)) continue;
    BaseActor* pMonster = world()->createEntityByConfig(kMonsterId, x, y);
    if (pMonster == nullptr) continue;
    watch(pMonster);
    ++m_Counters.monsters;
  }
  if (m_Counters.monsters == 0) {
    std::printf("world: no monster of row %d could be made around %d,%d\n", kMonsterId,
                pPlayer->getDestX(), pPlayer->getDestY());
    end();
    return false;
  }
  // Unsigned subtraction keeps the elapsed time right when the clock wraps: start 4294967000 and
  // now 704 give 1000.
  m_nStart = nNow;
  m_nFrame = 0;
  // Comes after the watching, so the HP baselines are taken before the player attacks.
  pPlayer->startAutoFight();
  return true;
}

// Searches growing squares around the wanted cell, up to 3 cells away, and writes the first free
// one back into x and y. If 54,51 is taken, 53,50 is tried next. On failure x and y keep their
// values.
bool WorldFightPhase::freeCell(int& x, int& y) const {
  GameMap* pMap = GameMap::shareInstance();
  for (int r = 0; r <= 3; ++r)
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        const int cx = x + dx, cy = y + dy;
        // Negative cells must go before the casts below, where -1 would become 65535.
        if (cx < 0 || cy < 0 || !pMap->isMoveable(cx, cy)) continue;
        if (world()->findActorByXY(uint16_t(cx), uint16_t(cy)) != nullptr) continue;
        x = cx;
        y = cy;
        return true;
      }
  return false;
}

void WorldFightPhase::watch(BaseActor* pActor) {
  pActor->retain();
  m_vFighters.push_back(Fighter{pActor, pActor->getHP(), pActor->isDied(), false});
}

// Counted from the current frame: a delay of 6 asked for in frame 40 falls due in frame 46.
void WorldFightPhase::captureLater(int nFrames, const std::string& name) {
  m_vCaptures.push_back(PendingCapture{m_nFrame + nFrames, name});
}

bool WorldFightPhase::onFrame(uint32_t nNow) {
  if (m_pPlayer == nullptr) return false;
  ++m_nFrame;
  bool bMonsterHit = false, bAllDead = true;
  for (size_t i = 0; i < m_vFighters.size(); ++i) {
    Fighter& f = m_vFighters[i];
    const int hp = f.actor->getHP();
    // A hit is a drop in HP between two frames, so several blows within one frame count once and
    // healing only moves the baseline: 100, 80, 90, 85 makes two hits.
    if (hp < f.hp) {
      ++m_Counters.hits;
      if (i > 0) bMonsterHit = true;
    }
    f.hp = hp;
    if (i == 0) continue;
    if (!f.buffed && f.actor->getBuffSystem() != nullptr && f.actor->getBuffSystem()->Count() > 0) {
      f.buffed = true;
      ++m_Counters.buffs;
    }
    if (!f.dead && f.actor->isDied()) {
      f.dead = true;
      ++m_Counters.deaths;
      if (!m_bDeathSeen) {
        m_bDeathSeen = true;
        captureLater(kDeathCaptureDelay, "fight-death.png");
      }
    }
    bAllDead = bAllDead && f.dead;
  }
  if (bMonsterHit && !m_bHitSeen) {
    m_bHitSeen = true;
    captureLater(kHitCaptureDelay, "fight-first-hit.png");
  }
  // Fires are told apart by address alone, and each address counts once per fight.
  for (engine::Object* pFire : *world()->getFires()) {
    if (std::find(m_vFires.begin(), m_vFires.end(), pFire) != m_vFires.end()) continue;
    m_vFires.push_back(pFire);  // compared only, never used
    ++m_Counters.fires;
    if (!m_bFireSeen) {
      m_bFireSeen = true;
      captureLater(kFireCaptureDelay, "fight-fire.png");
    }
  }
  m_Counters.playerHp = m_pPlayer->getHP();
  m_Counters.playerDied = m_pPlayer->isDied();

  // The index stays put after an erase, because the next entry has moved into its place.
  for (size_t i = 0; i < m_vCaptures.size();) {
    if (m_vCaptures[i].frame > m_nFrame) {
      ++i;
      continue;
    }
    if (m_Capture) m_Capture(m_vCaptures[i].name);
    m_vCaptures.erase(m_vCaptures.begin() + long(i));
  }
  // The fight is over once the last capture it waits for is taken.
  const bool bOver = bAllDead || m_Counters.playerDied || nNow - m_nStart >= kLongestMs;
  // Captures can outlast the fight: if its last monster is also the first to die, in frame 200,
  // and nothing later is queued, this stays true until the picture is asked for in frame 224.
  return !(bOver && m_vCaptures.empty());
}

// May be called repeatedly or without a fight. The player was retained twice, here and in its list
// entry, and both references are released. Captures still queued are dropped, but the counters
// stay readable.
void WorldFightPhase::end() {
  if (m_pPlayer != nullptr) {
    m_pPlayer->stopAutoFight();
    m_pPlayer->setLocalLogic(false);
    m_pPlayer->release();
    m_pPlayer = nullptr;
  }
  for (Fighter& f : m_vFighters) f.actor->release();
  m_vFighters.clear();
  m_vCaptures.clear();
  m_vFires.clear();
}

}  // namespace qzhost
