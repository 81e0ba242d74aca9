// Writes the widget demo's files into OUT: a UI atlas drawn here
// (ui/widgets.mpk: button looks, a nine-slice panel, check box, slider,
// timer bar and joystick pictures), the layout (widgets.json), the script
// whose global functions handle the widgets' taps (widgets.lua) and the
// host's touch script (widgets-touches.txt) with its captures; and a
// screen built by a script alone through the widget module
// (widgets-screen.lua) with its touch script (widgets-screen-touches.txt).
//
//   qz_make_widget_assets OUT
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/PackageWriter.h"
#include "tools/assets2/AssetFiles.h"
#include "tools/cli/QZCommandLine.h"

namespace {

using qzassets::writeFile;

// The atlas size, shared by the canvas, its bounds check and the PNG encoding. The rectangles in
// atlas() have to fit inside it.
constexpr int kW = 256, kH = 256;
constexpr int kFrameH = 480;  // the window's height: touch scripts are in view points, y down

struct RGBA {
  uint8_t r, g, b, a;
};

// The RGBA picture the atlas is drawn on, y down from the top row. The shapes all end in set(),
// which replaces a pixel instead of blending it, so the order of drawing decides what is seen and
// a later translucent shape does not let an earlier one through.
class Canvas {
 public:
  // Zero bytes make the picture fully transparent, so whatever no shape covers stays clear around
  // round pictures such as the thumb.
  Canvas() : m_px(size_t(kW) * kH * 4, 0) {}
  void set(int x, int y, RGBA c) {
    // Pixels outside are dropped here, which lets the shapes loop over their whole box without
    // clipping.
    if (x < 0 || y < 0 || x >= kW || y >= kH) return;
    uint8_t* p = &m_px[(size_t(y) * kW + x) * 4];
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
  }
  void rect(int x, int y, int w, int h, RGBA c) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) set(i, j, c);
  }
  // A rectangle with a border of another colour.
  void framed(int x, int y, int w, int h, int border, RGBA fill, RGBA edge) {
    // The edge colour fills the whole box first and the inner fill then covers all but the border:
    // a 200 x 12 box with border 2 keeps a 196 x 8 inside. The other order would leave only the
    // edge colour.
    rect(x, y, w, h, edge);
    rect(x + border, y + border, w - 2 * border, h - 2 * border, fill);
  }
  // A vertical gradient between two colours.
  void gradient(int x, int y, int w, int h, RGBA top, RGBA bottom) {
    for (int j = 0; j < h; ++j) {
      // Dividing by h - 1 makes the last row exactly the bottom colour: with 40 rows, t runs from
      // 0 to 39/39. A single row would divide by zero, so it takes the top colour.
      const float t = h > 1 ? float(j) / float(h - 1) : 0.f;
      // The result is opaque whatever alpha the two colours carry.
      RGBA c{uint8_t(top.r + (bottom.r - top.r) * t), uint8_t(top.g + (bottom.g - top.g) * t),
             uint8_t(top.b + (bottom.b - top.b) * t), 255};
      rect(x, y + j, w, 1, c);
    }
  }
  // The radius may be fractional: 11.5 around a whole centre reaches 11 pixels each way, a disc 23
  // wide that fits a 24 pixel frame. The loops go one pixel further than the radius so that
  // truncating to int loses no edge pixel; the distance test decides.
  void disc(int cx, int cy, float r, RGBA c) {
    for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y)
      for (int x = int(cx - r - 1); x <= int(cx + r + 1); ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) set(x, y, c);
  }
  // A thick line between two points (the check mark).
  void stroke(float x0, float y0, float x1, float y1, float width, RGBA c) {
    // The line is 65 overlapping discs. The longer stroke of the check mark is about 24 pixels, so
    // the steps are under half a pixel and leave no gaps; a much longer line would need more
    // steps.
    const int steps = 64;
    for (int s = 0; s <= steps; ++s) {
      const float t = float(s) / steps;
      disc(int(x0 + (x1 - x0) * t), int(y0 + (y1 - y0) * t), width / 2, c);
    }
  }
  const std::vector<uint8_t>& pixels() const { return m_px; }

 private:
  std::vector<uint8_t> m_px;
};

