-- Hooks of the script-module generator (tolua++ 1.0.93), loaded with -L for
-- every module, so that all modules share one set of conventions:
--
--  * Integer parameters and fields (char, short, int, long and their
--    unsigned forms, enums) are read through tolua_tointeger, which cuts
--    toward zero, saturates to the native type and reads NaN as 0 (a plain
--    cast of an out-of-range double is undefined).
--  * LUA_FUNCTION parameters are checked as functions (expected type
--    "LUA_FUNCTION") and become a handler id of the engine's script bridge
--    when the native operation is called (after every check).
--  * Engine objects (every class whose base chain reaches Object) are read
--    and pushed as engine::Object pointers: the script bridge gives one
--    native object one script value, and an engine base that is not the
--    first native base still converts correctly.
--  * A struct result by value is pushed by qzPushValueCopy: a value copy
--    held in the script value itself when its type has a trivial destructor
--    (points, sizes, rectangles, map cells: no collect hook, no collection
--    mark), tolua++'s copy with its collection mark otherwise.
--  * The collect hook of a class, and its `delete`, go through the class's
--    engine::script::DeletePolicy (release for engine objects, delete for
--    the others); objects made by `new` are recorded as owned by the
--    script, those made by `new_local` or copied by value are owned through
--    their collection mark, and `delete` of anything else is a Lua error.
--
-- The C++ side of these conventions is platform/engine/GeneratedBinding.h
-- which every generated source includes first.

local ENGINE_BASE = 'Object'

