// The audio stand-in, the JSON document lookups and the UI reader's store.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/engine/AudioEngine.h"
#include "platform/engine/GUIReader.h"
#include "platform/engine/JsonDocument.h"
#include "tests/support/LogCapture.h"

using namespace engine;

// Checks three helpers that share no state: an audio engine that keeps track of what was asked of
// it, JSON lookups that return defaults instead of failing, and a UI reader that stores design
// sizes by file name. The audio engine and the reader are shared objects, so their tests finish by
// ending or purging them. The JSON tests parse into a local document and look values up through
// the json functions.
TEST(AudioEngineTest, RecordsWhatTheGameAskedFor) {
  AudioEngine* audio = AudioEngine::sharedEngine();
  audio->setBackgroundMusicVolume(0.3f);
  audio->setEffectsVolume(4.f);  // clamped
  EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.3f);
  EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 1.f);

  audio->playBackgroundMusic("sounds/map/00001.mp3", true);
  EXPECT_TRUE(audio->isBackgroundMusicPlaying());
  EXPECT_EQ(audio->getBackgroundMusicPath(), "sounds/map/00001.mp3");
  EXPECT_TRUE(audio->isBackgroundMusicLooping());
  // A paused track is not playing, yet it is still remembered, so resuming needs no path.
  audio->pauseBackgroundMusic();
  EXPECT_FALSE(audio->isBackgroundMusicPlaying());
  EXPECT_TRUE(audio->isBackgroundMusicPaused());
  audio->resumeBackgroundMusic();
  EXPECT_TRUE(audio->isBackgroundMusicPlaying());

  unsigned int a = audio->playEffect("sounds/effect/00010.mp3");
  unsigned int b = audio->playEffect("sounds/effect/00011.mp3", true);
  EXPECT_GT(a, 0u);
  EXPECT_NE(a, b);
  // 0 stands for no effect started, which is why a real id must be above it.
  EXPECT_EQ(audio->playEffect(nullptr), 0u);
  audio->stopEffect(a);
  // Effects are kept by id; stopping a leaves just b with its loop flag.
  ASSERT_EQ(audio->getEffects().size(), 1u);
  EXPECT_TRUE(audio->getEffects().at(b).loop);

  AudioEngine::end();
  EXPECT_TRUE(audio->hasEnded());
  EXPECT_FALSE(audio->isBackgroundMusicPlaying());
  EXPECT_TRUE(audio->getEffects().empty());
}

TEST(JsonDocumentTest, LookupsFallBackToTheirDefaults) {
  // The adjacent raw strings join into one text. It mixes kinds on purpose, so that members can be
  // asked for as something they are not.
  const char text[] =
      R"({"version":"1.0","designWidth":960.5,"designHeight":640,"flag":true,)"
      R"("options":{"colorR":300},"children":[{"classname":"Button"},{"classname":"Label"}]})";
  JsonDocument doc;
  ASSERT_TRUE(parseJson(doc, text, std::strlen(text)));
  EXPECT_STREQ(json::getStringValue(doc, "version"), "1.0");
  EXPECT_EQ(json::getStringValue(doc, "missing"), nullptr);
  EXPECT_FLOAT_EQ(json::getFloatValue(doc, "designWidth"), 960.5f);
  EXPECT_EQ(json::getIntValue(doc, "designWidth"), 960);  // cut toward zero
  EXPECT_EQ(json::getIntValue(doc, "version", 7), 7);     // wrong kind: the default
  EXPECT_TRUE(json::getBoolValue(doc, "flag"));
  EXPECT_FALSE(json::getBoolValue(doc, "missing"));
  const JsonValue* options = json::getSubDictionary(doc, "options");
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(json::getIntValue(*options, "colorR"), 300);
  // "version" exists but is a string, so this gives null just as a missing member would.
  EXPECT_EQ(json::getSubDictionary(doc, "version"), nullptr);
  ASSERT_EQ(json::getArrayCount(doc, "children"), 2u);
  EXPECT_STREQ(json::getStringValue(*json::getArrayElement(doc, "children", 1), "classname"),
               "Label");
  // Two children have indexes 0 and 1, so 2 is the first past the end.
  EXPECT_EQ(json::getArrayElement(doc, "children", 2), nullptr);
  // An object is not an array and counts as 0 elements.
  EXPECT_EQ(json::getArrayCount(doc, "options"), 0u);
}

TEST(JsonDocumentTest, BrokenTextIsReportedAndLeavesNoValue) {
  QZLogCapture log;
  JsonDocument doc;
  // The text breaks off after a complete member, so a parser that kept partial results would still
  // have designWidth at 960.
  const char text[] = R"({"designWidth": 960, )";
  EXPECT_FALSE(parseJson(doc, text, std::strlen(text)));
  EXPECT_TRUE(doc.IsNull());
  // Lookups on a null document are allowed and give the default.
  EXPECT_EQ(json::getIntValue(doc, "designWidth"), 0);
  EXPECT_TRUE(log.contains("engine", "json"));
  EXPECT_FALSE(parseJson(doc, nullptr, 0));
}

TEST(JsonDocumentTest, DeepNestingParsesWithoutTheStackAndHugeFloatsReadAsTheDefault) {
  // 200,000 levels would overflow a recursive parser's stack.
  const size_t depth = 200000;
  std::string deep = "{\"a\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
  JsonDocument doc;
  ASSERT_TRUE(parseJson(doc, deep.data(), deep.size()));
  // The outermost array holds a single element, the next array inward.
  EXPECT_EQ(json::getArrayCount(doc, "a"), 1u);

  // A float reaches about 3.4028e38. 1e39 and -1e300 lie outside, so the caller's default comes
  // back; 3.4e38 still fits. 1e-50 is too small for a float and reads as 0, not as the default.
  const char text[] = R"({"big":1e39,"neg":-1e300,"max":3.4e38,"tiny":1e-50,"int":7})";
  ASSERT_TRUE(parseJson(doc, text, std::strlen(text)));
  EXPECT_EQ(json::getFloatValue(doc, "big", 5.f), 5.f);
  EXPECT_EQ(json::getFloatValue(doc, "neg", -2.f), -2.f);
  EXPECT_FLOAT_EQ(json::getFloatValue(doc, "max"), 3.4e38f);
  EXPECT_EQ(json::getFloatValue(doc, "tiny", 1.f), 0.f);
  EXPECT_EQ(json::getFloatValue(doc, "int"), 7.f);
}

TEST(GUIReaderTest, DesignSizesByFileNameAndTheFolder) {
  GUIReader* reader = GUIReader::shareReader();
  reader->storeFileDesignSize("ui/login.json", Size(960, 640));
  reader->storeFileDesignSize("ui/login.json", Size(800, 480));  // read again: replaced
  EXPECT_EQ(reader->getFileDesignSize("ui/login.json"), Size(800, 480));
  // An unknown name gives an empty Size, which the purge below relies on to show that the stored
  // one is gone.
  EXPECT_EQ(reader->getFileDesignSize("ui/other.json"), Size());
  reader->setFilePath("ui/");
  EXPECT_EQ(reader->getFilePath(), "ui/");
  GUIReader::purgeGUIReader();
  // The reader is fetched again, as the old pointer is not to be used after the purge.
  EXPECT_EQ(GUIReader::shareReader()->getFileDesignSize("ui/login.json"), Size());
  GUIReader::purgeGUIReader();
}
