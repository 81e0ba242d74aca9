/*
 * Adapts map, dropped item and world calls to what a script can pass and receive. Most functions
 * forward to one native method after converting arguments: coordinates become points, arrays
 * become vectors, and strings are read again from the Lua stack for their length. The variable
 * accessors share helpers that check the object and the assigned value and raise a Lua error
 * otherwise. Lua errors may leave by longjmp, which skips C++ destructors, so native exceptions
 * are first caught and noted, and the error is raised only after the handler has ended and owned
 * text has been freed.
 */
#include "qzgame/bindings/GameMapMembers.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cstdlib>
#include <string>
#include <vector>

#include "common/log/QZLog.h"
#include "common/utils/unicode_help.h"
#include "qzgame/bindings/GameStreamMembers.h"
#include "platform/engine/Number.h"
#include "platform/engine/String.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/QZActorProperty.h"

// The generated getCell pushes value copies (no collect hook of its own).
static_assert(engine::script::kIsValueCopy<MapCell>, "a map cell is a value copy for scripts");

namespace {

QZLog& log() {
  return QZSingleton<QZLog>::get_instance();
}

// The object of a variable access, or the frame's error.
template <class T>
T* variableSelf(lua_State* L, const char* name) {
  // The caller's T picks the conversion: the null third argument converts to T's pointer type
  // through the return type wanted here.
  T* self = engine::script::toEngineObject(L, 1, nullptr);
  if (self == nullptr) {
    std::string text = std::string("invalid 'self' in accessing variable '") + name + "'";
    lua_pushstring(L, text.c_str());
    // Lua has its own copy of the message by now; the string's heap memory is given back by hand
    // because lua_error does not return to run its destructor.
    text.clear();
    text.shrink_to_fit();
    lua_error(L);
  }
  return self;
}

// The number assigned to a variable, or the frame's error.
double assignedNumber(lua_State* L) {
  tolua_Error err;
  // tolua_error does not return, so the conversion below sees only a value that passed the check.
  // A numeric string such as "12" passes too.
  if (!tolua_isnumber(L, 2, 0, &err))
    tolua_error(L, "#vinvalid type in variable assignment.", &err);
  return tolua_tonumber(L, 2, 0);
}

bool assignedBoolean(lua_State* L) {
  tolua_Error err;
  if (!tolua_isboolean(L, 2, 0, &err))
    tolua_error(L, "#vinvalid type in variable assignment.", &err);
  return tolua_toboolean(L, 2, 0) != 0;
}

template <class T>
T toInt(double v) {
  // The return converts IntegerArg implicitly to T, so the target type decides which integer
  // conversion applies.
  return engine::script::IntegerArg{v};
}

// The texts of the String entries of an array.
std::vector<std::string> namesOf(engine::Array* list) {
  std::vector<std::string> names;
  if (list == nullptr) return names;
  for (engine::Object* o : *list) {
    // The cast gives null for a null entry as well as for another type, so both are skipped.
    if (auto* s = dynamic_cast<engine::String*>(o)) names.emplace_back(s->getCString());
  }
  return names;
}

std::vector<int> racesOf(engine::Array* list) {
  std::vector<int> races;
  if (list == nullptr) return races;
  for (engine::Object* o : *list) {
    if (auto* i = dynamic_cast<engine::Integer*>(o)) {
      races.push_back(i->getValue());
    } else if (auto* d = dynamic_cast<engine::Double*>(o)) {
      races.push_back(BaseMap::truncToInt(d->getValue()));
    } else if (auto* s = dynamic_cast<engine::String*>(o)) {
      // strtod reads the leading number, so "12.7" is truncated from 12.7. Text without a number
      // yields 0.0 and still adds an entry.
      races.push_back(BaseMap::truncToInt(std::strtod(s->getCString(), nullptr)));
    }
  }
  return races;
}

}  // namespace

