-- The world after the login: the game's data registered, the hero as the
-- main actor, the game scene in the layer stack's game layer with the
-- minimap and a chat line, the map the server changes to, the server's
-- actors and its scene's end.
local screen = demo.screen
local world = {events = {}, mapShown = 0, captured = false}
demo.world = world

local SCENE_DONE_CATEGORY, SCENE_DONE_SUB_ID = 35, 9
-- Data events: 3 a map begins loading, 4 it is shown.
local MAP_LOADING, MAP_SHOWN = 3, 4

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
  for _, name in ipairs(packages) do resources:registerMDPResource(name, 0, 0) end
  -- The demo's asset set carries no sounds, and the host plays none.
  GameSounds:getInstance():setEnabled(false)
end

local function chatLine(parent)
  local chat = QZGameRichTextField:create()
  if chat == nil then return end
  chat:setContentSize(Size(360, 28))
  chat:setPosition(Point(12, 40))
  chat:appendRichText("<FONT color='#ffcc00'>Hero</FONT>: into the meadow! ***")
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
  screen.setStatus("the hero " .. hero.name .. " is the main player; entering the world")
end

local function countShown()
  local all = QZGameWorld:shareInstance():getAllActors()
  return all ~= nil and all:count() or 0
end

function world.onMessage(category, subId, buffer)
  if category == SCENE_DONE_CATEGORY and subId == SCENE_DONE_SUB_ID then
    world.sceneDone = true
    world.mapShown = GameMap:shareInstance():getMapID()
    screen.setStatus(string.format("the server's scene is done: %d actors in the world, map %d",
                                   countShown(), world.mapShown))
    if not world.captured then
      world.captured = true
      if demo.app.captureScreen ~= nil then demo.app:captureScreen("scene-end.png") end
    end
    QZMainTimer:getInstance():registerScriptHandler(world.leave, 1.5, 1)
  end
end

-- The game ends a moment after the server's scene: the actors leave
-- before the animation packages they play from are released.
function world.leave()
  screen.setStatus("the game ends")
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
