// The game module's animations, packages, resources and sounds from real
// Lua on the widget tests' fixture (a running scene on the headless view).
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Array.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/FileUtils.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/Texture2D.h"
#include "qzcore/core/qzGameSounds.h"
#include "qzcore/loader/MDPPacket.h"
#include "tests/bindings/GuiModuleSupport.h"
#include "tests/support/TempDir.h"

namespace {

using guimoduletest::Case;
using guimoduletest::GuiModuleTest;

// Three frames of one small texture, as a script global array.
engine::Array* threeFrames() {
  // A 4 by 4 texture at four bytes a pixel takes 64 bytes, and the array is sized to match the
  // width, height and format passed to initWithData.
  static const unsigned char kPixels[4 * 4 * 4] = {};
  engine::Texture2D* texture = new engine::Texture2D();
  texture->initWithData(kPixels, engine::kTexture2DPixelFormat_RGBA8888, 4, 4, engine::Size(4, 4));
  // The reference that new gave goes to the autorelease pool, so this function has nothing left to
  // release.
  texture->autorelease();
  engine::Array* frames = engine::Array::create();
  // The rectangles start at x = 0, 1 and 2 and are one wide, so all three frames differ and stay
  // inside the four-wide texture.
  for (int i = 0; i < 3; ++i)
    frames->addObject(engine::SpriteFrame::createWithTexture(texture, engine::Rect(i, 0, 1, 1)));
  return frames;
}

TEST_F(GuiModuleTest, FrameCachesAnimationsAndMovies) {
  // The first case removes a frame and the animation case expects three, so each works on an array
  // of its own.
  luaSetObject("frames", threeFrames(), "Array");
  luaSetObject("frames2", threeFrames(), "Array");
  // Each case pairs a Lua chunk with the string it must return. In the first, "3 SpriteFrame nil
  // nil 3 2" reads as three frames, a frame at index 0, nothing at 3 or -1, still three after the
  // cache is given its own array and a collection runs, then two after removeFrame(1). In the
  // ActionCommand case 900.7 reads back as 900, as the field drops the fraction. The last case
  // calls with a dot, so 5 lands in the place of self and is reported as argument #1.
  const Case cases[] = {
      // Frames by index, nil outside the array; the same array set again stays alive.
      {"local c = MDPFrameCache:new() c:setFrames(frames) "
       "local r = {c:getFrameCount(), tolua.type(c:getFrame(0)), tostring(c:getFrame(3)), "
       "tostring(c:getFrame(-1))} "
       "c:setFrames(c:getFrames()) collectgarbage() r[#r + 1] = c:getFrameCount() "
       "c:removeFrame(1) r[#r + 1] = c:getFrameCount() c:delete() return table.concat(r, ' ')",
       "3 SpriteFrame nil nil 3 2"},
      {"local c = MDPFrameCache:new() local r = {c:getFrameCount(), tostring(c:getFrame(0))} "
       "c:delete() return table.concat(r, ' ')",
       "0 nil"},
      {"local a = MDPAnimation:createWithMDPFrame(frames2) a:setFrameRange(0, 3) "
       "a:setFrameInterval(1, 250) return a:getFrameCount() .. ' ' .. a:getFrameTime(1) .. ' ' "
       ".. tolua.type(a:getFrameIntervals())",
       "3 250 Dictionary"},
      {"local m = MDPMovie:create() local before = m:getNeedDispose() m:play(2) "
       "m:dispose() return tostring(before) .. ' ' .. tostring(m:getNeedDispose()) .. ' ' "
       ".. m:getLoops() .. ' ' .. tostring(m:getPlaying())",
       "false true 2 true"},
      {"local c = ActionCommand(1, 8, 800) c.nActionTime = 900.7 "
       "return c.nFrameStart .. ' ' .. c.nFrameCount .. ' ' .. c.nActionTime .. ' ' "
       ".. tostring(ActionCommand.delete)",
       "1 8 900 nil"},
      {"local ok, e = pcall(function() return MDPFrameCache.getFrame(5, 0) end) return e",
       "error in function 'getFrame'.\n     argument #1 is 'number'; 'MDPFrameCache' expected.\n"},
  };
  expectCases("", cases);
}

TEST_F(GuiModuleTest, PacketWebSiteIsCut) {
  // The web site is static and outlives the test, so its text is copied here before the scripts
  // overwrite it.
  const std::string before = MDPPacket::getWebSite();
  EXPECT_EQ(run("MDPPacket:setWebSite(string.rep('a', 300)) return 'ok'"), "ok");
  // Of the 300 characters given, the first 259 are kept.
  EXPECT_EQ(std::string(MDPPacket::getWebSite()), std::string(259, 'a'));
  EXPECT_EQ(run("MDPPacket:setWebSite(nil) return 'ok'"), "ok");
  // A nil leaves the earlier value in place instead of clearing it.
  EXPECT_EQ(std::string(MDPPacket::getWebSite()), std::string(259, 'a'));
  // The checks above are EXPECTs, which let the test go on after a failure, so this restore is
  // still reached.
  MDPPacket::setWebSite(before.c_str());
}

// A sound by type and index is the sound of their sum.
TEST_F(GuiModuleTest, SoundsByTypeAndIndex) {
  QZTempDir dir;
  // Type 3 with index 2 gives 5, which names the file 00005.mp3; type 3 with the index left out
  // gives 3.
  dir.write("sounds/game/00005.mp3", "ID3 five");
  dir.write("sounds/game/00003.mp3", "ID3 three");
  engine::FileUtils* files = engine::FileUtils::sharedFileUtils();
  // The file utilities are shared by the whole process, so the search paths are copied here and
  // put back at the end, before the temporary folder goes.
  const std::vector<std::string> paths = files->getSearchPaths();
  files->addSearchPath(dir.path() + "/");
  engine::AudioEngine* audio = engine::AudioEngine::sharedEngine();
  // The engine is shared too, so the count is compared with this starting value and not with zero.
  const unsigned first = audio->getEffectsPlayed();
  EXPECT_EQ(run("local s = GameSounds:getInstance() s:setEnabled(true) s:playSoundByType(3, 2) "
                "s:playSoundByType(3) return tostring(s:getEnabled())"),
            "true");
  EXPECT_EQ(audio->getEffectsPlayed(), first + 2);
  std::string both;
  // Joining the paths lets the checks search for each file name whatever folder precedes it and
  // whichever effect comes first.
  for (const auto& e : audio->getEffects()) both += e.second.path + " ";
  EXPECT_NE(both.find("sounds/game/00005.mp3"), std::string::npos) << both;
  EXPECT_NE(both.find("sounds/game/00003.mp3"), std::string::npos) << both;
  files->setSearchPaths(paths);
}

}  // namespace
