/*
 * Builds the "ai" table from plain records and hands it to the data provider as files: aiBody
 * nests each row's numbers, skills and path as CBP items, and registerAiTable writes that body
 * beside the schema and registers the pair. The items repeat the schema's field names in the
 * schema's order, so a new field has to go into both.
 */
#include "tests/combat/support/AiTable.h"

#include "qzcore/core/qzGameDataProvider.h"
#include "tests/support/QZCbpWriter.h"
#include "tests/support/TempDir.h"

namespace combattest {

using qztest::CbpItem;

const char* const kAiSchema =
    "array<table<double aiType, double moveStopInterval, double watchDistance,"
    " double checkenemyInterval, array<table<double id, double level, double event,"
    " bool autoCD>> skills, array<double> movePath, double transferDis,"
    " double battleFollowDis>> root";

namespace {

// Only the box is named, its elements are not: a path {3, 4} becomes two unnamed numbers inside
// movePath. An empty vector still writes its box, so the field is present in each row.
CbpItem numbersOf(const std::string& name, const std::vector<double>& v) {
  std::vector<CbpItem> items;
  for (double d : v) items.push_back(CbpItem::num("", d));
  return CbpItem::box(name, items);
}

CbpItem skillsOf(const std::vector<AiSkill>& v) {
  std::vector<CbpItem> items;
  for (const AiSkill& k : v)
    items.push_back(
        CbpItem::box("", {CbpItem::num("id", k.id), CbpItem::num("level", k.level),
                          CbpItem::num("event", k.event), CbpItem::boolean("autoCD", k.autoCD)}));
  return CbpItem::box("skills", items);
}

}  // namespace

std::string aiBody(const std::vector<AiRow>& rows) {
  std::vector<CbpItem> items;
  for (const AiRow& r : rows)
    items.push_back(CbpItem::box(
        "", {CbpItem::num("aiType", r.aiType), CbpItem::num("moveStopInterval", r.moveStopInterval),
             CbpItem::num("watchDistance", r.watchDistance),
             CbpItem::num("checkenemyInterval", r.checkenemyInterval), skillsOf(r.skills),
             numbersOf("movePath", r.movePath), CbpItem::num("transferDis", r.transferDis),
             CbpItem::num("battleFollowDis", r.battleFollowDis)}));
  return qztest::cbpBody(CbpItem::box("root", items));
}

void registerAiTable(const QZTempDir& dir, const std::vector<AiRow>& rows) {
  std::string dsl = dir.write("tables/ai.dsl", kAiSchema);
  // aiBody gives the bare body; cbpFile makes the file's content from it.
  std::string cbp = dir.write("tables/ai.cbp", qztest::cbpFile(aiBody(rows)));
  QZGameDataProvider::shareInstance()->addDataProvider("ai", dsl.c_str(), cbp.c_str());
}

}  // namespace combattest
