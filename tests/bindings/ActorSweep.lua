-- Sweeps of the game module's actor classes driven by their package
-- fragment (its text is the chunk's argument): every instance member with
-- plausible values and nil for each object argument, on a destroyed
-- object, and with a wrong self. Each sweep returns a list of failures and
-- the number of calls made.

local text = ...
local unpack = table.unpack or unpack

local VALUES = {CharDescription = true, QZActorProperty = true, PathEndAction = true}

local function kindOf(arg)
  arg = arg:gsub("=.*$", ""):gsub("^%s+", ""):gsub("%s+$", "")
  if arg:find("lua_State") then return nil end
  if arg:find("char%s*%*") or arg:find("std::string") then return "s" end
  if arg:find("^bool") then return "b" end
  local t = arg:gsub("^const%s+", ""):match("^([%w_:]+)")
  if t == "int" or t == "float" or t == "unsigned" or t == "uint64_t" then return "n" end
  if t == "Point" then return "Point" end
  if VALUES[t] and not arg:find("%*") then return "value:" .. t end
  if not arg:find("%*") then return "none:" .. t end  -- a type scripts cannot make
  return "class:" .. t
end

local CLASSES = {}
for name, body in text:gmatch("\n%s*class%s+([%w_]+)%s*:[^{]*(%b{})") do
  local members = {}
  local flat = body:sub(2, -2):gsub("//[^\n]*", ""):gsub("%s+", " ")
  for decl in flat:gmatch("([^;]+);") do
    local open = decl:find("%(")
    if open then
      local head = decl:sub(1, open - 1)
      local args = decl:sub(open + 1, decl:find("%)[^%)]*$") - 1)
      local mname = head:match("@%s*([%w_]+)") or head:match("([~%w_]+)%s*$")
      if not head:find("static") and mname ~= name and mname:sub(1, 1) ~= "~" then
        local m = {name = mname, args = {}}
        for arg in args:gmatch("[^,]+") do m.args[#m.args + 1] = kindOf(arg) end
        members[#members + 1] = m
      end
    end
  end
  CLASSES[#CLASSES + 1] = {name = name, members = members}
end

local function plausible(kind)
  if kind == "n" then return 1 end
  if kind == "b" then return true end
  if kind == "s" then return "wolf" end
  if kind == "Point" then return Point(0, 0) end
  local v = kind:match("^value:(.*)")
  if v then return _G[v]:new_local() end
  return nil
end

-- A live object of the class, made by its factory and kept for the sweep.
local function make(name)
  if name == "LocalPlayer" then
    local p = LocalPlayer:new_local(900)
    p:init()
    return p
  end
  local made = {BaseActor = BaseActor.createActor, Human = Human.createHuman,
                BasePlant = BasePlant.createPlant}
  return made[name](_G[name], 901)
end

local S = {}

-- Every member with nil in each object argument (the others plausible).
function S.nilArguments()
  local failures, calls = {}, 0
  for _, c in ipairs(CLASSES) do
    for _, m in ipairs(c.members) do
      if m.name ~= "die" and m.name ~= "initConfig" then
        for i, kind in ipairs(m.args) do
          if kind:find("^class:") then
            local obj = make(c.name)
            local args = {}
            for k, kk in ipairs(m.args) do args[k] = k ~= i and plausible(kk) or nil end
            local ok, err = pcall(obj[m.name], obj, unpack(args, 1, #m.args))
            calls = calls + 1
            if not ok then failures[#failures + 1] = c.name .. "." .. m.name .. ": " .. err end
          end
        end
      end
    end
  end
  return failures, calls
end

-- Every member on an object the script made and deleted.
function S.destroyed()
  local failures, calls = {}, 0
  for _, c in ipairs(CLASSES) do
    local obj = _G[c.name]:new(902)
    obj:delete()
    for _, m in ipairs(c.members) do
      local makeable = true  -- a type scripts cannot make fails its check first
      for _, kind in ipairs(m.args) do makeable = makeable and not kind:find("^none:") end
      local args = {}
      for k, kind in ipairs(m.args) do args[k] = plausible(kind) end
      local ok, err = pcall(obj[m.name], obj, unpack(args, 1, #m.args))
      calls = calls + 1
      if makeable and (ok or not tostring(err):find("invalid 'self'", 1, true)) then
        failures[#failures + 1] = c.name .. "." .. m.name .. ": " .. tostring(err)
      end
    end
  end
  return failures, calls
end

-- Every member with a table for self, and with a table for each argument.
function S.wrongKinds()
  local failures, calls = {}, 0
  for _, c in ipairs(CLASSES) do
    local obj = make(c.name)
    for _, m in ipairs(c.members) do
      local f = obj[m.name]
      local tries = {{{}}}
      for i = 1, #m.args do
        if m.args[i] == "class:void" then break end  -- any value: refused with a log line
        local args = {obj}
        for k, kind in ipairs(m.args) do args[k + 1] = k == i and {} or plausible(kind) end
        tries[#tries + 1] = args
      end
      for _, args in ipairs(tries) do
        local ok, err = pcall(f, unpack(args, 1, #m.args + 1))
        calls = calls + 1
        if ok or not tostring(err):find("error in function '" .. m.name .. "'", 1, true) then
          failures[#failures + 1] = c.name .. "." .. m.name .. ": " .. tostring(err)
        end
      end
    end
  end
  return failures, calls
end

return S