-- Types whose results are pushed by a function of their own (the name is
-- declared by a header the module's package includes).
local own_push_functions = {
  DSLData = 'qzPushDSLData',
  -- an actor's combat systems: values invalidated when the system goes
  CBuffSystem = 'qzPushActorSystem',
  CSkillSubSystem = 'qzPushActorSystem',
  QZAnimalAI = 'qzPushActorSystem',
  CMovementSystem = 'qzPushActorSystem',
  CSkillFlagSystem = 'qzPushActorSystem',
}

for _, t in ipairs({'char', 'short', 'int', 'long', 'unsigned'}) do
  _basic[t] = 'integer'
end
_basic_ctype.integer = 'lua_Number'

_basic['LUA_FUNCTION'] = 'function'
_basic_ctype['function'] = 'int'

_base_push_functions[ENGINE_BASE] = 'engine::script::pushEngineObject'
_base_to_functions[ENGINE_BASE] = 'engine::script::toEngineObject'
for t, f in pairs(own_push_functions) do
  _push_functions[t] = f
end

-- Engine objects whose script class declares no engine base (the widget
-- module's text fields and tree items, the game's sounds and application,
-- whose engine object is its second base): still read and pushed as engine
-- objects, so that a destroyed one is an invalid value, never a freed
-- pointer. Their script subclasses inherit this.
for _, t in ipairs({'QZBaseTextField', 'QZTreeNode', 'QZTreeItem', 'GameSounds',
                    'QZGameApp'}) do
  _base_push_functions[t] = 'engine::script::pushEngineObject'
  _base_to_functions[t] = 'engine::script::toEngineObject'
end

-- Error texts name the member by its script name, also when a package
-- renames it with '@' (the generator names the C function or field in the
-- "invalid 'self'" texts).
local current_member
local generate_function = classFunction.supcode
function classFunction:supcode(local_constructor)
  current_member = self
  generate_function(self, local_constructor)
  current_member = nil
end

local generate_variable = classVariable.supcode
function classVariable:supcode()
  current_member = self
  generate_variable(self)
  current_member = nil
end

function output_error_hook(format, name)
  if current_member and name == current_member.name and current_member.lname then
    name = current_member.lname
  end
  return string.format(format, name)
end

-- The engine's own types belong to the engine's module (-n engine). Another
-- module declares them in its package, with their bases, only so that the
-- generator knows them: they become user types of that module, never
-- classes it registers.
local ENGINE_MODULE = 'engine'
local ENGINE_TYPES = {}
for _, t in ipairs({'Object', 'Node', 'Layer', 'Scene', 'Sprite', 'SpriteFrame',
                    'SpriteBatchNode', 'LabelTTF', 'LabelProtocol', 'Touch', 'Event',
                    'TouchDelegate', 'Texture2D', 'Array', 'Dictionary', 'String', 'Integer',
                    'Double', 'Point',
                    'Size', 'Rect', 'Color3B', 'Color4B', 'Color4F', 'SEL_CallFuncO',
                    'GUIReader', 'Director'}) do
  ENGINE_TYPES[t] = true
end
--
-- Likewise a module may declare the types of other modules (or types that
-- get no class table anywhere) with their bases, naming them on lines
--   $// declared only: QZWidget QZLayer ...
-- An engine type that another module names on its registration order line
-- is registered there after all: its members join the engine's class table.
local declared_only, ordered = {}, {}
local register_class = classClass.register
function classClass:register(pre)
  if declared_only[self.lname] then return end
  if ENGINE_TYPES[self.lname] and flags.n ~= ENGINE_MODULE and not ordered[self.lname] then
    return
  end
  register_class(self, pre)
end

-- The generated text is collected and rewritten once at the end.
local captured
local real_output

local capture = {}
function capture:write(...)
  local parts = {...}
  for _, part in ipairs(parts) do
    captured[#captured + 1] = part
  end
end

function pre_output_hook(package)
  captured = {}
  real_output = _OUTPUT
  _OUTPUT = capture
end

function post_output_hook(package)
  _OUTPUT = real_output
  local text = table.concat(captured)
  captured = nil
  -- Engine pushes take the typed pointer (the generator casts to void*).
  text = string.gsub(text, '(engine::script::pushEngineObject%(tolua_S,)%(void%*%)', '%1')
  -- Values copied by value and new_local objects carry tolua++'s collection
  -- mark, which is their ownership; only `new` records ownership itself.
  text = string.gsub(text, 'void%* tolua_obj = Mtolua_new%(', 'void* tolua_obj = Mtolua_copy(')
  text = string.gsub(text, '(static int [%w_]+_local%(lua_State%* tolua_S%)\n.-)Mtolua_new%(', '%1Mtolua_copy(')
  -- Struct results by value: one push of the value copy.
  text = string.gsub(text,
    'void%* tolua_obj = Mtolua_copy%(%([%w_:]+%)%(tolua_ret%)%);%s*' ..
    'tolua_pushusertype%(tolua_S,tolua_obj,("[%w_:]+")%);%s*' ..
    'tolua_register_gc%(tolua_S,lua_gettop%(tolua_S%)%);',
    'qzPushValueCopy(tolua_S,tolua_ret,%1);')
  -- No build date: the same packages give the same source.
  text = string.gsub(text, '(Generated automatically by [^\n]-) on [^\n]*%.', '%1.')
  -- The loader entry point has C linkage, as module loaders look it up.
  text = string.gsub(text, 'TOLUA_API int luaopen_', 'extern "C" int luaopen_')
  write(text)
end

-- The preamble of tolua++ with the collect hooks through the delete policy.
function classPackage:preamble()
  output('/*\n')
  output('** Lua binding: ' .. self.name .. '\n')
  output('** Generated automatically by ' .. TOLUA_VERSION .. ' on ' .. date() .. '.\n')
  output('*/\n\n')
  output('#include "platform/engine/GeneratedBinding.h"\n\n')
  output('/* Exported function */')
  output('TOLUA_API int  tolua_' .. self.name .. '_open (lua_State* tolua_S);')
  output('\n')
  local i = 1
  while self[i] do
    self[i]:preamble()
    i = i + 1
  end
  if self:requirecollection(_collect) then
    output('\n')
    output('/* collect hooks: the delete policy of each class */')
    for t, f in pairs(_collect) do
      output('\nstatic int ' .. f .. ' (lua_State* tolua_S)')
      output('{')
      output(' return engine::script::collect<' .. t .. ' >(tolua_S);')
      output('}')
    end
    output('\n\n')
  end
  output('\n')
  output('/* function to register type */')
  output('static void tolua_reg_types (lua_State* tolua_S)')
  output('{')
  foreach(_usertype, function(n, v)
    if (not _global_classes[v]) or _global_classes[v]:check_public_access() then
      output(' tolua_usertype(tolua_S,"', v, '");')
    end
  end)
  output('}')
  output('\n')
end

-- A module may fix the order in which its classes are registered with
-- lines of its package such as
--   $// registration order: QZTimer QZTextFormat ... QZProgressTimerBar
-- (a comment in the generated source). The names are registered in that
-- order: a class by its script name, a global function by its name (all
-- its overloads, in package order), a global enum by its first constant
-- and a #define constant by its name. "..." stands for everything else the
-- package registers, in package order, and is implied at the end when
-- absent.
local function orderName(item)
  if item.classtype == 'class' then return item.lname end
  local kind = getmetatable(item)
  if kind == classFunction or kind == classDefine then return item.lname end
  if kind == classEnumerate then return item.lnames and item.lnames[1] end
  return nil
end

function pre_register_hook(package)
  local order = {}
  local i = 1
  while package[i] do
    local item = package[i]
    if item.classtype == nil and item.line then
      local names = string.match(item.line, '^%s*//%s*registration order:(.*)$')
      if names then
        for name in string.gmatch(names, '%S+') do order[#order + 1] = name end
      end
      local only = string.match(item.line, '^%s*//%s*declared only:(.*)$')
      if only then
        for name in string.gmatch(only, '%S+') do declared_only[name] = true end
      end
    end
    i = i + 1
  end
  for _, name in ipairs(order) do ordered[name] = true end
  if #order == 0 then return end
  local items, byName, listed = {}, {}, {}
  for _, name in ipairs(order) do
    if name ~= '...' then
      if listed[name] then error('registration order: ' .. name .. ' listed twice') end
      listed[name] = true
    end
  end
  i = 1
  while package[i] do
    local item = package[i]
    items[#items + 1] = item
    local name = orderName(item)
    if name and listed[name] then
      byName[name] = byName[name] or {}
      local named = byName[name]
      if item.classtype == 'class' and #named > 0 then
        error('registration order: ' .. name .. ' declared twice')
      end
      named[#named + 1] = item
    end
    i = i + 1
  end
  local result, placedRest = {}, false
  local function rest()
    for _, item in ipairs(items) do
      local name = orderName(item)
      if not (name and listed[name]) then result[#result + 1] = item end
    end
    placedRest = true
  end
  for _, name in ipairs(order) do
    if name == '...' then
      rest()
    elseif byName[name] then
      for _, item in ipairs(byName[name]) do result[#result + 1] = item end
    else
      error('registration order: nothing named ' .. name .. ' in the package')
    end
  end
  if not placedRest then rest() end
  for k = 1, #items do package[k] = result[k] end
end
