#pragma once
// The "monster" data table of the world and combat tests (and the AI
// benchmarks): its rows as plain records, written as a real CBP file with
// its schema and registered with the data provider.
#include <string>
#include <vector>

class QZTempDir;

namespace worldtest {

struct MonsterRow {
  std::string name = "wolf";
  double race = 1, entityType = 0, level = 7, nMoveOneSlotTime = 600, nAttackSpeed = 900;
  double monsterType = 0, modelid = 3, nMaxHp = 500, nMaxMp = 50, modelsize = 150, actionid = 2;
  double weaponid = 0, swingid = 0;
  // What a row configures for the local-logic combat: attack and defence
  // (each range min = max), hit rates, the attack interval and the "ai" row.
  double attack = 0, defence = 0, nHitrate = 0, fMagicHitRate = 0, attackInterval = 0;
  double aiConfigId = 0;
  // The row's "flags".
  bool CanAttackMonster = false, DenyMove = false;
};

// Writes tables/monster.dsl and .cbp into the folder and registers
// "monster" (row i is monster id i + 1).
void registerMonsterTable(const QZTempDir& dir, const std::vector<MonsterRow>& rows);

}  // namespace worldtest