// Draws the pictures at fixed places and packs them with a frame table. The rectangles in
// spec.frames repeat the places by hand, so a picture that moves or grows needs its frame changed
// too, and pictures must not overlap a neighbour's frame.
std::string atlas() {
  Canvas c;
  const RGBA white{255, 255, 255, 255}, ink{20, 24, 40, 255};
  c.gradient(0, 0, 120, 40, {90, 200, 110, 255}, {30, 120, 60, 255});  // btn
  // Drawn after the gradient, as a light line over its two top rows.
  c.rect(0, 0, 120, 2, {170, 240, 180, 255});
  c.gradient(120, 0, 120, 40, {30, 70, 160, 255}, {70, 120, 220, 255});  // btn_down
  c.framed(0, 40, 200, 12, 2, {70, 70, 80, 255}, {150, 150, 160, 255});  // bar
  // The disc covers x 201 to 223 and y 41 to 63, inside the 24 x 24 frame at (200, 40).
  c.disc(212, 52, 11.5f, white);                                         // thumb
  c.disc(212, 52, 6, {230, 80, 60, 255});
  c.framed(224, 40, 28, 28, 3, {60, 60, 70, 255}, white);                  // box
  c.framed(0, 56, 200, 12, 2, {250, 160, 40, 255}, {150, 150, 160, 255});  // bar_fill
  c.gradient(0, 70, 200, 16, {80, 220, 240, 255}, {20, 130, 170, 255});    // timer
  // Two strokes meet at (236, 93). With their radius of 2.5 they span x 226 to 251 and y 71 to 95,
  // just within the 28 x 28 frame at (224, 70), the same size as the box it is laid over.
  c.stroke(228, 84, 236, 93, 5, {80, 230, 90, 255});                       // mark
  c.stroke(236, 93, 249, 73, 5, {80, 230, 90, 255});
  c.framed(0, 100, 32, 32, 4, {28, 36, 70, 235}, {120, 150, 230, 255});  // panel
  c.disc(90, 150, 49.5f, {200, 200, 220, 90});                           // pad
  // The inner disc replaces the outer one's alpha of 90 with 60, so the middle of the pad is more
  // transparent than its ring.
  c.disc(90, 150, 30, {200, 200, 220, 60});
  c.disc(170, 120, 19.5f, {240, 240, 250, 230});  // stick
  c.disc(170, 120, 12, {120, 140, 230, 255});
  (void)ink;
  QZMpkSpec spec;
  spec.version = 0x000A000C;
  spec.scrambleType = 0;
  // Each entry gives the name first and, after two zeros, x, y, width and height in the atlas. The
  // names are the ones frame() and the screen script's F() turn into paths.
  spec.frames = {{"btn", 0, 0, 0, 0, 120, 40, 0},     {"btn_down", 0, 0, 120, 0, 120, 40, 0},
                 {"bar", 0, 0, 0, 40, 200, 12, 0},    {"thumb", 0, 0, 200, 40, 24, 24, 0},
                 {"box", 0, 0, 224, 40, 28, 28, 0},   {"bar_fill", 0, 0, 0, 56, 200, 12, 0},
                 {"timer", 0, 0, 0, 70, 200, 16, 0},  {"mark", 0, 0, 224, 70, 28, 28, 0},
                 {"panel", 0, 0, 0, 100, 32, 32, 0},  {"pad", 0, 0, 40, 100, 100, 100, 0},
                 {"stick", 0, 0, 150, 100, 40, 40, 0}};
  spec.image = QZPackageWriter::png(kW, kH, c.pixels(), true);
  return QZPackageWriter::mpk(spec);
}

// The path under which the layout refers to an atlas frame: "btn" gives ui/widgets/btn.png. The
// name must be one of those in atlas(); nothing here checks it.
std::string frame(const char* name) {
  return std::string("ui/widgets/") + name + ".png";
}

