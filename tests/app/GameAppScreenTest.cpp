// The screen capture: a half-size JPEG of the running scene, read back and
// checked pixel by pixel, with the scene's scale and anchor restored.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/render/Image.h"
#include "platform/render/LayerColor.h"
#include "qzgame/app/QZGameApp.h"
#include "tests/app/GameAppEnv.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

bool near(const unsigned char* p, int r, int g, int b) {
  return std::abs(p[0] - r) < 24 && std::abs(p[1] - g) < 24 && std::abs(p[2] - b) < 24;
}

}  // namespace

TEST(GameAppScreen, CaptureIsAHalfSizeJpegOfTheScene) {
  engine::Director* pDirector = engine::Director::sharedDirector();
  engine::Scene* pScene = engine::Scene::create();
  // Left half red, right half blue, a green square in the lower left.
  engine::LayerColor* pLeft = engine::LayerColor::create(engine::Color4B(255, 0, 0, 255), 400, 480);
  engine::LayerColor* pRight =
      engine::LayerColor::create(engine::Color4B(0, 0, 255, 255), 400, 480);
  pRight->setPosition(engine::Point(400, 0));
  engine::LayerColor* pGreen =
      engine::LayerColor::create(engine::Color4B(0, 255, 0, 255), 100, 100);
  pScene->addChild(pLeft);
  pScene->addChild(pRight);
  pScene->addChild(pGreen);
  pScene->setAnchorPoint(engine::Point(0.25f, 0.75f));
  pDirector->runWithScene(pScene);
  apptest::frame();

  QZTempDir dir("qzcapture");
  const std::string sPath = dir.file("shot.jpg");
  apptest::app()->captureScreen(sPath.c_str());
  EXPECT_FLOAT_EQ(pScene->getScale(), 1.0f);
  EXPECT_FLOAT_EQ(pScene->getAnchorPoint().x, 0.25f);
  EXPECT_FLOAT_EQ(pScene->getAnchorPoint().y, 0.75f);

  engine::Image* pImage = new engine::Image();
  ASSERT_TRUE(pImage->initWithImageFile(sPath.c_str()));
  EXPECT_EQ(engine::Image::detectFormat(
                reinterpret_cast<const unsigned char*>(QZTempDir::read(sPath).data()), 16),
            engine::Image::kFmtJpg);
  ASSERT_EQ(pImage->getWidth(), 400);
  ASSERT_EQ(pImage->getHeight(), 240);
  const int nBytes = pImage->hasAlpha() ? 4 : 3;
  auto at = [&](int x, int y) {  // y from the top row
    return pImage->getData() + (y * pImage->getWidth() + x) * nBytes;
  };
  EXPECT_TRUE(near(at(100, 60), 255, 0, 0));
  EXPECT_TRUE(near(at(300, 60), 0, 0, 255));
  EXPECT_TRUE(near(at(300, 220), 0, 0, 255));
  EXPECT_TRUE(near(at(20, 220), 0, 255, 0));  // the green square, 50 x 50 here
  EXPECT_TRUE(near(at(70, 220), 255, 0, 0));
  pImage->release();

  QZLogCapture capture;
  apptest::app()->captureScreen(nullptr);
  EXPECT_TRUE(capture.contains("", "captureScreen: no path"));
}
