-- Sweeps of the widget module driven by its package fragments: the
-- fragments' text is parsed into classes, bases and members with their
-- argument kinds, and every member is called in the ways below. Each
-- sweep returns a list of failures (empty when all is well).
--
-- Loaded as a chunk with the fragments' texts as arguments; returns the
-- table of sweeps. Another module's sweep passes a table first:
-- {numbers = {type = true}, make = {Class = function}} adds its number
-- types and its makers of live objects; plausible = {Struct = function}
-- adds value types with a maker of a plausible value; owned = {Class =
-- true} names classes whose maker gives an object the script owns; skip =
-- {["Class.member"] = true} members the plausible calls leave out (those
-- that end the process or rebuild what the test stands on).

local texts = {...}
local options = type(texts[1]) == "table" and table.remove(texts, 1) or {}
local unpack = table.unpack or unpack

-- ---- the package, parsed ----------------------------------------------

local STRUCTS = {Point = true, Size = true, Rect = true, Color3B = true}
local NUMBERS = {int = true, float = true, double = true, char = true, uint8_t = true,
                 uint32_t = true, unsigned = true, QZTextAlignment = true,
                 QZVerticalTextAlignment = true, enuArea = true}
for t in pairs(options.numbers or {}) do NUMBERS[t] = true end
for t in pairs(options.plausible or {}) do STRUCTS[t] = true end

local function kindOf(arg)
  arg = arg:gsub("=.*$", ""):gsub("^%s+", ""):gsub("%s+$", "")
  if arg:find("LUA_FUNCTION") then return "f" end
  if arg:find("SEL_CallFuncO") then return "selector" end
  if arg:find("char%s*%*") or arg:find("std::string") then return "s" end
  if arg:find("^bool") then return "b" end
  if arg:find("lua_State") then return nil end
  local t = arg:gsub("^const%s+", ""):match("^([%w_:]+)")
  if NUMBERS[t] or arg:find("^unsigned") then return "n" end
  if STRUCTS[t] and not arg:find("%*") then return t end
  return "class:" .. t
end