// One JSON member without commas around it, so callers put them between members.
// image("normalData", "btn") gives "normalData":{"resourceType":1,"path":"ui/widgets/btn.png"}.
std::string image(const char* key, const char* name) {
  return std::string("\"") + key + "\":{\"resourceType\":1,\"path\":\"" + frame(name) + "\"}";
}

// Wraps ready JSON text into a widget object. Options and children are inserted as they are, so
// the caller supplies the commas, and the quotes inside texts must already be valid JSON. Without
// children the array is empty.
std::string node(const char* kind, const std::string& options,
                 const std::string& children = std::string()) {
  return std::string("{\"classname\":\"") + kind + "\",\"options\":{" + options +
         "},\"children\":[" + children + "]}";
}

// The options that start each widget's list: its name and position. The y here counts up from the
// bottom, the opposite of the touch scripts, which is why those convert it.
std::string at(const char* name, int x, int y) {
  return "\"name\":\"" + std::string(name) + "\",\"x\":" + std::to_string(x) +
         ",\"y\":" + std::to_string(y);
}

// Builds the widget tree as JSON text: first the list's items, then the root's children with the
// items nested in the ScrollView. The names tie the widgets to the functions in kScript, and the
// positions and sizes are repeated as numbers in touches(), so a change here has to be followed
// there.
std::string layout() {
  std::string items;
  for (int i = 1; i <= 50; ++i) {
    // JSON allows no comma before the first item or after the last.
    if (i > 1) items += ",";
    const std::string name = "item" + std::to_string(i);
    // The blue part runs from 142 for the first item to 240 for the fiftieth. More than 57 items
    // would pass 255.
    items += node("Label", at(name.c_str(), 0, 0) + ",\"text\":\"Item " + std::to_string(i) +
                               "\",\"fontName\":\"Arial\",\"fontSize\":22,\"colorB\":" +
                               std::to_string(140 + i * 2));
  }
  // The cap insets mark the stretchable middle of a picture: the 32 pixel panel keeps a 4 pixel
  // border around 24, and the 120 x 40 button keeps 6 around 108 x 28, so the borders hold their
  // thickness at the larger size. The markup of newsText uses single quotes inside, so it needs no
  // escaping in the JSON.
  const std::string children =
      node("ImageView", at("panelBg", 420, 20) + "," + image("fileNameData", "panel") +
                            ",\"scale9Enable\":true,\"capInsetsX\":4,\"capInsetsY\":4,"
                            "\"capInsetsWidth\":24,\"capInsetsHeight\":24,"
                            "\"scale9Width\":360,\"scale9Height\":440") +
      "," +
      node("Label", at("title", 440, 410) +
                        ",\"text\":\"Widgets\",\"fontName\":\"Arial\",\"fontSize\":30,\"colorR\":"
                        "255,\"colorG\":220,"
                        "\"colorB\":120,\"width\":120,\"height\":36") +
      "," +
      node("Button",
           at("okButton", 440, 340) + ",\"touchAble\":true," + image("normalData", "btn") + "," +
               image("pressedData", "btn_down") +
               ",\"scale9Enable\":true,\"capInsetsX\":6,\"capInsetsY\":6,"
               "\"capInsetsWidth\":108,\"capInsetsHeight\":28,\"scale9Width\":140,"
               "\"scale9Height\":44,\"text\":\"OK\",\"fontName\":\"Arial\",\"fontSize\":22") +
      "," +
      node("CheckBox", at("soundBox", 440, 280) + ",\"touchAble\":true," +
                           image("backGroundBoxData", "box") + "," +
                           image("frontCrossData", "mark")) +
      "," +
      node("CheckBox", at("musicBox", 520, 280) + ",\"touchAble\":true," +
                           image("backGroundBoxData", "box") + "," +
                           image("frontCrossData", "mark")) +
      "," +
      node("Slider", at("volumeSlider", 440, 220) + ",\"barFileName\":\"bar\"," +
                         image("barFileNameData", "bar") + "," +
                         image("progressBarData", "bar_fill") + "," +
                         image("ballNormalData", "thumb") + ",\"percent\":30") +
      "," +
      node("LoadingBar", at("timerBar", 440, 170) + ",\"width\":200,\"height\":16," +
                             image("textureData", "timer") + ",\"percent\":60") +
      "," +
      node("TextField", at("nameInput", 440, 100) +
                            ",\"touchAble\":true,\"placeHolder\":\"your "
                            "name\",\"fontName\":\"Arial\",\"fontSize\":22,"
                            "\"width\":300,\"height\":32,\"maxLengthEnable\":true,"
                            "\"maxLength\":16") +
      "," +
      node("TextField",
           at("newsText", 440, 40) +
               ",\"width\":320,\"height\":40,\"fontName\":\"Arial\",\"fontSize\":20,\"text\":\"<A "
               "href='news:1'><FONT color='#ffcc00'>News</FONT></A> and <A "
               "href='help'><FONT color='#66ccff'>help</FONT></A>\"") +
      "," +
      node("ScrollView",
           at("list", 40, 250) + ",\"touchAble\":true,\"width\":320,\"height\":210,\"direction\":1",
           items);
  // The design height is the same 480 as kFrameH; the touch scripts' conversion of y relies on it.
  return "{\"version\":\"1.2.0.0\",\"designWidth\":800,\"designHeight\":480,\"widgetTree\":" +
         node("Panel", "\"name\":\"root\",\"width\":800,\"height\":480", children) + "}\n";
}