MapCell qzMapGetCell(BaseMap* self, lua_State* L, const engine::Point& pt) {
  bool outside = false;
  MapCell cell;
  try {
    cell = self->getCell(pt);
  } catch (const engine::Point&) {
    outside = true;
  }
  // Raised outside the catch block so that the exception object is already destroyed when Lua
  // jumps away. The casts match the format: %f takes a lua_Number and %d an int.
  if (outside) {
    luaL_error(L, "cell (%f, %f) is outside the map (%d x %d) in function 'getCell'",
               lua_Number(pt.x), lua_Number(pt.y), int(self->getMapWidth()),
               int(self->getMapHeight()));
  }
  return cell;
}

MapCell qzMapGetCellXY(BaseMap* self, lua_State* L, int x, int y) {
  // A float holds whole numbers exactly up to 16777216, so cell coordinates within that range
  // survive the conversion.
  return qzMapGetCell(self, L, engine::Point(float(x), float(y)));
}

bool qzMapIsHiddenXY(BaseMap* self, int x, int y) {
  return self->isHidden(engine::Point(float(x), float(y)));
}

int qzMapHCellCount(RenderMap* self) {
  return self->getMapWidth();
}

int qzMapVCellCount(RenderMap* self) {
  return self->getMapHeight();
}

engine::Array* qzMapGetPath(GameMap* self, int targetX, int targetY, int fromX, int fromY) {
  engine::Array* path = self->getPath(targetX, targetY, fromX, fromY);
  // Hands the reference over to the autorelease pool, so the binding has nothing to release later;
  // code that keeps the array longer must retain it.
  if (path != nullptr) path->autorelease();
  return path;
}

int qzMapSceneId(GameMap* self) {
  return self->getSceneId();
}

bool qzMapLoading(GameMap* self) {
  return self->isLoadingMap();
}

int qzDropSceneId(MapDropItemPacket* self) {
  return self->getSceneId();
}

int qzDropItemType(MapDropItemPacket* self) {
  (void)self;
  return 0;
}

int tolua_get_MapSpecialObject_m_nTag(lua_State* L) {
  auto* self = variableSelf<MapSpecialObject>(L, "m_nTag");
  // With lua_Number a double, ids up to 2^53 reach the script exactly.
  lua_pushnumber(L, lua_Number(self->getId()));
  return 1;
}

int tolua_set_MapSpecialObject_m_nTag(lua_State* L) {
  auto* self = variableSelf<MapSpecialObject>(L, "m_nTag");
  // The value is checked before setId runs, so a wrong type raises the error and leaves the
  // object's id as it was. The other setters here keep the same order.
  self->setId(toInt<uint64_t>(assignedNumber(L)));
  return 0;
}

int tolua_get_MapDropItemPacket_m_nRecog(lua_State* L) {
  auto* self = variableSelf<MapDropItemPacket>(L, "m_nRecog");
  lua_pushnumber(L, lua_Number(self->getDropId()));
  return 1;
}

int tolua_set_MapDropItemPacket_m_nRecog(lua_State* L) {
  auto* self = variableSelf<MapDropItemPacket>(L, "m_nRecog");
  self->setDropId(toInt<uint32_t>(assignedNumber(L)));
  return 0;
}

int tolua_get_MapDropItemPacket_m_nPickupTime(lua_State* L) {
  auto* self = variableSelf<MapDropItemPacket>(L, "m_nPickupTime");
  lua_pushnumber(L, lua_Number(self->getPickupTime()));
  return 1;
}

int tolua_set_MapDropItemPacket_m_nPickupTime(lua_State* L) {
  auto* self = variableSelf<MapDropItemPacket>(L, "m_nPickupTime");
  self->setPickupTime(toInt<uint32_t>(assignedNumber(L)));
  return 0;
}

int tolua_get_MapDropItemPacket_isCheck(lua_State* L) {
  auto* self = variableSelf<MapDropItemPacket>(L, "isCheck");
  lua_pushboolean(L, self->isChecked());
  return 1;
}

int tolua_set_MapDropItemPacket_isCheck(lua_State* L) {
  auto* self = variableSelf<MapDropItemPacket>(L, "isCheck");
  self->setChecked(assignedBoolean(L));
  return 0;
}

engine::Array* qzWorldActorList(QZCoreWorld* self) {
  // Passed on as the world returns it, without the autorelease that a path gets.
  return self->getActors();
}

