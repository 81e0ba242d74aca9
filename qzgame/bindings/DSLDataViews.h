// The script values of DSLData views, by the reader that owns the data
// behind them. When the reader is deleted, collected or loads another file,
// its views become invalid (members raise "invalid 'self'") and their
// pointers are forgotten in tolua++'s tables, so a later view at the same
// address gets a value of its own.
#pragma once

struct lua_State;
class DSLData;
class QZCBPReader;

namespace qzbind {

// Pushes the view (nil when it is null or holds no data); with an owner,
// the value is recorded as one of the owner's views.
void pushView(lua_State* L, const void* owner, DSLData* view);
// The owner of the view value at index (null when it has none).
const void* viewOwner(lua_State* L, int index);
// Registers the view value at index (when it is one) as the owner's.
void adoptView(lua_State* L, const void* owner, int index);
// Invalidates every view value of the owner.
void forgetViews(lua_State* L, const void* owner);

}  // namespace qzbind