// The function names must equal the widget names in layout(). The slider compares the formatted
// text, not the number, so a move that leaves the two decimals unchanged logs nothing. A closing
// parenthesis directly followed by a double quote would end this raw string, so the Lua text must
// avoid that pair.
const char* const kScript =
    R"(-- The widget demo's tap handlers: the host hands each global function
-- to the widget of the same name, and the script logs what it receives
-- (senders arrive as engine objects; tolua.cast gives the widget's class).
local calls = 0
local function say(text)
  calls = calls + 1
  print(string.format("widgets: [%d] %s", calls, text))
end

function okButton(sender)
  local button = tolua.cast(sender, "QZScale9Button")
  say("okButton tapped: '" .. button:getName() .. "' says " .. button:getString())
end

function soundBox(sender)
  say("soundBox ticked: " .. tostring(tolua.cast(sender, "QZCustomCheckBox"):getSelected()))
end

function musicBox(sender)
  say("musicBox ticked: " .. tostring(tolua.cast(sender, "QZCustomCheckBox"):getSelected()))
end

-- The slider and the joystick call their handler on every move of the
-- touch (and as it ends): a value is told when it changes.
local lastVolume, lastDirection
function volumeSlider(sender)
  local text = string.format("volumeSlider at %.2f", tolua.cast(sender, "QZSpriteSlider"):getValue())
  if text == lastVolume then return end
  lastVolume = text
  say(text)
end

-- The news with links, for the field once it takes touches.
newsMarkup = "<A href='news:1'><FONT color='#ffcc00'>News</FONT></A> and " ..
             "<A href='help'><FONT color='#66ccff'>help</FONT></A>"

function newsText(link)
  say("newsText link " .. tolua.cast(link, "String"):getCString())
end

function joystick(sender)
  local direction = tolua.cast(sender, "QZRocker"):getDirection()
  if direction == lastDirection then return end
  lastDirection = direction
  say("joystick direction " .. direction)
end
)";

// The button and the slider share the label and the bar, so the last one used decides what they
// show. Three taps set the bar to min(100, 3 * 25) = 75; the slider then overwrites it with its
// own value, rounded to a whole percent. The handler compares that percent with the last one told,
// so the log gets one line per change although the label is set on every move.
const char* const kScreenScript =
    R"(-- A screen built through the widget module alone: the script creates
