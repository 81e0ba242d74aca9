-- The store and the update: the packaged store is prepared (copied into
-- the writable folder on the first run), then brought up to the HTTP
-- server's manifest, with a bar and a label.
local screen = demo.screen
local settings = demo.settings
local update = {}
demo.update = update

-- Codes of "showUpdate" with one argument.
local STORAGE_FAILED, STORAGE_MISSING, STORAGE_NO_SPACE = 65520, 65521, 65522
local UPDATE_FAILED, UPDATE_NOTHING, UPDATE_BEGINS, UPDATE_DOWNLOADING = 65531, 65532, 65533, 65534

-- What the application's update step reads.
QZGlobal_HttpRes = settings.http
manifest_path = settings.manifest
preload_schemes = settings.preload
UPDATE_SQLITE_FS = true

local panel, label, bar
local finished = false

function update.start()
  panel = Layer:create()
  local w, h = screen.size.width, screen.size.height
  screen.label(panel, "QZ game", 32, 0xFFCC00, w / 2, h / 2 + 60)
  label = QZLabel:create("preparing the store", screen.format(18))
  label:setPosition(Point(w / 2 - 200, h / 2 + 4))
  panel:addChild(label)
  bar = QZProgressColorBar:create(Size(400, 16), 2, Color4F(0.2, 0.7, 1, 1), Color4F(1, 1, 1, 1))
  bar:setPosition(Point(w / 2 - 200, h / 2 - 30))
  bar:setMax(100)
  panel:addChild(bar)
  QZUIManager:show(panel)
  demo.app:initStorageContext()
end

-- The finished update stays on screen a moment before the login panel.
local SHOWN_S = 1.5

local function done(text)
  if finished then return end
  finished = true
  bar:setPercent(100)
  label:setString(text)
  screen.setStatus(text)
  demo.world.registerData()
  local function toLogin()
    QZMainTimer:getInstance():unregisterScriptHandler(toLogin)
    panel:removeFromParent()
    demo.login.show()
  end
  QZMainTimer:getInstance():registerScriptHandler(toLogin, SHOWN_S, 1)
end

local function failed(text)
  label:setString(text)
  screen.setStatus(text)
  demo.failed = text
end

-- The store is ready: the update begins.
function showCheckUpdate()
  screen.setStatus("store ready, checking the manifest at " .. settings.http)
  demo.app:doUpdate()
end

-- One number: a state of the store or the update. More: done, total, and
-- the download's bytes, size and speed.
function showUpdate(code, total, bytes, size, speed)
  if total ~= nil then
    local percent = total > 0 and math.floor(code * 100 / total) or 100
    bar:setPercent(percent)
    label:setString(string.format("updating: %d of %d files", code, total))
    local caption = string.format("the update downloads the preload folders: %d of %d files",
                                  code, total)
    if code * 2 >= total and code < total then
      screen.capture("update.png", caption)
    else
      screen.caption(caption)
    end
    if code % 10 == 0 then print(string.format("game: update %d of %d files", code, total)) end
    if total > 0 and code == total then
      done(string.format("updated: %s of the preload folders in the store",
                         screen.count(total, "file")))
    end
    return
  end
  if code == UPDATE_BEGINS then
    label:setString("store open")
  elseif code == UPDATE_DOWNLOADING then
    screen.setStatus("the manifest differs: downloading")
  elseif code == UPDATE_NOTHING then
    done("up to date")
  elseif code == UPDATE_FAILED then
    failed("the update failed")
  elseif code == STORAGE_FAILED or code == STORAGE_MISSING or code == STORAGE_NO_SPACE then
    failed("the store cannot be prepared (" .. code .. ")")
  end
end
