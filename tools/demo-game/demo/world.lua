-- The world after the login: the game's data registered, the hero as the
-- main actor, the game scene in the layer stack's game layer with the
-- minimap and the chat (the hero's line, then a player's line with the
-- stars of her blade and her voice clip, both from the server), the map
-- the server changes to, the server's actors and its scene's end.
local screen = demo.screen
local world = {events = {}, mapShown = 0, actorsShown = 0, cellsWalked = 0, damageNumbers = 0,
               deaths = 0}
demo.world = world

local SCENE_DONE_CATEGORY, SCENE_DONE_SUB_ID = 35, 9
-- Chat: sub-id 1 a line (speaker id and name, words in markup, the id and
-- length of its voice clip), sub-id 2 the clip (id, byte count, MP3).
local CHAT_CATEGORY, CHAT_LINE, CHAT_VOICE = 9, 1, 2
-- The voice bubble's own tag inside its image element.
local BUBBLE_TAG = 1
-- Data events: 3 a map begins loading, 4 it is shown.
local MAP_LOADING, MAP_SHOWN = 3, 4
-- The scene's touches: 1 began, 2 moved, 3 ended.
local TOUCH_ENDED = 3

local tables = {"scene", "actionconfig", "monster", "skill", "ai", "buff", "monstersay"}
local packages = {"human/model", "monster", "otherentity"}

-- The data tables, the UI atlases and the animation packages of the
-- updated store.
function world.registerData()
  local resources = QZResourceManager:get_instance()
  resources:initial(demo.settings.http)
  local provider = QZGameDataProvider:shareInstance()
  for _, name in ipairs(tables) do
    provider:addDataProvider(name, "tables/" .. name .. ".dsl", "tables/" .. name .. ".cbp")
  end
  local frames = QZUISpriteFrameCache:getInstance()
  frames:loadMPKFile("ui/common_x_new")
  frames:loadMPKFile("ui/number_x_new")
  frames:loadMPKFile("ui/small_pic_x_new")
  for _, name in ipairs(packages) do resources:registerMDPResource(name, 0, 0) end
  -- The sounds come from the HTTP server as they are first asked for (the
  -- host's audio engine records them and plays none).
  GameSounds:getInstance():setEnabled(true)
end

local function chatLine(parent)
  local chat = QZGameRichTextField:create()
  if chat == nil then return end
  chat:setContentSize(Size(420, 60))
  chat:setPosition(Point(12, 40))
  chat:appendRichText("<FONT color='#ffcc00'>Hero</FONT>: into the meadow!")
  parent:addChild(chat, 10001)
  world.chat = chat
end

-- The login's hero becomes the main actor; the game scene goes up.
function world.enter(hero)
  local desc = CharDescription:new()
  desc.nJob, desc.nGender, desc.nBody = 1, 1, 1
  desc.nMoveSpeed, desc.nHitSpeed, desc.nLevel = 500, 900, hero.level
  desc:setName(hero.name)
  local prop = QZActorProperty:new()
  prop.curHp, prop.maxHp = hero.hp, hero.hp
  prop.curMp, prop.maxMp = hero.mp, hero.mp
  prop.moveSpeed, prop.level = 500, hero.level
  QZGameWorld:shareInstance():createMainActor(hero.id, hero.name, hero.x, hero.y, desc, prop)
  desc:delete()
  prop:delete()
  world.hero = hero

  world.scene = QZGameScene:create()
  QZUIManager:showGame(world.scene, true)
  local minimap = MiniMapPanel:create(130, 130, 0.5)
  minimap:setPosition(Point(screen.size.width - 138, screen.size.height - 8))
  world.scene:addChild(minimap, 10000, 111)
  world.minimap = minimap
  chatLine(world.scene)
  world.scene:registerScriptTouchHandler(function(event, touch)
    if event == TOUCH_ENDED then
      local p = touch:getLocation()
      local cell = GameMap:shareInstance():screenToCoord(p.x, p.y)
      world.walkTo(math.floor(cell.x), math.floor(cell.y))
    end
    return 1
  end)
  QZMainTimer:getInstance():registerScriptHandler(world.watch, 0.5, 1000)
  screen.setStatus("the hero " .. hero.name .. " is the main player; entering the world")
end

-- A tap on the map: the hero walks there; the server answers its moves.
function world.walkTo(x, y)
  local player = LocalPlayer:getMainPlayer()
  if player == nil or world.walking then return end
  local endAction = PathEndAction:new()
  local going = player:leaveFor(x, y, endAction, "") and player:getUnderPath()
  endAction:delete()
  if not going then
    screen.setStatus(string.format("no path to (%d, %d)", x, y))
    return
  end
  world.walking, world.arrived = true, false
  world.goalX, world.goalY = x, y
  world.lastX, world.lastY = player:getCurrentX(), player:getCurrentY()
  screen.setStatus(string.format("the hero walks to (%d, %d)", x, y))
end

-- The damage numbers the world put over actors (its digits and miss
-- pictures, the children of an actor at z order 100), each counted once:
-- a number shows for about a second, longer than the half-second between
-- two looks, and a number counted carries a tag of ours (a new one may
-- take the place in memory of one gone, never its tag).
local DAMAGE_NUMBER_Z, COUNTED_TAG = 100, 0x5eed
local function countNumbers(actor)
  local children = tolua.cast(actor, "Node"):getChildren()
  if children == nil then return 0 end
  local new = 0
  for i = 0, children:count() - 1 do
    local child = tolua.cast(children:objectAtIndex(i), "Node")
    if child:getZOrder() == DAMAGE_NUMBER_Z and child:getTag() ~= COUNTED_TAG then
      child:setTag(COUNTED_TAG)
      new = new + 1
    end
  end
  return new
end

-- The server's actors as last seen: a newly dead actor is a death (until
-- the local fight counts its own); the numbers over them and the hero.
local seen = {}
local function countShown()
  local all = QZGameWorld:shareInstance():getAllActors()
  if all == nil then return 0 end
  local player = LocalPlayer:getMainPlayer()
  if player ~= nil then
    local numbers = countNumbers(player)
    if not world.fighting then world.damageNumbers = world.damageNumbers + numbers end
  end
  for i = 0, all:count() - 1 do
    local actor = tolua.cast(all:objectAtIndex(i), "BaseActor")
    local id, hp, dead = actor:getServerRecog(), actor:getHP(), actor:isDied()
    local numbers = countNumbers(actor)
    local before = seen[id]
    if not world.fighting then
      world.damageNumbers = world.damageNumbers + numbers
      if numbers > 0 and world.firstHit == nil then world.firstHit = id end
      if before ~= nil and dead and not before.dead and before.hp > 0 then
        world.deaths = world.deaths + 1
        world.lastDeath = string.format("%s %d", actor:getCharName(), id)
      end
    end
    seen[id] = {hp = hp, dead = dead}
  end
  return all:count()