-- the widgets, registers its handlers, and the handlers update a label
-- and a bar. `scene` is the running scene, `F` names an atlas frame.
local function F(name) return "ui/widgets/" .. name .. ".png" end
local function say(text) print("widgets: " .. text) end
local format = QZTextFormat:create("Arial", 24, 0xFFFFFF, Text_Format_ALIGN_CENTER, 0, 0)

local title = QZLabel:create("0 taps", format)
title:setContentSize(Size(300, 40))
title:setPosition(Point(250, 400))
scene:addChild(title)

local bar = QZProgressBar:create(QZ9SpriteInfo:create(F"bar"), F"bar_fill")
bar:setContentSize(Size(200, 12))
bar:setPosition(Point(300, 260))
bar:setMax(100)
scene:addChild(bar)

local taps = 0
local button = QZScale9Button:create(QZ9SpriteInfo:create(F"btn"), QZ9SpriteInfo:create(F"btn_down"),
                                     QZ9SpriteInfo:create(F"btn"))
button:setString("Add 25 %")
button:setContentSize(Size(140, 44))
button:setPosition(Point(330, 320))
button:registerScriptTapHandler(function(sender)
  taps = taps + 1
  title:setString(taps .. (taps == 1 and " tap" or " taps"))
  bar:setPercent(math.min(100, taps * 25))
  say("button tapped " .. taps .. ", bar at " .. bar:getPercent())
end)
scene:addChild(button)

local slider = QZSpriteSlider:create(F"bar", F"bar_fill", F"thumb")
slider:setMaximumValue(100)
slider:setPosition(Point(400, 180))
local told  -- the slider's handler runs on every move: a value is told once
slider:registerScriptTapHandler(function(sender)
  local value = sender:getValue()
  bar:setPercent(math.floor(value + 0.5))
  title:setString(string.format("%d %%", bar:getPercent()))
  if bar:getPercent() == told then return end
  told = bar:getPercent()
  say("slider at " .. told .. " %")
end)
scene:addChild(slider)
say("screen of " .. scene:getChildrenCount() .. " nodes from widgets-screen.lua")
)";

// The script-built screen's touches: the button three times, then the
// slider dragged to its end (view points, y down).
std::string screenTouches() {
  // Turns a height above the bottom into view points: 342 becomes 480 - 342 = 138.
  auto y = [](int sceneY) { return std::to_string(kFrameH - sceneY); };
  std::string t = "# The script-built screen: button taps and a slider drag, with captures.\n";
  for (int i = 0; i < 3; ++i) {
    // The taps begin at frames 10, 22 and 34 and end one frame later. The point (400, 342) is the
    // middle of the 140 x 44 button placed at (330, 320).
    const int f = 10 + i * 12;
    t += std::to_string(f) + " began 1 400 " + y(342) + "\n" + std::to_string(f + 1) +
         " ended 1 400 " + y(342) + "\n";
  }
  // The capture waits until the third tap has ended at frame 35, and comes before the slider
  // changes the label and bar.
  t += "48 capture tapped-three-times.png\n";
  t += "52 began 1 402 " + y(190) + "\n";
  for (int i = 1; i <= 5; ++i)
    t += std::to_string(52 + i) + " moved 1 " + std::to_string(402 + i * 40) + " " + y(190) + "\n";
  // The release repeats the last move's point, 402 + 5 * 40 = 602, so it adds no further movement.
  t += "58 ended 1 602 " + y(190) + "\n62 capture slid.png\n";
  return t;
}

