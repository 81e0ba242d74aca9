/*
 * Turns the rows of a test into a "monster" table on disk, a schema file and a binary data file,
 * and registers both under that name. Rows keep their order, which matters because a monster's id
 * follows from its position. An empty list still writes and registers a table, with no entries
 * under its root.
 */
#include "tests/worldsupport/MonsterTable.h"

#include "qzcore/core/qzGameDataProvider.h"
#include "tests/support/QZCbpWriter.h"
#include "tests/support/TempDir.h"

namespace worldtest {

using qztest::CbpItem;

void registerMonsterTable(const QZTempDir& dir, const std::vector<MonsterRow>& rows) {
  std::vector<CbpItem> items;
  // Fields are listed in the same order and under the same names as in the schema string below,
  // odd spellings included, so a new column has to be added in both places. The single attack
  // value fills the minimum and maximum of both physical and magic attack, and defence does
  // likewise: attack 10 gives the range 10 to 10 in each pair, which leaves no spread between the
  // bounds.
  for (const MonsterRow& r : rows)
    items.push_back(CbpItem::box(
        "", {CbpItem::str("name", r.name),
             CbpItem::num("race", r.race),
             CbpItem::num("entityType", r.entityType),
             CbpItem::num("level", r.level),
             CbpItem::num("nMoveOneSlotTime", r.nMoveOneSlotTime),
             CbpItem::num("nAttackSpeed", r.nAttackSpeed),
             CbpItem::num("monsterType", r.monsterType),
             CbpItem::num("modelid", r.modelid),
             CbpItem::num("nMaxHp", r.nMaxHp),
             CbpItem::num("nMaxMp", r.nMaxMp),
             CbpItem::num("modelsize", r.modelsize),
             CbpItem::num("actionid", r.actionid),
             CbpItem::num("weaponid", r.weaponid),
             CbpItem::num("swingid", r.swingid),
             CbpItem::num("nPhysicalAttackMin", r.attack),
             CbpItem::num("nPhysicalAttackMax", r.attack),
             CbpItem::num("nMagicAttackMin", r.attack),
             CbpItem::num("nMagicAttackMax", r.attack),
             CbpItem::num("nHysicalDefenceMin", r.defence),
             CbpItem::num("nHysicalDefenceMax", r.defence),
             CbpItem::num("nMagicDefenceMin", r.defence),
             CbpItem::num("nMagicDefenceMax", r.defence),
             CbpItem::num("nHitrate", r.nHitrate),
             CbpItem::num("fMagicHitRate", r.fMagicHitRate),
             CbpItem::num("attackInterval", r.attackInterval),
             CbpItem::num("aiConfigId", r.aiConfigId),
             CbpItem::box("flags", {CbpItem::boolean("CanAttackMonster", r.CanAttackMonster),
                                    CbpItem::boolean("DenyMove", r.DenyMove)})}));
  // The two booleans sit in a nested flags table, matching the inner box built for each row; all
  // other columns are plain strings or doubles.
  std::string dsl =
      dir.write("tables/monster.dsl",
                "array<table<string name, double race, double entityType, double level,"
                " double nMoveOneSlotTime, double nAttackSpeed, double monsterType, double modelid,"
                " double nMaxHp, double nMaxMp, double modelsize, double actionid, double weaponid,"
                " double swingid, double nPhysicalAttackMin, double nPhysicalAttackMax,"
                " double nMagicAttackMin, double nMagicAttackMax, double nHysicalDefenceMin,"
                " double nHysicalDefenceMax, double nMagicDefenceMin, double nMagicDefenceMax,"
                " double nHitrate, double fMagicHitRate, double attackInterval,"
                " double aiConfigId, table<bool CanAttackMonster, bool DenyMove> flags>> root");
  // The items are wrapped in a box named root because the schema declares its outer array under
  // that name.
  std::string cbp = dir.write("tables/monster.cbp",
                              qztest::cbpFile(qztest::cbpBody(CbpItem::box("root", items))));
  QZGameDataProvider::shareInstance()->addDataProvider("monster", dsl.c_str(), cbp.c_str());
}

}  // namespace worldtest