end

local count = screen.count

local function summary()
  local f = demo.fight
  return string.format("game: map %d shown with up to %s, player walked %s, %s, %s; " ..
                       "fight: %s, %s, player HP %d", world.mapShown,
                       count(world.actorsShown, "actor"),
                       count(world.cellsWalked, "cell"),
                       count(world.damageNumbers, "damage number"), count(world.deaths, "death"),
                       count(f.hits, "hit"), count(f.deaths, "death"), f.playerHp)
end

-- What the screen shows now, for the status line (the captures' caption).
local function caption()
  local fightCaption = demo.fight.caption()
  if fightCaption ~= nil then return fightCaption end
  local around = string.format("%s on map %d", count(world.shownNow or 0, "actor"),
                               GameMap:shareInstance():getMapID())
  if world.walking and not world.arrived then
    return string.format("the hero walks to (%d, %d), %s so far; %s", world.goalX, world.goalY,
                         count(world.cellsWalked, "cell"), around)
  end
  local seen = string.format("%s and %s seen", count(world.damageNumbers, "damage number"),
                             count(world.deaths, "death"))
  if world.sceneDone then return "the server's scene is over: " .. around .. "; " .. seen end
  return "the server's scene: " .. around .. "; " .. seen
end

-- Twice a second: the map shown, the hero's steps and arrival, the actors
-- in the world, the fight once the scene is done and the hero arrived.
function world.watch()
  local map = GameMap:shareInstance()
  local loading = map:getLoadingMap()
  if world.mapLoading and not loading then
    world.mapShown = map:getMapID()
    screen.setStatus("map " .. world.mapShown .. " shown")
  end
  world.mapLoading = loading
  world.shownNow = countShown()
  world.actorsShown = math.max(world.actorsShown, world.shownNow)
  local player = LocalPlayer:getMainPlayer()
  if player ~= nil and world.walking and not world.arrived then
    local x, y = player:getCurrentX(), player:getCurrentY()
    world.cellsWalked = world.cellsWalked + math.max(math.abs(x - world.lastX), math.abs(y - world.lastY))
    world.lastX, world.lastY = x, y
    if not player:getUnderPath() then
      world.arrived = true
      screen.setStatus(string.format("the hero arrived on (%d, %d) after %d cells", x, y,
                                     world.cellsWalked))
    end
  end
  if world.sceneDone and not world.arrived and not world.fighting and
      get_time_ms() - world.sceneDoneAt > 8000 then
    world.fighting = true
    world.leave()
    return
  end
  if world.sceneDone and world.arrived and not world.fighting then
    world.fighting = true
    if not demo.fight.begin(world.leave) then world.leave() end
  end
  demo.fight.watch()
  if world.left then return end
  -- The moments the captures are named for, once each, when they happen:
  -- a death seen at this look, the map with the scene's actors, mid-walk.
  local now = caption()
  local freshDeath = world.lastDeath ~= world.deathLooked and world.lastDeath or nil
  world.deathLooked = world.lastDeath
  if not world.fighting and screen.captureFirst({
    {"death.png", freshDeath and string.format("the server's fight: %s is dead; %s and %s seen",
                                               freshDeath,
                                               count(world.damageNumbers, "damage number"),
                                               count(world.deaths, "death"))},
    {"map.png", world.mapShown > 0 and world.shownNow >= 5 and
                string.format("map %d shown: %s", world.mapShown, now) or nil},
    {"walk.png", world.walking and not world.arrived and world.cellsWalked >= 6 and now or nil},
  }) then
    return
  end
  screen.caption(now)
end

-- The voice bubble of a chat line, found by its clip id.
local function voiceBubble(clipId)
  local element = world.chat and world.chat:getElementById(clipId)
  if element == nil then return nil end
  local bubble = tolua.cast(element, "Node"):getChildByTag(BUBBLE_TAG)
  return bubble and tolua.cast(bubble, "QZGameRichVoiceSprite")
end

-- A chat line with a voice bubble tagged by its clip id; the clip then
-- plays once saved, the bubble sounding meanwhile.
local function onChat(subId, buffer)
  if world.chat == nil then return end
  if subId == CHAT_LINE then
    buffer:readUnsignedLongLong()
    -- The name goes into the markup: no tag or quote of its own.
    local name = buffer:readString():gsub("[<>'\"]", "")
    local words = buffer:readString()
    local clipId, ms = buffer:readUnsignedInt(), buffer:readUnsignedInt()
    -- The bubble goes before the words: a row of stars takes no width.
    local bubble = ""
    if clipId ~= 0 then
      bubble = string.format("<IMG IMGFILE='voice#%.1fs' TAG='%d'/> ", ms / 1000, clipId)
      world.voice = {id = clipId, ms = ms, from = name}
    end
    world.chat:appendRichText(string.format("<FONT color='#66ccff'>%s</FONT>: %s%s", name, bubble,
                                            words))
  elseif subId == CHAT_VOICE and world.voice ~= nil then
    local voice = world.voice
    local bubble = voiceBubble(voice.id)
    if bubble then bubble:setPlayState() end
    QZChatVoice:getInstance():play(buffer, voice.ms, function(id)
      if bubble then bubble:setStopState() end
      world.voicePlayed = QZChatVoice:getInstance():isVoiceExist(id)
      print(string.format("game: chat: %s's voice clip %d played (%.1f s)%s", voice.from, id,
                          voice.ms / 1000, world.voicePlayed and "" or ", no clip file saved"))
    end)
  end
end

function world.onMessage(category, subId, buffer)
  if category == 0 and demo.fight.PROPERTY_SUB_IDS[subId] then
    demo.fight.onProperty(subId, buffer)
    return
  end
  if category == CHAT_CATEGORY then
    onChat(subId, buffer)
    return
  end
  if category == SCENE_DONE_CATEGORY and subId == SCENE_DONE_SUB_ID then
    world.sceneDone, world.sceneDoneAt = true, get_time_ms()
    screen.setStatus(string.format("the server's scene is done: %d actors in the world, map %d",
                                   countShown(), world.mapShown))
    screen.capture("scene-end.png", string.format(
        "the server's scene is over: %s on map %d; %s and %s seen", count(countShown(), "actor"),
        world.mapShown, count(world.damageNumbers, "damage number"), count(world.deaths, "death")))
  end
end

-- The game ends a moment after the server's scene: the actors leave
-- before the animation packages they play from are released.
function world.leave()
  world.left = true
  QZMainTimer:getInstance():unregisterScriptHandler(world.watch)
  print(summary())
  if world.actorsShown == 0 or not world.arrived or demo.fight.hits == 0 then
    print(string.format("game: the run failed: %s", world.actorsShown == 0 and "no actor was shown"
                        or not world.arrived and "the hero did not arrive" or "no local fight took place"))
  elseif not world.voicePlayed then
    print("game: the run failed: the chat's voice clip did not play")
  end
  screen.setStatus("the game ends")
  QZChatVoice:getInstance():stopVoice()  -- a clip still playing calls no handler now
  QZGameWorld:shareInstance():clearActors()
  world.minimap:destruct()
  world.scene:removeFromParent()
  QZResourceManager:get_instance():release()
  demo.app:exitGame()
end

-- Events of the world and the player.
function QZDataEventDispatcher_dispatchEvent(id, arg)
  world.events[id] = (world.events[id] or 0) + 1
  if id == MAP_LOADING then
    screen.setStatus("the map loads")
  elseif id == MAP_SHOWN then
    world.mapShown = GameMap:shareInstance():getMapID()
    screen.setStatus("map " .. world.mapShown .. " shown")
  end
end

function ShowLoadingPanel(kind) end
function HideLoadingPanel(kind) end
function QZSkillFunc_canUseSkill(skill, target, denied, a, b) return true end
function QZSkillFunc_UseSkillBySkillId(id) end
function onSkillCDChange(skill) end
