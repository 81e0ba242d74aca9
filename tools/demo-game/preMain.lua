-- The demo game's start script, "platform/preMain.lua" of its package.
-- The application runs it once the script modules are open; the scripts
-- lead from here. This one puts a scene with a label on the screen through
-- the widget module.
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

director:runWithScene(scene)
print(string.format("game: preMain.lua shows its label on %d x %d", size.width, size.height))
