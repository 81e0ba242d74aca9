// The map's and the world registry's members for the scripts.
//
// Native exceptions stop here: a cell outside the grid (BaseMap::getCell
// throws the point) and one scene given twice to findLinkPos (its GBK text
// is thrown) become Lua errors naming the member, with the cell or the
// text in UTF-8. A map cell goes to the script as a value copy (held in
// the script value itself, ScriptBinding.h). The variables of map items and
// dropped items are hand-written accessors of the native fields they stand
// for.
#pragma once

#include <string>

#include "common/base/QZStreamBuffer.h"
#include "platform/engine/Array.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/ScriptBinding.h"
#include "platform/engine/Touch.h"
#include "qzcore/cbp/qzDslData.h"
#include "qzcore/core/qzMathUtils.h"
#include "qzgame/bindings/CoreScriptModule.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/Human.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/map/BaseMap.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/map/LiveMap.h"
#include "qzgame/map/MapCell.h"
#include "qzgame/map/MapDisplayObject.h"
#include "qzgame/map/MapMoveObject.h"
#include "qzgame/map/QZSceneProvider.h"
#include "qzgame/map/RenderMap.h"
#include "qzgame/world/MapDropItemPacket.h"
#include "qzgame/world/MapItemObject.h"
#include "qzgame/world/QZCoreWorld.h"
#include "qzgame/world/QZGameWorld.h"

struct lua_State;
class QZMapResLoader;

MapCell qzMapGetCell(BaseMap* self, lua_State* L, const engine::Point& pt);
MapCell qzMapGetCellXY(BaseMap* self, lua_State* L, int x, int y);
bool qzMapIsHiddenXY(BaseMap* self, int x, int y);
int qzMapHCellCount(RenderMap* self);
int qzMapVCellCount(RenderMap* self);
// The path as an autoreleased array, or null while a map is loading.
engine::Array* qzMapGetPath(GameMap* self, int targetX, int targetY, int fromX, int fromY);
int qzMapSceneId(GameMap* self);
bool qzMapLoading(GameMap* self);

int qzDropSceneId(MapDropItemPacket* self);
// No item record is kept (setItemType does nothing): always 0.
int qzDropItemType(MapDropItemPacket* self);
int tolua_get_MapSpecialObject_m_nTag(lua_State* L);
int tolua_set_MapSpecialObject_m_nTag(lua_State* L);
int tolua_get_MapDropItemPacket_m_nRecog(lua_State* L);
int tolua_set_MapDropItemPacket_m_nRecog(lua_State* L);
int tolua_get_MapDropItemPacket_m_nPickupTime(lua_State* L);
int tolua_set_MapDropItemPacket_m_nPickupTime(lua_State* L);
int tolua_get_MapDropItemPacket_isCheck(lua_State* L);
int tolua_set_MapDropItemPacket_isCheck(lua_State* L);

engine::Array* qzWorldActorList(QZCoreWorld* self);
// The nearest target; include holds names (String), exclude races (Integer,
// Double or String numbers); other entries are skipped.
BaseActor* qzWorldNearestTarget(QZGameWorld* self, bool players);
BaseActor* qzWorldNearestTarget(QZGameWorld* self, bool players, const engine::Point& range);
BaseActor* qzWorldNearestTarget(QZGameWorld* self, bool players, const engine::Point& range,
                                const engine::Point& origin, engine::Array* include,
                                engine::Array* exclude);
// The string argument (position 3) with its Lua length, zero bytes kept.
bool qzWorldNetMessageBytes(QZGameWorld* self, lua_State* L, uint16_t subId, const char* body);
// The world reads a copy of the buffer's unread bytes (its handlers may
// release the buffer), then the script's buffer (object 3) while it has one
// moves past what was read.
bool qzWorldNetMessage(QZGameWorld* self, lua_State* L, uint16_t subId, QZStreamBuffer* body);
// Without a description or a property record nothing is created (logged).
void qzWorldCreateMainActor(QZGameWorld* self, unsigned long long id, const char* name, uint16_t x,
                            uint16_t y, CharDescription* desc, QZActorProperty* prop);
void qzWorldPropertyChange(QZGameWorld* self, unsigned long long id, QZActorProperty* prop);

engine::Point qzSceneLinkPos(lua_State* L, DSLData* from, DSLData* to);

namespace engine {
namespace script {

// The registry is a singleton with a private destructor: the script never
// owns it (no new), so this is only the policy the generated code names.
template <>
struct DeletePolicy<QZGameWorld> {
  static void destroy(lua_State* L, QZGameWorld* world);
};

}  // namespace script
}  // namespace engine
