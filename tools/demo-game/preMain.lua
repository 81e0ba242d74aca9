-- The demo game's start script, "platform/preMain.lua" of its package.
-- The application runs it once the script modules are open; the scripts
-- lead from here. With the run's settings (the script "demo_settings.lua"
-- the demo runner writes into the writable folder) the game prepares its
-- store, updates from the HTTP server, logs in and enters the world
-- (demo/*.lua). Without them, or in an application without the game's
-- steps, it shows a label scene.
local function say(text) print("game: " .. text) end

-- What the Java shell may ask the scripts (PlatformMgr.getSPID, callLua).
QZGlobal_spid = "demo-0001"
function shellGreeting(from) return "the scripts greet " .. tostring(from) end

local found, settings = pcall(require, "demo_settings")
if found and type(settings) ~= "table" then found = false end
local app = QZGameApp and QZGameApp.sharedInstance and QZGameApp:sharedInstance()
if found and app ~= nil and QZGameApp.initStorageContext ~= nil then
  demo = {settings = settings, app = app, say = say}
  require "demo.screen"
  require "demo.update"
  require "demo.login"
  require "demo.world"
  require "demo.fight"
  demo.update.start()
  return
end
if found then say("the application has no game steps for its scripts: the label only") end

local director = Director:sharedDirector()
local size = director:getVisibleSize()
local scene = Scene:create()

-- Each label is centred by its own text's size.
local function centred(text, format, y)
  local label = QZLabel:create(text, format)
  local width = label:getContentSize().width
  label:setPosition(Point((size.width - width) / 2, y))
  scene:addChild(label)
  return label
end
centred("QZ game", QZTextFormat:create("Arial", 32, 0xFFCC00, Text_Format_ALIGN_LEFT, 0, 0),
        size.height / 2 + 10)
centred("started from platform/preMain.lua",
        QZTextFormat:create("Arial", 18, 0xFFFFFF, Text_Format_ALIGN_LEFT, 0, 0),
        size.height / 2 - 40)

-- How long the label has been on screen, on the game's half-second timer
-- (which waits while the game is in the background).
local shown = centred("on screen for 0.0 s",
                      QZTextFormat:create("Arial", 16, 0x99CCFF, Text_Format_ALIGN_LEFT, 0, 0),
                      size.height / 2 - 80)
if QZMainTimer ~= nil then
  local ticks = 0
  local function tick()
    ticks = ticks + 1
    shown:setString(string.format("on screen for %.1f s", ticks / 2))
  end
  QZMainTimer:getInstance():registerScriptHandler(tick, 0.5, 1000000)
end

director:runWithScene(scene)
say(string.format("preMain.lua shows its label on %d x %d", size.width, size.height))