BaseActor* qzWorldNearestTarget(QZGameWorld* self, bool players) {
  // The short forms fill in default points and pass null for both filters, the same as leaving out
  // both arrays in the full form.
  return self->getNearestTarget(players, engine::Point(), engine::Point(), nullptr, nullptr);
}

BaseActor* qzWorldNearestTarget(QZGameWorld* self, bool players, const engine::Point& range) {
  return self->getNearestTarget(players, range, engine::Point(), nullptr, nullptr);
}

BaseActor* qzWorldNearestTarget(QZGameWorld* self, bool players, const engine::Point& range,
                                const engine::Point& origin, engine::Array* include,
                                engine::Array* exclude) {
  const std::vector<std::string> names = namesOf(include);
  const std::vector<int> races = racesOf(exclude);
  // A missing array stays null, while an array with no usable entries becomes a pointer to an
  // empty vector, so the world can tell the two apart. Both vectors are locals, so the pointers
  // hold only for this call.
  return self->getNearestTarget(players, range, origin, include ? &names : nullptr,
                                exclude ? &races : nullptr);
}

bool qzWorldNetMessageBytes(QZGameWorld* self, lua_State* L, uint16_t subId, const char* body) {
  size_t length = 0;
  // Position 3 follows self and subId. The length comes from Lua because a plain C string would
  // end at its first zero byte.
  if (body != nullptr) lua_tolstring(L, 3, &length);
  // Capped at the largest int, since the cast below could otherwise produce a negative length.
  if (length > 0x7FFFFFFF) length = 0x7FFFFFFF;
  return self->onNetMessage(subId, body, int(length)) != 0;
}

bool qzWorldNetMessage(QZGameWorld* self, lua_State* L, uint16_t subId, QZStreamBuffer* body) {
  // With no buffer there is nothing to copy; the pointer's static type still selects the stream
  // overload of onNetMessage.
  if (body == nullptr) return self->onNetMessage(subId, body) != 0;
  return readCopyOf(L, 3, body,
                    [&](QZStreamBuffer* copy) { return self->onNetMessage(subId, copy) != 0; });
}

void qzWorldCreateMainActor(QZGameWorld* self, unsigned long long id, const char* name, uint16_t x,
                            uint16_t y, CharDescription* desc, QZActorProperty* prop) {
  // Both records are dereferenced for the copies below, so a null one has to stop here.
  if (desc == nullptr || prop == nullptr) {
    log().error(" ... createMainActor without a description or a property record");
    return;
  }
  // The new actor is announced to the scripts before the property record is
  // applied, and their handler may delete what the script passed.
  const CharDescription description = *desc;
  const QZActorProperty property = *prop;
  self->createMainActor(id, name, x, y, description, property);
}

void qzWorldPropertyChange(QZGameWorld* self, unsigned long long id, QZActorProperty* prop) {
  // A missing record is ignored without a log line, unlike in qzWorldCreateMainActor.
  if (prop == nullptr) return;
  self->doPropertyChange(id, *prop);
}

engine::Point qzSceneLinkPos(lua_State* L, DSLData* from, DSLData* to) {
  const char* thrown = nullptr;
  engine::Point pos;
  try {
    pos = QZSceneProvider::findLinkPos(from, to);
  } catch (const char* text) {
    // Only the pointer is kept, so the thrown text must outlive the handler, as a string literal
    // does.
    thrown = text;
  }
  if (thrown != nullptr) {
    char* utf8 = gbk_to_utf8(thrown, -1);
    // lua_pushfstring copies the text, so the converted buffer can be freed before lua_error
    // leaves the function. If the conversion gives null, the GBK bytes are used as they are and
    // free does nothing.
    lua_pushfstring(L, "%s in function 'findLinkPos'", utf8 != nullptr ? utf8 : thrown);
    free(utf8);
    lua_error(L);
  }
  return pos;
}

namespace engine {
namespace script {

void DeletePolicy<QZGameWorld>::destroy(lua_State* L, QZGameWorld* world) {
  (void)L;
  // Goes through freeShareInstance rather than delete, and only for the current shared world; any
  // other pointer is left alone.
  if (world == QZGameWorld::shareInstance()) QZGameWorld::freeShareInstance();
}

}  // namespace script
}  // namespace engine
