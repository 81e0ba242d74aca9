-- The demo game's start script, "platform/preMain.lua" of its package.
-- The application runs it once the script modules are open; the scripts
-- lead from here. This one puts a scene with a label on the screen through
-- the widget module.
local director = Director:sharedDirector()
local size = director:getVisibleSize()
local scene = Scene:create()

local title = QZTextFormat:create("Arial", 32, 0xFFCC00, Text_Format_ALIGN_CENTER, 0, 0)
local label = QZLabel:create("QZ game", title)
label:setContentSize(Size(400, 48))
label:setPosition(Point(size.width / 2 - 200, size.height / 2 + 10))
scene:addChild(label)

local small = QZTextFormat:create("Arial", 18, 0xFFFFFF, Text_Format_ALIGN_CENTER, 0, 0)
local line = QZLabel:create("started from platform/preMain.lua", small)
line:setContentSize(Size(400, 28))
line:setPosition(Point(size.width / 2 - 200, size.height / 2 - 40))
scene:addChild(line)

director:runWithScene(scene)
print(string.format("game: preMain.lua shows its label on %d x %d", size.width, size.height))
