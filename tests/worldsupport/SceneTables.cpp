/*
 * Turns plain scene, NPC and monster records into trees of CBP items, encodes each tree as a .cbp
 * file beside its .dsl schema text, and hands both paths to the data provider. The schema strings
 * and the item builders describe the same layout twice, so a field added to one must be added to
 * the other under the same name. All three tables pass through one writer.
 */
#include "tests/worldsupport/SceneTables.h"

#include "qzcore/core/qzGameDataProvider.h"
#include "tests/support/QZCbpWriter.h"
#include "tests/support/TempDir.h"

namespace worldtest {

namespace {

using qztest::CbpItem;

// The root array has one record, whose field "scenes" holds the scene tables. registerIn wraps its
// items in the same two levels.
const char* const kSceneSchema =
    "array<table<array<table<double scenceid, string scencename, double sceneType, string music,"
    " array<table<double posx, double posy, double toSceneid, double dist>> teleport,"
    " array<table<double id, double posx, double posy>> npc,"
    " array<table<double entityid, double mapx1, double mapx2, double mapy1, double mapy2>>"
    " refresh>> scenes>> root";
const char* const kNpcSchema = "array<table<string name, double id>> root";
const char* const kMonsterSchema = "array<table<string name, double entityid>> root";

CbpItem sceneItem(const SceneRecord& s) {
  std::vector<CbpItem> fields = {
      CbpItem::num("scenceid", s.scenceid), CbpItem::str("scencename", s.scencename),
      CbpItem::num("sceneType", s.sceneType), CbpItem::str("music", s.music)};
  // A scene without the flag gets no item at all, which is not the same file as one with an empty
  // "teleport" box. The npc and refresh boxes are written even when empty.
  if (s.hasTeleport) {
    std::vector<CbpItem> tele;
    for (const SceneTeleport& t : s.teleports)
      tele.push_back(
          CbpItem::box("", {CbpItem::num("posx", t.posx), CbpItem::num("posy", t.posy),
                            CbpItem::num("toSceneid", t.toSceneid), CbpItem::num("dist", t.dist)}));
    fields.push_back(CbpItem::box("teleport", tele));
  }
  std::vector<CbpItem> npc;
  for (const SceneNpcPlace& p : s.npc)
    npc.push_back(CbpItem::box("", {CbpItem::num("id", p.id), CbpItem::num("posx", p.posx),
                                    CbpItem::num("posy", p.posy)}));
  fields.push_back(CbpItem::box("npc", npc));
  std::vector<CbpItem> refresh;
  for (const SceneRefresh& r : s.refresh)
    refresh.push_back(
        CbpItem::box("", {CbpItem::num("entityid", r.entityid), CbpItem::num("mapx1", r.mapx1),
                          CbpItem::num("mapx2", r.mapx2), CbpItem::num("mapy1", r.mapy1),
                          CbpItem::num("mapy2", r.mapy2)}));
  fields.push_back(CbpItem::box("refresh", refresh));
  return CbpItem::box("", fields);
}

// idKey must be the number field's name in the schema the table is written with.
CbpItem namedRows(const std::vector<NamedRow>& rows, const char* idKey) {
  std::vector<CbpItem> items;
  for (const NamedRow& r : rows)
    items.push_back(CbpItem::box("", {CbpItem::str("name", r.name), CbpItem::num(idKey, r.id)}));
  return CbpItem::box("root", items);
}

void writeTable(const QZTempDir& dir, const std::string& name, const char* schema,
                const CbpItem& root) {
  std::string dsl = dir.write(name + ".dsl", schema);
  std::string cbp = dir.write(name + ".cbp", qztest::cbpFile(qztest::cbpBody(root)));
  // The registered name is what follows the last slash: "x/tables/npc" gives "npc". Without a
  // slash, npos + 1 wraps to 0 and the whole name is kept.
  QZGameDataProvider::shareInstance()->addDataProvider(name.substr(name.rfind('/') + 1),
                                                       dsl.c_str(), cbp.c_str());
}

}  // namespace

// The prefix goes straight before "tables/", so a folder prefix must bring its own slash.
void SceneTables::registerIn(const QZTempDir& dir, const std::string& prefix) const {
  std::vector<CbpItem> scenes;
  for (const SceneRecord& s : this->scenes) scenes.push_back(sceneItem(s));
  writeTable(dir, prefix + "tables/scene", kSceneSchema,
             CbpItem::box("root", {CbpItem::box("", {CbpItem::box("scenes", scenes)})}));
  writeTable(dir, prefix + "tables/npc", kNpcSchema, namedRows(npcs, "id"));
  writeTable(dir, prefix + "tables/monster", kMonsterSchema, namedRows(monsters, "entityid"));
}

}  // namespace worldtest
