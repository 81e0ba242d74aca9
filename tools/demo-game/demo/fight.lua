-- The local fight after the server's scene: local logic on, the hero's
-- fighting values and skills, two wolves made from their "monster" row
-- around it, and automatic fighting until the wolves or the hero are dead
-- (or the fight's time is up).
local screen = demo.screen
local fight = {hits = 0, deaths = 0, buffed = 0, monsters = 0, playerHp = 0, done = false}
demo.fight = fight

local MONSTER_ROW = 3    -- the fighting wolves
local FIGHT_SKILL = 2    -- the hero's strike
local NORMAL_SKILL = 3   -- its normal attack
local LONGEST_S = 20     -- the fight's time
local places = {{4, 1}, {-3, 3}}

local fighters = {}
local player, started, finished

-- The first free, walkable cell at most three cells from (x, y).
local function freeCell(x, y)
  local map, world = GameMap:shareInstance(), QZGameWorld:shareInstance()
  for r = 0, 3 do
    for dy = -r, r do
      for dx = -r, r do
        local cx, cy = x + dx, y + dy
        if cx >= 0 and cy >= 0 and map:isMoveable(cx, cy) and world:findActorByXY(cx, cy) == nil then
          return cx, cy
        end
      end
    end
  end
end

local function watch(actor, name)
  fighters[#fighters + 1] = {actor = actor, id = actor:getServerRecog(), name = name,
                             hp = actor:getHP(), dead = actor:isDied()}
end

-- Property changes the local logic reports (category 0: sub-id 6 an
-- actor's, with its id, 100 the hero's): a fall of HP is a hit.
local HP_PROPERTY = 7
local OTHER_PROPERTY, OWN_PROPERTY = 6, 100
function fight.onProperty(subId, buffer)
  if started == nil or fight.done then return end
  local id = subId == OTHER_PROPERTY and buffer:readUnsignedLongLong() or fighters[1].id
  local count = buffer:readUnsignedChar()
  for _ = 1, count do
    local property, value = buffer:readUnsignedChar(), buffer:readUnsignedInt()
    for _, f in ipairs(fighters) do
      if property == HP_PROPERTY and f.id == id then
        if value < f.hp then
          fight.hits = fight.hits + 1
          fight.lastHit = string.format("%s loses %d HP", f.name, f.hp - value)
        end
        f.hp = value
      end
    end
  end
end
fight.PROPERTY_SUB_IDS = {[OTHER_PROPERTY] = true, [OWN_PROPERTY] = true}

function fight.begin(onOver)
  finished = onOver
  player = LocalPlayer:getMainPlayer()
  if player == nil or player:isDied() then
    screen.setStatus("no living hero to fight with")
    return false
  end
  player:stopAction()
  player:abortFindPath()
  player:setLocalLogic(true)
  local prop = QZActorProperty:new()
  prop.nPhysicalAttackMin, prop.nPhysicalAttackMax = 100, 100
  prop.nMagicAttackMin, prop.nMagicAttackMax = 100, 100
  prop.nHysicalDefenceMin, prop.nHysicalDefenceMax = 5, 5
  prop.nMagicDefenceMin, prop.nMagicDefenceMax = 5, 5
  prop.fHitrate, prop.fDogerate, prop.fMagicHitRate, prop.nCrit = 100, 0, 1.0, 0
  QZGameWorld:shareInstance():doPropertyChange(0, prop)
  prop:delete()
  local skills = player:getSkillSystem()
  skills:LearnSkill(FIGHT_SKILL, 1, false)
  skills:LearnSkill(NORMAL_SKILL, 1, false)
  player:addFightSkill(skills:GetSkillInfoPtr(FIGHT_SKILL))
  player:addNormalSkill(skills:GetSkillInfoPtr(NORMAL_SKILL))
  watch(player, "the hero")
  for n, place in ipairs(places) do
    local x, y = freeCell(player:getDestX() + place[1], player:getDestY() + place[2])
    local monster = x and QZGameWorld:shareInstance():createEntityByConfig(MONSTER_ROW, x, y)
    if monster ~= nil then
      watch(monster, "wolf " .. n)
      fight.monsters = fight.monsters + 1
    end
  end
  if fight.monsters == 0 then
    screen.setStatus("no monster of row " .. MONSTER_ROW .. " could be made around the hero")
    player:setLocalLogic(false)
    return false
  end
  started = get_time_ms()
  player:startAutoFight()
  screen.setStatus(string.format("the fight begins: local logic on, %d monsters around the hero",
                                 fight.monsters))
  return true
end

-- What the fight's screen shows now; nil before the fight. Brief: after
-- the moment a capture is named for.
function fight.caption(brief)
  if started == nil then return nil end
  local wolves = fight.monsters == 1 and "wolf" or "wolves"
  if fight.done then
    return string.format("the fight is over: %d of %d %s dead, the hero's HP %d", fight.deaths,
                         fight.monsters, wolves, fight.playerHp)
  end
  if brief then
    return string.format("hero HP %d, %s, %d dead", fight.playerHp,
                         screen.count(fight.hits, "hit"), fight.deaths)
  end
  return string.format("local fight: the hero (HP %d) against %d %s; %s, %d dead",
                       fight.playerHp, fight.monsters, wolves, screen.count(fight.hits, "hit"),
                       fight.deaths)
end

-- Called by the world's watch: deaths counted once, and the captures of
-- the fight's first hit, its fire and its first death.
function fight.watch()
  if started == nil then return end
  -- The game ends a look after the fight, once its last capture is drawn.
  if fight.done then
    if not fight.left then
      fight.left = true
      finished()
    end
    return
  end
  local allDead, burning = true, nil
  for i, f in ipairs(fighters) do
    -- A monster that died and left the world is gone: its value is invalid.
    local here, colour = pcall(f.actor.getBodyColor, f.actor)
    if i > 1 then
      if not f.dead and (not here or f.actor:isDied()) then
        f.dead = true
        fight.deaths = fight.deaths + 1
        if fight.deaths == 1 then
          fight.firstDead = f.name
          screen.setStatus("the first wolf is dead")
        end
      end
      if here and not f.dead and colour ~= 0 then burning = burning or f.name end
      allDead = allDead and f.dead
    end
  end
  fight.playerHp = player:getHP()
  -- A hit since the last look still shows its number.
  local freshHit = fight.hits > (fight.hitsLooked or 0) and fight.lastHit or nil
  fight.hitsLooked = fight.hits
  screen.captureFirst({
    {"fight-hit.png", freshHit and string.format("local fight: %s; %s", freshHit, fight.caption(true))},
    {"fight-fire.png", burning and string.format(
        "local fight: the hero's strike sets the ground on fire, tints %s; %s", burning,
        fight.caption(true))},
    {"fight-death.png", fight.firstDead and string.format("local fight: %s is dead; %s",
                                                          fight.firstDead, fight.caption(true))},
  })
  if allDead or player:isDied() or get_time_ms() - started >= LONGEST_S * 1000 then
    fight.done = true
    player:stopAutoFight()
    player:setLocalLogic(false)
    screen.setStatus(string.format("the fight is over: %d of %d monsters dead", fight.deaths,
                                   fight.monsters))
  end
end
