-- The login panel: the account's name and password typed in, a tap on
-- "Log in" connects to the game server and sends the login; the server's
-- answer (category 255, sub-id 2) carries the hero, then the entry request
-- starts the server's scene.
local screen = demo.screen
local settings = demo.settings
local login = {}
demo.login = login

local LOGIN_CATEGORY, LOGIN_ANSWER = 255, 2
local ENTER_CATEGORY, ENTER_SUB_ID = 0, 1
-- States of the connection.
local NET_STATE_VERIFIED, NET_STATE_LOST = 3, 4
local STATE_NAMES = {[0] = "idle", "connecting", "handshake", "connected",
                     "lost before the handshake ended", "dropped"}

-- What the application's connection and login read.
QZGlobalData_ServerIp = settings.host
QZGlobalData_ServerPort = settings.port
QZGlobalData_ServerSpanID = 0
QZGlobalData_ServerSid = 1

local panel, name, password, button, answerLabel
local sent = false

local function field(placeholder, y)
  local input = QZTextInput:create(placeholder, screen.format(20))
  input:setContentSize(Size(260, 32))
  input:setPosition(Point(screen.size.width / 2 - 130, y))
  panel:addChild(input)
  return input
end

local function send()
  if sent then return end
  local user, secret = name:getString(), password:getString()
  if user == "" then
    answerLabel:setString("type the account's name first")
    return
  end
  sent = true
  name:detachWithIME()
  password:detachWithIME()
  answerLabel:setString("connecting to " .. settings.host .. ":" .. settings.port)
  if not demo.app:initial(settings.host, settings.port) then
    demo.failed = "no connection to the game server"
    screen.setStatus(demo.failed)
    return
  end
  -- The login goes once the connection is verified (packets flow).
  local function whenConnected(left)
    local state = QZNetParser:shareInstance():getCurNetworkState()
    if state == NET_STATE_VERIFIED then
      QZMainTimer:getInstance():unregisterScriptHandler(whenConnected)
      if demo.app:sendLoginInfoMsg(user, secret) then
        screen.setStatus("connected; login of " .. user .. " sent")
      else
        demo.failed = "the login was not sent"
        screen.setStatus(demo.failed)
      end
    elseif left <= 0 or state == NET_STATE_LOST then
      QZMainTimer:getInstance():unregisterScriptHandler(whenConnected)
      demo.failed = "no connection to the game server (" .. (STATE_NAMES[state] or "unknown") ..
                    ")"
      screen.setStatus(demo.failed)
    end
  end
  QZMainTimer:getInstance():registerScriptHandler(whenConnected, 0.5, 20)
end

function login.show()
  panel = Layer:create()
  local w, h = screen.size.width, screen.size.height
  screen.label(panel, "Log in", 28, 0xFFCC00, w / 2, h / 2 + 110)
  -- The names are what a touch script taps ("<frame> tap password").
  name = field("account", h / 2 + 50)
  name:setName("account")
  password = field("password", h / 2)
  password:setName("password")
  password:setIsPasswordType(true)
  button = QZTextButton:create("[ Log in ]", screen.format(24, 0x66FF66))
  button:setName("login")
  button:setContentSize(Size(140, 32))
  button:setPosition(Point(w / 2 - 70, h / 2 - 60))
  button:registerScriptTapHandler(function(sender) send() end)
  panel:addChild(button)
  answerLabel = QZLabel:create("account " .. settings.account .. " waits", screen.format(16))
  answerLabel:setPosition(Point(w / 2 - 130, h / 2 - 110))
  panel:addChild(answerLabel)
  QZUIManager:show(panel)
  name:attachWithIME()
  screen.setStatus("login panel shown: type the account and the password, then tap Log in")
  -- Twice a second until the login goes: what the panel holds (never the
  -- password itself).
  local function caption()
    if sent then
      QZMainTimer:getInstance():unregisterScriptHandler(caption)
      return
    end
    local user, typed = name:getString(), password:getString() ~= ""
    local text = string.format("login panel: account %s, password %s; then Log in",
                               user ~= "" and "\"" .. user .. "\" typed" or "not typed yet",
                               typed and "typed" or "not typed yet")
    if user ~= "" and typed then
      screen.capture("login.png", text)
    else
      screen.caption(text)
    end
  end
  QZMainTimer:getInstance():registerScriptHandler(caption, 0.5, 1000)
end

-- The login's answer: 1, the hero's id, name, cell, HP, MP and level; or
-- 0 and the reason.
local function onAnswer(buffer)
  if buffer:readUnsignedChar() ~= 1 then
    local reason = buffer:readString()
    answerLabel:setString("refused: " .. reason)
    screen.setStatus("login refused: " .. reason)
    sent = false
    return
  end
  local hero = {}
  hero.id = buffer:readUnsignedLongLong()
  hero.name = buffer:readString()
  hero.x = buffer:readUnsignedShort()
  hero.y = buffer:readUnsignedShort()
  hero.hp = buffer:readUnsignedInt()
  hero.mp = buffer:readUnsignedInt()
  hero.level = buffer:readUnsignedShort()
  screen.setStatus(string.format("logged in: %s (id %d) on (%d, %d), HP %d, MP %d, level %d",
                                 hero.name, hero.id, hero.x, hero.y, hero.hp, hero.mp, hero.level))
  panel:removeFromParent()
  demo.world.enter(hero)
  -- The entry request: the server plays its scene from here.
  local enter = QZStreamBuffer:alloc_buffer(0)
  enter:writeUnsignedChar(ENTER_CATEGORY)
  enter:writeUnsignedChar(ENTER_SUB_ID)
  QZNetParser:shareInstance():pushMsg(enter)
  enter:release()
end

-- The messages the world leaves to the scripts.
function onServerMessage(category, subId, p)
  local buffer = tolua.cast(p, "QZStreamBuffer")
  if category == LOGIN_CATEGORY and subId == LOGIN_ANSWER then
    onAnswer(buffer)
  else
    demo.world.onMessage(category, subId, buffer)
  end
end