// Frame, then what happens, in view points (y down from the window's top).
std::string touches() {
  // Scene heights are written as in layout() and converted here: the button's 362 becomes 118.
  auto y = [](int sceneY) { return std::to_string(kFrameH - sceneY); };
  // Taps aim at the middle of their widget: the button at (440, 340) is 140 x 44, so (510, 362);
  // the check box picture is 28 x 28, so (454, 294). The frame numbers rise through the whole
  // script, and each gesture keeps one touch number from began to ended.
  std::string t = "# The widget demo: taps, drags and typing, with captures.\n";
  // The button at (440, 340), 140 x 44: pressed, captured, released.
  t += "20 began 1 510 " + y(362) + "\n24 capture pressed-button.png\n26 ended 1 510 " + y(362) +
       "\n";
  // The first check box at (440, 280).
  t += "32 began 1 454 " + y(294) + "\n33 ended 1 454 " + y(294) + "\n36 capture ticked-box.png\n";
  // The slider's thumb from 30 % to the end.
  t += "40 began 1 500 " + y(232) + "\n";
  // The drag starts at x 500, which is 30 % along a 200 wide bar from 440, and moves 24 per frame
  // to 620 at frame 45.
  for (int i = 1; i <= 5; ++i)
    t += std::to_string(40 + i) + " moved 1 " + std::to_string(500 + i * 24) + " " + y(232) + "\n";
  t += "46 ended 1 620 " + y(232) + "\n";
  // The list (40, 250, 320 x 210) dragged up.
  t += "50 began 2 190 " + y(270) + "\n";
  // The scene height climbs from 270 to 450 in steps of 30, which is upwards on the screen. The
  // list spans 250 to 460, so the finger stays inside it throughout.
  for (int i = 1; i <= 6; ++i)
    t += std::to_string(50 + i) + " moved 2 190 " + y(270 + i * 30) + "\n";
  // The capture comes 23 frames after the release, which leaves time for movement that goes on
  // after it.
  t += "57 ended 2 190 " + y(450) + "\n80 capture scrolled-list.png\n";
  // The name input: a tap, typed text, a backspace.
  t += "84 began 1 590 " + y(116) + "\n85 ended 1 590 " + y(116) + "\n";
  // The typed text is UTF-8, with the two escaped bytes forming one letter. The r after them is no
  // hexadecimal digit, so the escape ends there; a letter from a to f would be read into it.
  // Taking back one character and adding two makes 13, within the field's limit of 16.
  t += "88 text Hello, w\xC3\xB6rld\n90 backspace\n92 text d!\n96 capture typed-text.png\n";
  // The first link of the rich text.
  t += "100 began 1 460 " + y(68) + "\n101 ended 1 460 " + y(68) + "\n";
  // The joystick in the lower-left corner, pushed up and right.
  t += "106 began 3 115 " + y(115) + "\n107 moved 3 140 " + y(130) + "\n108 moved 3 160 " + y(150) +
       "\n110 capture moved-joystick.png\n112 ended 3 160 " + y(150) + "\n";
  // A tap on nothing lets go of the keyboard.
  t += "116 began 1 400 " + y(470) + "\n117 ended 1 400 " + y(470) + "\n";
  // The closing tap at (400, 470) misses the widgets of layout(): the list ends at x 360 and the
  // panel begins at x 420.
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  qzcli::QZCommandLine cli(
      argv[0], "Writes the widget demo's atlas, layout, scripts and touch scripts into OUT.");
  cli.addPositional("OUT", "the folder the files go to", &folder);
  // A negative result means go on; any other is the exit code.
  if (const int code = cli.parse(argc, argv); code >= 0) return code;
  const std::string out = folder + "/";
  // The chain writes from left to right and stops at the first failure, so files written before it
  // stay in the folder.
  if (!writeFile(out + "ui/widgets.mpk", atlas()) || !writeFile(out + "widgets.json", layout()) ||
      !writeFile(out + "widgets.lua", kScript) ||
      !writeFile(out + "widgets-touches.txt", touches()) ||
      !writeFile(out + "widgets-screen.lua", kScreenScript) ||
      !writeFile(out + "widgets-screen-touches.txt", screenTouches()) ||
      // The buttons' click (sound type 3), a stand-in the audio engine accepts.
      !writeFile(out + "sounds/game/00003.mp3", "ID3 click")) {
    // The message names the folder and not the file, as the chain does not keep which write
    // failed.
    fprintf(stderr, "%s: %s: cannot write into it\n", cli.program().c_str(), out.c_str());
    return 1;
  }
  printf("widget demo files in %s\n", out.c_str());
  return 0;
}
