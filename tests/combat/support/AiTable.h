#pragma once
// The "ai" data table of the monster AI tests and the combat fuzzer: its rows
// as plain records (row i is AI configuration i), its schema, and its
// inflated CBP body.
#include <string>
#include <vector>

class QZTempDir;

namespace combattest {

struct AiSkill {
  double id = 0, level = 1, event = 0;
  bool autoCD = false;
};
struct AiRow {
  double aiType = 0, moveStopInterval = 0, watchDistance = 8, checkenemyInterval = 0;
  std::vector<AiSkill> skills;
  std::vector<double> movePath;
  double transferDis = 0, battleFollowDis = 0;
};

// The schema of the "ai" table the tests write.
extern const char* const kAiSchema;
// The table's inflated body.
std::string aiBody(const std::vector<AiRow>& rows);
// Writes tables/ai.dsl and .cbp into the folder and registers "ai".
void registerAiTable(const QZTempDir& dir, const std::vector<AiRow>& rows);

}  // namespace combattest
