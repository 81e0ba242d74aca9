// exitGame ends the engine's main loop: the next frame purges the director.
#include <gtest/gtest.h>

#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "qzgame/app/QZGameApp.h"
#include "tests/app/GameAppEnv.h"

TEST(GameAppExit, EndsTheMainLoop) {
  engine::Director* pDirector = engine::Director::sharedDirector();
  pDirector->runWithScene(engine::Scene::create());
  apptest::frame();
  ASSERT_FALSE(pDirector->hasEnded());
  apptest::app()->exitGame();
  apptest::frame();
  EXPECT_TRUE(pDirector->hasEnded());
  EXPECT_EQ(pDirector->getRunningScene(), nullptr);
}
