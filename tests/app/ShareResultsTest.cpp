// The sharing stand-in's records and the two result handlers, fed with
// JSON results as the shell's SDK sends them.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Array.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Dictionary.h"
#include "platform/engine/Number.h"
#include "platform/engine/String.h"
#include "qzgame/app/QZShareResults.h"
#include "tests/support/LogCapture.h"

using engine::ShareSDK;

namespace {

// Each test plays both sides of a share call: it registers a result handler through ShareSDK,
// delivers an answer by hand and checks the call list or the captured log. ShareSDK's state is
// static, so it is reset before and after each test, and the autorelease pool is cleared last. A
// handler must be registered before a result is delivered, and one delivery uses it up, so
// repeated deliveries need a new registration.
class ShareResultsTest : public ::testing::Test {
 protected:
  void SetUp() override { ShareSDK::reset(); }
  void TearDown() override {
    ShareSDK::reset();
    engine::AutoreleasePool::sharedPool()->clear();
  }
};

// The recorded calls are joined into one string, so their order and the text of their arguments
// both count. Queries are recorded too, which is why hasAutorized(6) appears three times, while
// the two deliveries leave no entry.
TEST_F(ShareResultsTest, CallsAreRecordedAndAuthorisationRemembered) {
  engine::Dictionary* content = engine::Dictionary::create();
  content->setObject(engine::String::create("hi"), "title");
  content->setObject(engine::String::create("u"), "url");
  engine::Array* types = engine::Array::create();
  types->addObject(engine::Integer::create(6));
  types->addObject(engine::Integer::create(22));
  ShareSDK::open(engine::String::create("key"), true);
  ShareSDK::setPlatformConfig(6, content);
  ShareSDK::shareContent(22, content);
  ShareSDK::showShareMenu(types, content, engine::Point(10, 20), 15);
  EXPECT_FALSE(ShareSDK::hasAutorized(6));
  ShareSDK::authorize(6, authResultHandler);
  EXPECT_TRUE(ShareSDK::deliverAuthResult(engine::kShareResponseSuccess, 6, nullptr));
  EXPECT_TRUE(ShareSDK::hasAutorized(6));
  EXPECT_FALSE(ShareSDK::deliverAuthResult(engine::kShareResponseSuccess, 6, nullptr));  // answered
  // Cancelling forgets the authorisation, so the query after it turns false again.
  ShareSDK::cancelAuthorize(6);
  EXPECT_FALSE(ShareSDK::hasAutorized(6));
  ShareSDK::close();
  std::string all;
  for (const ShareSDK::Call& c : ShareSDK::calls()) all += c.name + "(" + c.args + ") ";
  EXPECT_EQ(all,
            "open(key,1) setPlatformConfig(6,{title,url}) shareContent(22,{title,url}) "
            "showShareMenu([6,22],{title,url},(10,20),15) hasAutorized(6) authorize(6) "
            "hasAutorized(6) cancelAuthorize(6) hasAutorized(6) close() ");
}

TEST_F(ShareResultsTest, AuthorisationStatesLogTheirTexts) {
  struct Case {
    int state;
    const char* line;
  };
  const Case cases[] = {{1, "授权成功"}, {2, "授权失败"}, {0, nullptr}, {3, nullptr}};
  for (const Case& c : cases) {
    QZLogCapture log;
    // Registered anew in each round, because the previous delivery consumed the handler.
    ShareSDK::authorize(1, authResultHandler);
    // True means a handler was waiting for platform 1, not that authorisation succeeded: states 0,
    // 2 and 3 return it as well.
    EXPECT_TRUE(ShareSDK::deliverAuthResult(c.state, 1, "{\"error_code\":7,\"msg\":\"no\"}"));
    if (c.line) {
      EXPECT_EQ(log.count("engine", c.line), 1) << c.state;
      // Together with the count this rules out a second line, for instance one carrying the error
      // code or message.
      EXPECT_EQ(log.lines().size(), 1u);
    } else {
      EXPECT_TRUE(log.lines().empty()) << c.state;
    }
  }
}

TEST_F(ShareResultsTest, UserInformationLogsKeysNeverValues) {
  QZLogCapture log;
  ShareSDK::getUserInfo(6, getUserResultHandler);
  ASSERT_TRUE(ShareSDK::deliverUserResult(
      1, 6,
      "{\"nickname\":\"Secret Name\",\"gender\":1,\"score\":2.5,"
      "\"token\":\"tok-123\",\"extra\":{\"a\":[1,\"deep-value\"]},\"none\":null}",
      nullptr));
  // The keys are expected in alphabetical order, not in the order of the JSON text. The null
  // member "none" gives no line, and the nested "extra" gives its own key but not the "a" inside
  // it.
  std::vector<std::string> keys;
  for (const QZLogCapture::Line& l : log.lines()) keys.push_back(l.text);
  EXPECT_EQ(keys, (std::vector<std::string>{"key = extra", "key = gender", "key = nickname",
                                            "key = score", "key = token"}));
  for (const char* secret : {"Secret", "tok-123", "deep-value", "2.5"})
    EXPECT_FALSE(log.contains("", secret)) << secret;

  log.clear();
  ShareSDK::getUserInfo(6, getUserResultHandler);
  // With state 2 neither the user data nor the error text is logged, although both are passed.
  ASSERT_TRUE(ShareSDK::deliverUserResult(2, 6, "{\"nickname\":\"x\"}", "{\"msg\":\"denied\"}"));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(ShareResultsTest, HostileJsonGivesNoDictionary) {
  const std::string deep = std::string(40, '[') + std::string(40, ']');
  // The object around the brackets counts as a level too, so this text is one level deeper than
  // kMaxJsonDepth.
  const std::string deepObject = "{\"a\":" + std::string(ShareSDK::kMaxJsonDepth, '[') +
                                 std::string(ShareSDK::kMaxJsonDepth, ']') + "}";
  for (const std::string& text :
       {std::string("not json"), std::string("[1,2]"), std::string("\"s\""), "{\"a\":" + deep + "}",
        deepObject, std::string("{\"a\":")}) {
    EXPECT_EQ(ShareSDK::dictionaryFromJson(text.data(), text.size()), nullptr) << text;
  }
  const std::string ok = "{\"a\":{\"b\":{\"c\":[1,2.5,\"s\",true]}}}";
  engine::Dictionary* d = ShareSDK::dictionaryFromJson(ok.data(), ok.size());
  ASSERT_NE(d, nullptr);
  auto* a = dynamic_cast<engine::Dictionary*>(d->objectForKey("a"));
  ASSERT_NE(a, nullptr);
  auto* c = dynamic_cast<engine::Array*>(
      dynamic_cast<engine::Dictionary*>(a->objectForKey("b"))->objectForKey("c"));
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->count(), 4u);
  // Whole numbers arrive as Integer and fractions as Double, so a reader has to cast to the
  // matching type.
  EXPECT_EQ(dynamic_cast<engine::Integer*>(c->objectAtIndex(0))->getValue(), 1);
  EXPECT_EQ(dynamic_cast<engine::Double*>(c->objectAtIndex(1))->getValue(), 2.5);
  QZLogCapture log;
  ShareSDK::getUserInfo(6, getUserResultHandler);
  // Neither text gives a dictionary here: one is a bare array 40 levels deep, the other is cut
  // off. The handler is still called and logs a line of its own.
  ASSERT_TRUE(ShareSDK::deliverUserResult(1, 6, deep.c_str(), "{"));
  EXPECT_TRUE(log.contains("engine", "user information result"));
}

}  // namespace
