#pragma once
// The "skill" data table of the combat tests and the skill fuzzer: its rows
// as plain records (row i is skill i), its schema, and its inflated CBP body.
#include <string>
#include <vector>

namespace combattest {

struct Cond {
  double cond = 0, value = 0, param = 0;
  bool consume = false;
};
struct Result {
  double type = 0, delay = 0, ignoreTargetDis = 0, value = 0, rate = 0, interval = 0;
  double alwaysTakeEffect = 0;
  // The keys of the kinds acting on the world.
  double id = 0, buffType = 0, timeParam = 0, timeRate = 0, effectId = 0;
};
struct Effect {
  bool always = false, sceneEffect = false;
  double delay = 0, type = 0, id = 0, keepTime = 0;
};
struct Act {
  double targetType = 0;
  std::vector<Cond> conds;
  std::vector<Result> results;
  std::vector<Effect> effects;
};
struct ActRange {
  double delay = 0, rangeCenter = 0, rangeType = 0;
  double xStart = 0, xEnd = 0, yStart = 0, yEnd = 0;
  std::vector<Act> acts;
};
struct Level {
  double singTime = 0, cooldownTime = 0;
  std::vector<Cond> spellConds, trainConds;
  std::vector<ActRange> actRange;
};
struct Skill {
  double skillType = 0, skillClass = 4, priority = 0, commonCd = 0;
  bool NormalAttackSkill = false;
  bool hasLevels = true;  // false: no "skillSubLevel" item
  std::vector<Level> levels;
};

// The schema of the "skill" table the tests write.
extern const char* const kSkillSchema;
// The table's inflated body.
std::string skillBody(const std::vector<Skill>& rows);

}  // namespace combattest
