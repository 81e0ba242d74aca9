-- The members of the combat classes with their argument kinds (n number,
-- b boolean, c a class argument, passed as nil), for the sweeps of
-- GameCombatSweepTest.cpp. Returns the table of sweeps.
local unpack = table.unpack or unpack

local MEMBERS = {
  CBuffSystem = {
    GetBuff = 'nn', GetBuffById = 'n', GetFirstBuff = 'n', GetBuffRemainTimeById = 'n',
    BuffCount = 'n', GetBuffRemainTime = 'n', Append = 'nc', Remove = 'nn',
    RemoveGroupBuff = 'nn', RemoveById = 'n', ExistsById = 'n', CanAppendBuff = 'n',
    Clear = 'b', OnTimeCheck = 'n', ReduceBuffTime = 'cn', ExistsByType = 'n',
    ExistsByTypeAndId = 'nnn', Count = '', OnDeadRemoveBuff = '', ClearAllColor = '',
    AddBuffColor = 'nnnn', RemoveBuffColor = 'nn', ChangeBuffValue = 'c',
  },
  CSkillSubSystem = {
    Destroy = '', NearAttack = 'cnn', Initialize = 'c', UseSkill = 'nnnbnb', EndSingSpell = 'b',
    LearnSkill = 'nnb', addSkill = 'c', GetSkillLevel = 'n', GetEnableCD = '',
    SetEnableCD = 'b', GetAttackDistance = 'cc', GetSkillInfoPtr = 'n', GetSkills = '',
    GetSkillResult = '', ForgetSkill = 'n', DelSkillCdTemporary = 'n',
  },
  QZAnimalAI = {
    setNextThinkTick = 'n', UpdateAI = 'n', SetReSelTargetRate = 'n', AttackStart = 'c',
    AttackStop = 'c', KillOther = 'c', ChangeTarget = 'c', AttackedBy = 'cb', KillBy = 'c',
    EntityDestroy = '', resetSkillDis = '', EnterInitAI = '', MoveInSight = 'c',
    DamageBy = 'cn', DamageTo = 'cn', IsVisible = 'c', initialize = 'c',
    NeedOntimeCheck = 'n', CheckEnemy = '', NeedReSelTarget = '', SetFollowStatus = 'b',
    GetMoveStopInterval = '', MoveToTarget = 'nnnb',
  },
  QZDynamicBuff = {
    GetRemainTime = '', getValueByInt = '', getValueByFloat = '', GetId = '', copyBuff = 'c',
  },
  QZUserSkill = {
    readAttr = 'c', initSkill = 'nnb', getCurrLevelInfo = '', getMinLearnLevel = '',
    getSpellDistance = '', getIsPassive = '',
  },
}
local VARIABLES = {
  QZAnimalAI = {'m_btAiType', 'm_wID', 'm_pSelf'},
}
-- Members on the class table (static), constructors and the delete member.
local NOT_INSTANCE = {new = true, new_local = true, create = true, delete = true,
                      PositionRotation = true, GetPosition = true, AccurateRotation = true,
                      GetDirection = true}

local function argsOf(kinds)
  local args, n = {}, 0
  for k in kinds:gmatch('.') do
    n = n + 1
    if k == 'n' then args[n] = 3 elseif k == 'b' then args[n] = true else args[n] = nil end
  end
  return args, n
end

local S = {}

-- Every instance member of the class table is listed above.
function S.listed(class)
  local missing = {}
  for name, f in pairs(_G[class]) do
    if type(f) == 'function' and not NOT_INSTANCE[name] and name:sub(1, 1) ~= '.'
        and name:sub(1, 2) ~= '__' and not MEMBERS[class][name] then
      missing[#missing + 1] = class .. '.' .. name
    end
  end
  table.sort(missing)
  return table.concat(missing, ' ')
end

-- Every member called on the value with nil in each class argument: the
-- failures (errors) by name.
function S.nilArguments(class, value)
  local bad = {}
  for name, kinds in pairs(MEMBERS[class]) do
    local args, n = argsOf(kinds)
    local ok, e = pcall(value[name], value, unpack(args, 1, n))
    if not ok then bad[#bad + 1] = name .. ': ' .. tostring(e) end
  end
  table.sort(bad)
  return table.concat(bad, '\n')
end

-- Every member and variable of a value whose object is gone raises its
-- "invalid 'self'" error; how many were tried and the failures.
function S.invalidSelf(class, value, getters)
  local bad, count = {}, 0
  for name, kinds in pairs(MEMBERS[class]) do
    local args, n = argsOf(kinds)
    local ok, e = pcall(getters[name], value, unpack(args, 1, n))
    count = count + 1
    if ok or not tostring(e):find("invalid 'self' in function '" .. name .. "'", 1, true) then
      bad[#bad + 1] = name .. ': ' .. tostring(e)
    end
  end
  for _, name in ipairs(VARIABLES[class] or {}) do
    local ok, e = pcall(function() return value[name] end)
    count = count + 1
    if ok or not tostring(e):find("invalid 'self' in accessing variable '" .. name .. "'", 1,
                                  true) then
      bad[#bad + 1] = name .. ': ' .. tostring(e)
    end
  end
  table.sort(bad)
  return count .. (#bad > 0 and ('\n' .. table.concat(bad, '\n')) or '')
end

return S
