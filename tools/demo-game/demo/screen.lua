-- The demo's screen: one scene under the layer stack, a status line (the
-- caption of the captures), and small helpers for labels and counts.
local director = Director:sharedDirector()
local size = director:getVisibleSize()
local screen = {size = size}
demo.screen = screen

function screen.format(points, colour)
  return QZTextFormat:create("Arial", points, colour or 0xFFFFFF, Text_Format_ALIGN_LEFT, 0, 0)
end

-- A label centred on x by its own text's size.
function screen.label(parent, text, points, colour, x, y)
  local label = QZLabel:create(text, screen.format(points, colour))
  local width = label:getContentSize().width
  label:setPosition(Point(x - width / 2, y))
  parent:addChild(label)
  return label
end

screen.scene = Scene:create()
director:runWithScene(screen.scene)
QZUIManager:initialize(screen.scene)
screen.status = QZLabel:create("starting", screen.format(16))
screen.status:setPosition(Point(12, 8))
screen.scene:addChild(screen.status, 100)

-- An event: its console line, and the status line until the next caption.
function screen.setStatus(text)
  screen.status:setString(text)
  demo.say(text)
end

-- The status line alone: what the screen shows at this moment.
function screen.caption(text)
  screen.status:setString(text)
end

-- "1 death", "2 deaths".
function screen.count(n, one, many)
  return string.format("%d %s", n, n == 1 and one or (many or one .. "s"))
end