local function parseMember(decl, class)
  decl = decl:gsub("%s+", " "):gsub("^ ", "")
  if decl == "" or decl:find("^enum") then return nil end
  local open = decl:find("%(")
  if not open then return nil end  -- a variable
  local head = decl:sub(1, open - 1)
  local args = decl:sub(open + 1, decl:find("%)[^%)]*$") - 1)
  local m = {static = head:find("static") ~= nil, args = {}, optional = 0}
  local renamed = head:match("@%s*([%w_]+)")
  local name = renamed or head:match("([~%w_]+)%s*$")
  if name == class then
    m.name, m.static = "new", true
  elseif name:sub(1, 1) == "~" then
    m.name = "delete"
  else
    m.name = name
  end
  for arg in args:gmatch("[^,]+") do
    local kind = kindOf(arg)
    if kind then
      m.args[#m.args + 1] = kind
      if arg:find("=") then m.optional = m.optional + 1 end
    end
  end
  return m
end

local CLASSES = {}  -- in package order: {name, base, members}
for _, text in ipairs(texts) do
  text = text:gsub("//[^\n]*", ""):gsub("\n%$[^\n]*", "\n")
  local at = 1
  while true do
    local first, open, name, base = text:find("\nclass ([%w_]+)%s*:?%s*([^{]-){", at)
    if not first then break end
    local body = ""
    if text:sub(open + 1, open + 1) == "}" then  -- class X {};
      at = open + 1
    else
      local close = text:find("\n};", open, true)
      body, at = text:sub(open + 1, close), close + 1
    end
    local c = {name = name, base = base:match("public ([%w_]+)"), members = {}}
    body = body:gsub("enum[^{]*{[^}]*};", "")
    for decl in body:gmatch("[^;]+") do
      local m = parseMember(decl, name)
      if m then c.members[#c.members + 1] = m end
    end
    CLASSES[#CLASSES + 1] = c
  end
end

-- ---- values -------------------------------------------------------------

local function frame(name) return "ui/test/" .. name .. ".png" end
local function info() return QZ9SpriteInfo:create(frame("box")) end
local function format() return QZTextFormat:create("Arial", 12) end

-- A live object of each class, made the way scripts make them.
local MAKE = {
  QZTimer = function() return QZTimer:create(3, 0.1) end,
  QZTextFormat = format,
  QZLabelPNG = function() return QZLabelPNG:create("12", "0123", frame("pattern"), 1) end,
  QZGraySprite = function() return QZGraySprite:create(frame("red")) end,
  QZ9SpriteInfo = info,
  QZHpMpBar = function() return QZHpMpBar:create(Node:create()) end,
  QZTouchNode = function() return QZTouchNode:new_local() end,
  QZWidget = function() return QZWidget:create() end,
  QZLabelBMFont = function() return QZLabelBMFont:create() end,
  QZLabel = function() return QZLabel:create("hi", format()) end,
  QZLabelSprites = function() return QZLabelSprites:create("12", "0123", frame("pattern"), 1) end,
  QZStatusSprite = function() return QZStatusSprite:create(Node:create()) end,
  QZStatusScale9Sprite = function() return QZStatusScale9Sprite:create(Node:create()) end,
  QZScale9Sprite = function() return QZScale9Sprite:create(info()) end,
  QZProgressBar = function() return QZProgressBar:create(info(), frame("red")) end,
  QZScale9Slider = function() return QZScale9Slider:create(info(), frame("red"), frame("green")) end,
  QZCustomProgressBar = function() return QZCustomProgressBar:create(info(), frame("red")) end,
  QZCustomPage = function() return QZCustomPage:create() end,
  QZGridCell = function() return QZGridCell:create() end,
  QZStatusScaleSprite = function() return QZStatusScaleSprite:create(info()) end,
  QZSpriteSlider = function()
    return QZSpriteSlider:create(frame("red"), frame("green"), frame("blue"))
  end,
  QZScrollBox = function() return QZScrollBox:create(Size(40, 40)) end,
  QZScrollPageBox = function() return QZScrollPageBox:create(Size(40, 40)) end,
  QZRocker = function() return (QZRocker:create(frame("red"), frame("green"), 20)) end,
  QZLayer = function() return QZLayer:create() end,
  QZMapLayer = function() return QZMapLayer:create(frame("red")) end,
  QZGridCtrl = function() return QZGridCtrl:create(2, 2, 1, 1, 8, 8) end,
  QZCustomCheckBox = function() return QZCustomCheckBox:create(frame("red"), frame("green")) end,
  QZGroupCheckBox = function() return QZGroupCheckBox:create(frame("red"), frame("green")) end,
  QZTextButton = function() return QZTextButton:create("ok", format()) end,
  QZBaseSpriteButton = function() return QZBaseSpriteButton:new_local() end,
  QZSpriteButton = function() return QZSpriteButton:create(frame("red")) end,
  QZScale9Button = function() return QZScale9Button:create(info()) end,
  QZTextManager = function() return QZTextManager:new_local() end,
  QZProgressTimerBar = function() return QZProgressTimerBar:create(info(), frame("red")) end,
  QZTextFieldDelegate = function() return nil end,  -- scripts get none
  QZBaseTextField = function() return QZTextField:create("p", "Arial", 12) end,
  QZTextField = function() return QZTextField:create("p", "Arial", 12) end,
  QZTextFieldTTF = function() return QZTextFieldTTF:textFieldWithPlaceHolder("p", "Arial", 12) end,
  QZRichTextField = function() return QZRichTextField:create() end,
  QZBaseTextInput = function() return QZBaseTextInput:create() end,
  QZTextInput = function() return QZTextInput:create("p", format()) end,
  QZRichTextInput = function() return QZRichTextInput:create() end,
  QZRichTag = function() return QZRichTag:create("A") end,
  QZCustomRichLine = function() return QZCustomRichLine:create() end,
  QZCustomTextElement = function() return QZCustomTextElement:create("t", "Arial", 12) end,
  QZCustomLinkTextElement = function() return QZCustomLinkTextElement:new_local() end,
  QZCustomRichImageElement = function() return QZCustomRichImageElement:new_local() end,
  QZCustomRichLineRender = function()
    return QZCustomRichLineRender:create(QZCustomRichTextField:create())
  end,
  QZCustomRichTextField = function()
    local f = QZCustomRichTextField:create()
    f:richText("a<A href='u'>b</A>")
    return f
  end,
  QZScrollRichTextField = function() return QZScrollRichTextField:create(Size(40, 40)) end,
  QZTreeNode = function() return nil end,  -- scripts only pass them on
  QZTreeNodeDelegate = function() return nil end,
  QZTreeItemDelegate = function() return nil end,
  QZTreeItem = function() return nil end,
  QZTreeCtrl = function()
    local t = QZTreeCtrl:create(Size(40, 40))
    t:insertItem("a", "Arial", 12)
    return t
  end,
  QZCustomNavigateBar = function()
    local b = QZCustomNavigateBar:create(info())
    b:addButton("a")
    return b
  end,
  QZPageNavigateBar = function() return QZPageNavigateBar:create(info()) end,
  QZCustomPageControl = function()
    local c = QZCustomPageControl:create()
    c:addPage(QZCustomPage:create())
    return c
  end,
  -- engine types
  Node = function() return Node:create() end,
  Object = function() return Node:create() end,
  Sprite = function() return QZGraySprite:create(frame("red")) end,
  String = function() return String:create("Arial") end,
}
for name, make in pairs(options.make or {}) do MAKE[name] = make end

local PLAUSIBLE = {
  n = function() return 1 end,
  s = function() return frame("green") end,
  b = function() return true end,
  f = function() return function() end end,
  Point = function() return Point(1, 2) end,
  Size = function() return Size(20, 10) end,
  Rect = function() return Rect(0, 0, 4, 4) end,
  Color3B = function() return Color3B(10, 20, 30) end,
}
for kind, make in pairs(options.plausible or {}) do PLAUSIBLE[kind] = make end

local function plausible(kind)
  if PLAUSIBLE[kind] then return PLAUSIBLE[kind]() end
  local class = kind:match("^class:(.*)")
  local make = class and MAKE[class]
  return make and make() or nil
end

local function hasMember(c, name)
  for _, m in ipairs(c.members) do
    if m.name == name then return true end
  end
  return false
end

local SKIP = options.skip or {}

local function callable(m)
  for _, kind in ipairs(m.args) do
    if kind == "selector" then return false end  -- scripts cannot make one
  end
  return true
end

local function call(target, m, args)
  local f = target[m.name]
  return pcall(function() return f(target, unpack(args, 1, #m.args)) end)
end

local function argsOf(m, pick)
  local args = {}
  for i, kind in ipairs(m.args) do args[i] = pick(kind, i) end
  return args
end

-- The instance members scripts reach on an object of c: its own and its
-- bases', where a name declared in a class hides the bases' of that name.
local function instanceMembers(c)
  local list = {}
  local hidden = {}
  local cls = c
  while cls do
    local own = {}
    for _, m in ipairs(cls.members) do
      if not m.static and m.name ~= "delete" and callable(m) and not hidden[m.name] then
        list[#list + 1] = m
      end
      own[m.name] = true
    end
    for name in pairs(own) do hidden[name] = true end
    local base = cls.base
    cls = nil
    for _, other in ipairs(CLASSES) do
      if other.name == base then cls = other end
    end
  end
  return list
end

-- ---- sweeps ---------------------------------------------------------------

local S = {}

local function expectError(failures, what, ok, err, want)
  if ok or not tostring(err):find(want, 1, true) then
    failures[#failures + 1] = what .. ": " .. tostring(err)
  end
end

function S.classes()
  local failures = {}
  for _, c in ipairs(CLASSES) do
    local t = rawget(_G, c.name)
    if type(t) ~= "table" then
      failures[#failures + 1] = c.name .. ": no class table"
    else
      local base = c.base and rawget(_G, c.base)
      if c.base and getmetatable(t) ~= base then
        failures[#failures + 1] = c.name .. ": base is not " .. c.base
      end
      for _, m in ipairs(c.members) do
        if type(t[m.name]) ~= "function" then
          failures[#failures + 1] = c.name .. "." .. m.name .. ": missing"
        end
      end
      if MAKE[c.name] == nil then failures[#failures + 1] = c.name .. ": no maker" end
      local mt = getmetatable(t)
      if not c.base and mt and rawget(_G, "Object") == mt then
        failures[#failures + 1] = c.name .. ": has a base it should not"
      end
    end
  end
  return failures, #CLASSES
end

-- Every member with a class argument, called with nil in each class
-- position (plausible values elsewhere), on a live object and on one made
-- with new (without its initialisation).
function S.nilArguments()
  local failures = {}
  for _, c in ipairs(CLASSES) do
    local t = _G[c.name]
    for _, m in ipairs(c.members) do
      if callable(m) and m.name ~= "delete" then
        for i, kind in ipairs(m.args) do
          if kind:find("^class:") then
            local args = argsOf(m, function(k, j) if j == i then return nil end return plausible(k) end)
            local target = m.static and t or MAKE[c.name]()
            local ok, err = true, nil
            if target then ok, err = call(target, m, args) end
            if not ok and not tostring(err):find("in function") then
              failures[#failures + 1] = c.name .. "." .. m.name .. ": " .. tostring(err)
            end
            if m.name == "new" and ok and err then
              if err.delete then err:delete() end
            end
          end
        end
      end
    end
  end
  return failures
end

-- Every instance member (its own and its bases') with plausible arguments,
-- on a live object and on one made with new, which is deleted afterwards.
function S.plausibleCalls()
  local failures = {}
  for _, c in ipairs(CLASSES) do
    local t = _G[c.name]
    local targets = {MAKE[c.name]()}  -- none for the classes scripts only pass on
    local owned = nil
    local deletable = hasMember(c, "delete")
    for _, m in ipairs(c.members) do
      if m.name == "new" and #m.args == m.optional and deletable and not owned then
        owned = t:new()
        targets[#targets + 1] = owned
      end
    end
    for _, target in ipairs(targets) do
      for _, m in ipairs(instanceMembers(c)) do
        local ok, err = true, nil
        if not SKIP[c.name .. "." .. m.name] then ok, err = call(target, m, argsOf(m, plausible)) end
        if not ok then
          failures[#failures + 1] = c.name .. "." .. m.name .. ": " .. tostring(err)
        end
      end
      -- enterScene and the touch switch registered it outside any scene
      if target.exitScene then target:exitScene() end
    end
    for _, m in ipairs(c.members) do
      if m.static and callable(m) and (m.name ~= "new" or deletable) and
          not SKIP[c.name .. "." .. m.name] then
        local ok, result = call(t, m, argsOf(m, plausible))
        if not ok then
          failures[#failures + 1] = c.name .. "." .. m.name .. ": " .. tostring(result)
        elseif m.name == "new" and result then
          result:delete()
        end
      end
    end
    if owned then owned:delete() end
  end
  return failures
end

-- Every instance member on a destroyed object raises its "invalid 'self'".
function S.destroyed()
  local failures, count = {}, 0
  for _, c in ipairs(CLASSES) do
    local t = _G[c.name]
    local hasNew, hasDelete = false, false
    for _, m in ipairs(c.members) do
      if m.name == "new" and #m.args == m.optional then hasNew = true end
      if m.name == "delete" then hasDelete = true end
    end
    if hasNew and hasDelete then
      local dead = t:new()
      dead:delete()
      for _, m in ipairs(instanceMembers(c)) do
        count = count + 1
        local ok, err = call(dead, m, argsOf(m, plausible))
        expectError(failures, c.name .. "." .. m.name, ok, err,
                    "invalid 'self' in function '" .. m.name .. "'")
      end
    end
  end
  return failures, count
end

-- A wrong kind (a table) in each position, the object's included, raises
-- the member's "#ferror" with its name.
function S.wrongKinds()
  local failures, count = {}, 0
  for _, c in ipairs(CLASSES) do
    local t = _G[c.name]
    local live = MAKE[c.name]()
    for _, m in ipairs(c.members) do
      if callable(m) and (m.static or live) then
        for i = 0, #m.args do
          count = count + 1
          local target = m.static and t or live
          local args = argsOf(m, plausible)
          if i > 0 then args[i] = {} end
          local f = t[m.name]
          local ok, err = pcall(function()
            if i == 0 then return f({}, unpack(args, 1, #m.args)) end
            return f(target, unpack(args, 1, #m.args))
          end)
          expectError(failures, c.name .. "." .. m.name .. " #" .. (i + 1), ok, err,
                      "in function '" .. m.name .. "'")
        end
      end
    end
  end
  return failures, count
end

-- delete of an object the script did not make (a factory's, a
-- singleton's) raises the frame's error.
function S.notOwned()
  local failures, count = {}, 0
  for _, c in ipairs(CLASSES) do
    local live = not (options.owned or {})[c.name] and MAKE[c.name]()
    if live and hasMember(c, "delete") then
      count = count + 1
      local ok, err = pcall(function() live:delete() end)
      expectError(failures, c.name .. ".delete", ok, err,
                  "object not owned by the script in function 'delete'")
    end
  end
  return failures, count
end

-- Widgets whose children a script took away (removeAllChildren), on the
-- parent given: orphanedMake makes, adds and empties one of each class
-- (but those excluded; deep: every node below it emptied as well),
-- orphanedCalls then calls every member with plausible arguments (or, made
-- perMember, its one member on each); the caller draws and touches them in
-- between.
local ORPHANED = {}
local LIFECYCLE = {enterScene = true, exitScene = true, registerTouchDelegate = true}

-- Removes the children of every node below the node, then its own.
local function emptyAll(node)
  local children = node:getChildren()
  for i = 0, (children and children:count() or 0) - 1 do
    emptyAll(tolua.cast(children:objectAtIndex(i), "Node"))
  end
  node:removeAllChildren()
end

-- The members orphanedCalls calls: they stay shown for the draws and
-- touches that follow, registered as the scene registers them.
local function orphanMembers(c)
  local list = {}
  for _, m in ipairs(instanceMembers(c)) do
    if not SKIP[c.name .. "." .. m.name] and not m.name:find("^removeFromParent") and
        not LIFECYCLE[m.name] then
      list[#list + 1] = m
    end
  end
  return list
end

-- perMember: a widget of its own for every member, called alone.
function S.orphanedMake(parent, excluded, deep, perMember)
  ORPHANED = {}
  for _, c in ipairs(CLASSES) do
    local probe = not (excluded or {})[c.name] and MAKE[c.name]()
    if probe and probe.removeAllChildren and c.name ~= "Node" and c.name ~= "Object" and
        c.name ~= "Sprite" then
      for _, m in ipairs(perMember and orphanMembers(c) or {false}) do
        local live = MAKE[c.name]()
        parent:addChild(live)
        if deep then emptyAll(live) else live:removeAllChildren() end
        ORPHANED[#ORPHANED + 1] = {c, live, m or nil}
      end
    end
  end
  return {}, #ORPHANED
end

function S.orphanedCalls()
  for _, entry in ipairs(ORPHANED) do
    local c, live, only = entry[1], entry[2], entry[3]
    for _, m in ipairs(only and {only} or orphanMembers(c)) do
      if TRACE then io.stderr:write(c.name .. "." .. m.name, "\n") end
      call(live, m, argsOf(m, plausible))
    end
  end
  return {}, #ORPHANED
end

return S
