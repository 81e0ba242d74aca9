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

-- A capture's caption stays on the status line until its frame is drawn.
local HELD_MS = 100
local heldUntil = 0

-- An event: its console line, and the status line until the next caption.
function screen.setStatus(text)
  if get_time_ms() >= heldUntil then screen.status:setString(text) end
  demo.say(text)
end

-- The status line alone: what the screen shows at this moment.
function screen.caption(text)
  if get_time_ms() >= heldUntil then screen.status:setString(text) end
end

-- A capture of the screen as it is now, its caption on the status line:
-- the host takes it once this frame is drawn (qzhost's QZHost_capture; a
-- shell without it takes none). Each file once.
local taken = {}
function screen.capture(file, caption)
  if taken[file] then return end
  taken[file] = true
  screen.status:setString(caption)
  heldUntil = get_time_ms() + HELD_MS
  demo.say(string.format("capture %s: %s", file, caption))
  if QZHost_capture ~= nil then QZHost_capture(file) end
end

-- The first of the moments ({file, caption or nil}, in order) whose capture
-- is not taken yet: one capture a frame, so each shows its own caption.
function screen.captureFirst(moments)
  for _, m in ipairs(moments) do
    if m[2] ~= nil and not taken[m[1]] then
      screen.capture(m[1], m[2])
      return true
    end
  end
  return false
end

-- "1 death", "2 deaths".
function screen.count(n, one, many)
  return string.format("%d %s", n, n == 1 and one or (many or one .. "s"))
end
