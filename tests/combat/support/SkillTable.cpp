/*
 * Turns plain skill records into the inflated body of a CBP table, and holds the schema text such
 * a body is decoded with. skillBody walks the rows and passes the nested records down through
 * levelItem, rangeItem and actItem, while listOf wraps each nested vector in a named box. Builders
 * and schema are tied by item names and kinds, so a key renamed in one has to be renamed in the
 * other.
 */
#include "tests/combat/support/SkillTable.h"

#include "tests/support/QZCbpWriter.h"

namespace combattest {

using qztest::CbpItem;

// The reader skips items that the schema does not declare, so a scalar key missing or misspelt
// here loses its value without an error. The element tables have no name after their closing
// bracket, which is why the builders give their element boxes an empty name.
const char* const kSkillSchema =
    "array<table<double skillType, double skillClass, double priority, double commonCd,"
    " bool NormalAttackSkill,"
    " array<table<double singTime, double cooldownTime,"
    " array<table<double cond, double value, double param, bool consume>> spellConds,"
    " array<table<double cond, double value>> trainConds,"
    " array<table<double delay, double rangeCenter, double rangeType, double xStart,"
    " double xEnd, double yStart, double yEnd,"
    " array<table<double targetType,"
    " array<table<double cond, double value, double param>> conds,"
    " array<table<double type, double delay, double ignoreTargetDis, double value, double rate,"
    " double interval, double alwaysTakeEffect, double id, double buffType, double timeParam,"
    " double timeRate, double effectId>> results,"
    " array<table<bool always, bool sceneEffect, double delay, double type, double id,"
    " double keepTime>> specialEffects>> acts>> actRange>> skillSubLevel>> root";

namespace {

// Serves all three condition lists, though only spellConds declares consume, and trainConds lacks
// param as well. The extra items are skipped on reading.
CbpItem condItem(const Cond& c) {
  return CbpItem::box("", {CbpItem::num("cond", c.cond), CbpItem::num("value", c.value),
                           CbpItem::num("param", c.param), CbpItem::boolean("consume", c.consume)});
}

// Keeps the vector's order, so element i becomes child i. An empty vector still writes its box,
// with no children.
template <typename T, typename F>
CbpItem listOf(const std::string& name, const std::vector<T>& v, F f) {
  std::vector<CbpItem> items;
  for (const T& t : v) items.push_back(f(t));
  return CbpItem::box(name, items);
}

CbpItem actItem(const Act& a) {
  return CbpItem::box(
      "",
      {CbpItem::num("targetType", a.targetType), listOf("conds", a.conds, condItem),
       listOf("results", a.results,
              [](const Result& r) {
                return CbpItem::box(
                    "",
                    {CbpItem::num("type", r.type), CbpItem::num("delay", r.delay),
                     CbpItem::num("ignoreTargetDis", r.ignoreTargetDis),
                     CbpItem::num("value", r.value), CbpItem::num("rate", r.rate),
                     CbpItem::num("interval", r.interval),
                     CbpItem::num("alwaysTakeEffect", r.alwaysTakeEffect), CbpItem::num("id", r.id),
                     CbpItem::num("buffType", r.buffType), CbpItem::num("timeParam", r.timeParam),
                     CbpItem::num("timeRate", r.timeRate), CbpItem::num("effectId", r.effectId)});
              }),
       listOf("specialEffects", a.effects, [](const Effect& e) {
         // The table calls this list specialEffects, the record calls it effects; the item name
         // has to follow the schema.
         return CbpItem::box("", {CbpItem::boolean("always", e.always),
                                  CbpItem::boolean("sceneEffect", e.sceneEffect),
                                  CbpItem::num("delay", e.delay), CbpItem::num("type", e.type),
                                  CbpItem::num("id", e.id), CbpItem::num("keepTime", e.keepTime)});
       })});
}

CbpItem rangeItem(const ActRange& r) {
  return CbpItem::box("",
                      {CbpItem::num("delay", r.delay), CbpItem::num("rangeCenter", r.rangeCenter),
                       CbpItem::num("rangeType", r.rangeType), CbpItem::num("xStart", r.xStart),
                       CbpItem::num("xEnd", r.xEnd), CbpItem::num("yStart", r.yStart),
                       CbpItem::num("yEnd", r.yEnd), listOf("acts", r.acts, actItem)});
}

CbpItem levelItem(const Level& l) {
  return CbpItem::box(
      "",
      {CbpItem::num("singTime", l.singTime), CbpItem::num("cooldownTime", l.cooldownTime),
       listOf("spellConds", l.spellConds, condItem), listOf("trainConds", l.trainConds, condItem),
       listOf("actRange", l.actRange, rangeItem)});
}

}  // namespace

// No row is dropped or sorted, because a skill's number is its position below root.
std::string skillBody(const std::vector<Skill>& rows) {
  std::vector<CbpItem> items;
  for (const Skill& s : rows) {
    std::vector<CbpItem> fields = {
        CbpItem::num("skillType", s.skillType), CbpItem::num("skillClass", s.skillClass),
        CbpItem::num("priority", s.priority), CbpItem::num("commonCd", s.commonCd),
        CbpItem::boolean("NormalAttackSkill", s.NormalAttackSkill)};
    // A skill can lack levels in two ways: with hasLevels false the row has no such item and
    // s.levels is ignored, while an empty s.levels with the flag set writes a box without
    // children.
    if (s.hasLevels) fields.push_back(listOf("skillSubLevel", s.levels, levelItem));
    items.push_back(CbpItem::box("", fields));
  }
  return qztest::cbpBody(CbpItem::box("root", items));
}

}  // namespace combattest
