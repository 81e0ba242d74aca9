// The joystick in a running scene: touches through the dispatcher, the
// spring-back and fades on stepped frames, real Lua handlers.
#include <cmath>
#include <vector>

#include "platform/render/Sprite.h"
#include "qzgui/value/QZRocker.h"
#include "tests/gui/WidgetProbes.h"
#include "tests/gui/support/QZGuiTest.h"

using engine::Point;
using QZGUI::QZRocker;

namespace guitest {
namespace {

constexpr float kCx = 30, kCy = 40, kRadius = 20;

// With the anchor in the middle, a sprite's position is its centre and can be compared directly
// with the pad's centre.
engine::Sprite* centred(const char* name) {
  engine::Sprite* s = atlasSprite(name);
  s->setAnchorPoint(Point(0.5f, 0.5f));
  return s;
}

class RockerTest : public QZGuiTest {
 protected:
  // The red sprite is the thumb and the blue one the pad. The recorder's callback reads the
  // direction while the call is running, so directions holds what a handler would see at each
  // report, not the value left at the end.
  QZRocker* make(bool follow = false) {
    QZRocker* r =
        QZRocker::create(centred("red"), centred("blue"), kRadius, follow, Point(kCx, kCy));
    EXPECT_NE(r, nullptr);
    r->setTarget(&recorder, recorder.handler());
    recorder.onCall = [this, r](engine::Object*) { directions.push_back(r->getDirection()); };
    scene()->addChild(r);
    return r;
  }
  // A point `distance` from the centre at a clockwise angle from the right.
  static Point at(double degreesClockwise, float distance) {
    // The engine's y axis points up, so a clockwise angle has to lower y: at(90, 15) is (30, 25),
    // straight below the centre.
    double rad = degreesClockwise * M_PI / 180.0;
    return Point(kCx + distance * static_cast<float>(std::cos(rad)),
                 kCy - distance * static_cast<float>(std::sin(rad)));
  }

  ClickRecorder recorder;
  std::vector<int> directions;
};

// The sector table: straight sectors include their edges, diagonal ones do not.
struct Sector {
  // Bounds in degrees clockwise from the right, in the range -180 to 180. Directions count
  // clockwise from 0 for up, so 2 is right, 4 down and 6 left; the odd numbers are the diagonals.
  double from, to;
  bool inclusive;
  int direction;
};
// The left sector takes two rows because the angle jumps from 180 to -180 in the middle of it.
const Sector kSectors[] = {
    {-22.5, 22.5, true, 2},   {22.5, 67.5, false, 3},   {67.5, 112.5, true, 4},
    {112.5, 157.5, false, 5}, {157.5, 180, true, 6},    {-180, -157.5, true, 6},
    {-67.5, -22.5, false, 1}, {-112.5, -67.5, true, 0}, {-157.5, -112.5, false, 7},
};

// An edge shared by two sectors belongs to the straight one: 22.5 matches the row of direction 2
// and fails the strict comparison of direction 3. The fallback -2 is neither a direction nor the
// -1 of a released joystick, so it cannot pass for a real answer.
int expectedDirection(double a) {
  for (const Sector& s : kSectors) {
    bool in = s.inclusive ? (a >= s.from && a <= s.to) : (a > s.from && a < s.to);
    if (in) return s.direction;
  }
  ADD_FAILURE() << "no sector for " << a;
  return -2;
}

TEST_F(RockerTest, DirectionsOfTheSectorTableEdgesAndMiddles) {
  for (const Sector& s : kSectors) {
    // Both edges, the middle, and points a millionth of a degree inside the edges, which shows on
    // which side the comparison is strict.
    for (double a : {s.from, s.to, (s.from + s.to) / 2, s.from + 1e-6, s.to - 1e-6})
      EXPECT_EQ(QZRocker::directionOfAngle(a), expectedDirection(a)) << a;
  }
  EXPECT_EQ(QZRocker::directionOfAngle(22.5), 2);
  EXPECT_EQ(QZRocker::directionOfAngle(67.5), 4);
  EXPECT_EQ(QZRocker::directionOfAngle(-45), 1);
}

TEST_F(RockerTest, TouchesAroundThePadGiveTheSectorsDirections) {
  QZRocker* r = make();
  for (const Sector& s : kSectors) {
    // One degree away from the edges, because the angle passes through float coordinates here and
    // an exact edge could round to either side.
    for (double a : {(s.from + s.to) / 2, s.from + 1, s.to - 1}) {
      Point p = at(a, 15);
      // The press on the centre gives direction 0, so the direction checked below has to come from
      // the move.
      touchBegin(kCx, kCy);
      touchMove(p.x, p.y);
      EXPECT_EQ(r->getDirection(), expectedDirection(a)) << a;
      touchEnd(p.x, p.y);
      EXPECT_EQ(r->getDirection(), -1);
    }
  }
  // On the centre: no angle, direction 0, a zero vector to the scripts.
  touchBegin(kCx, kCy);
  // Up is also direction 0; the zero distance is what tells the two apart.
  EXPECT_EQ(r->getDirection(), 0);
  EXPECT_EQ(r->getTouchLocation().x, 0.f);
  EXPECT_EQ(r->getTouchLocation().y, 0.f);
  EXPECT_EQ(r->getDistance(), 0.f);
  touchEnd(kCx, kCy);
}

TEST_F(RockerTest, TheTargetIsClampedToTheRadiusAndTheThumbFollowsByTheMovePercent) {
  QZRocker* r = make();
  touchBegin(kCx + 5, kCy);
  touchMove(kCx + 100, kCy);  // far right
  // 100 to the right is cut to the radius, so the target is at 30 + 20 = 50.
  EXPECT_FLOAT_EQ(r->getTargetPosition().x, kCx + kRadius);
  EXPECT_FLOAT_EQ(r->getTargetPosition().y, kCy);
  EXPECT_FLOAT_EQ(r->getDistance(), kRadius);
  EXPECT_EQ(r->getDirection(), 2);
  touchMove(kCx, kCy + 200);  // far up
  EXPECT_FLOAT_EQ(r->getTargetPosition().x, kCx);
  EXPECT_FLOAT_EQ(r->getTargetPosition().y, kCy + kRadius);
  EXPECT_EQ(r->getDirection(), 0);
  // The touch location is a direction of length 1, not a position: straight up is (0, 1) however
  // far the finger goes.
  EXPECT_FLOAT_EQ(r->getTouchLocation().y, 1.f);
  EXPECT_FLOAT_EQ(r->getThumbSprite()->getPositionY(), kCy + kRadius);  // move percent 1
  touchEnd(kCx, kCy + 200);
  // Lets the spring-back finish. The half-way positions below are right only if the thumb starts
  // from the centre.
  frames(60);

  // Values below 0.1 are raised to it.
  r->setMovePercent(0.05f);
  EXPECT_FLOAT_EQ(r->getMovePercent(), 0.1f);
  r->setMovePercent(0.5f);
  // The target is at 40 and the thumb at 30, so half of the distance takes it to 35.
  touchBegin(kCx + 10, kCy);  // the thumb goes half way: 5
  EXPECT_FLOAT_EQ(r->getThumbSprite()->getPositionX(), kCx + 5);
  // The same point again: 5 are left, and half of that brings the thumb to 37.5. Repeated moves
  // close in on the target.
  touchMove(kCx + 10, kCy);  // and half the rest
  EXPECT_FLOAT_EQ(r->getThumbSprite()->getPositionX(), kCx + 7.5f);
  touchEnd(kCx + 10, kCy);
}

TEST_F(RockerTest, FixedModeStartsOnlyOnTheLeftHalfOfTheWindow) {
  // Counts the touches that the rocker does not claim.
  TouchCatcher* below = TouchCatcher::create();
  scene()->addChild(below);
  QZRocker* r = make();
  touchBegin(kWidth * 0.5f, 10);  // on the middle line: still the left half
  EXPECT_EQ(r->getDirection(), 3);
  touchEnd(kWidth * 0.5f, 10);
  EXPECT_EQ(below->began, 0);
  touchBegin(kWidth * 0.5f + 1, 10);
  EXPECT_EQ(below->began, 1);
  EXPECT_EQ(r->getDirection(), -1);
  touchEnd(kWidth * 0.5f + 1, 10);
  EXPECT_EQ(recorder.senders.size(), 2u);  // press and release of the first touch
}

TEST_F(RockerTest, FollowModeMovesThePadWithinTheAllowedArea) {
  QZRocker* r = make(true);
  const float mx = kWidth * 0.5f, my = kHeight * 0.5f;
  // The half-window areas are strict: a point on the middle line is in neither half, unlike in
  // fixed mode, where it counts as left.
  struct Case {
    QZRocker::enuArea area;
    Point p;
    bool claimed;
  } cases[] = {
      {QZRocker::enuAll, {120, 90}, true},   {QZRocker::enuUp, {10, my + 1}, true},
      {QZRocker::enuUp, {10, my}, false},    {QZRocker::enuDown, {10, my - 1}, true},
      {QZRocker::enuDown, {10, my}, false},  {QZRocker::enuLeft, {mx - 1, 10}, true},
      {QZRocker::enuLeft, {mx, 10}, false},  {QZRocker::enuRight, {mx + 1, 10}, true},
      {QZRocker::enuRight, {mx, 10}, false}, {QZRocker::enuExtra, {100, 90}, true},
  };
  for (const Case& c : cases) {
    r->setFollowRockerArea(c.area);
    // Taken before the press, so the difference is what this press alone reported; the releases of
    // earlier cases are already counted.
    size_t calls = recorder.senders.size();
    touchBegin(c.p.x, c.p.y);
    EXPECT_EQ(recorder.senders.size() - calls, c.claimed ? 1u : 0u) << c.area << " " << c.p.x;
    if (c.claimed) {
      // A claimed press moves the joystick and both its sprites to the finger.
      EXPECT_EQ(r->getPosition(), c.p);
      EXPECT_EQ(r->getBackSprite()->getPosition(), c.p);
      EXPECT_EQ(r->getThumbSprite()->getPosition(), c.p);
    }
    touchEnd(c.p.x, c.p.y);
  }
  // The lower-left square reaches beyond this small window.
  r->setFollowRockerArea(QZRocker::enuExtra);
  // Asked directly, because a touch could not be placed there. The bound of 230 is inclusive and
  // holds for both axes.
  EXPECT_TRUE(r->isAllowArea(Point(230, 230)));
  EXPECT_FALSE(r->isAllowArea(Point(231, 10)));
  EXPECT_FALSE(r->isAllowArea(Point(10, 231)));
  // A value outside the enumeration allows no point, not even one that lies in the lower-left
  // square.
  r->setFollowRockerArea(static_cast<QZRocker::enuArea>(9));
  EXPECT_FALSE(r->isAllowArea(Point(10, 10)));
}

TEST_F(RockerTest, ReleaseSpringsTheThumbBackElasticallyAndReportsMinusOne) {
  QZRocker* r = make();
  int lua = luaHandler("function(sender) calls = (calls or 0) + 1 end");
  r->registerScriptTapHandler(lua);
  touchBegin(kCx + 10, kCy);
  touchMove(kCx + 40, kCy);
  touchEnd(kCx + 40, kCy);
  // Press, move and release report once each.
  ASSERT_EQ(directions.size(), 3u);
  EXPECT_EQ(directions[2], -1);
  EXPECT_EQ(luaNumber("calls"), 3);
  // The target jumps back at release; the thumb takes the time of the animation to get there.
  EXPECT_EQ(r->getTargetPosition(), Point(kCx, kCy));

  // 0.5 s on 20 ms frames: the thumb overshoots the centre and settles there.
  float least = kCx + kRadius;
  for (int i = 0; i < 25; ++i) {
    frame(20);
    least = std::min(least, r->getThumbSprite()->getPositionX());
  }
  EXPECT_LT(least, kCx);
  // An action's first frame does not advance it, so 25 frames of 20 ms fall just short of 0.5 s;
  // these carry it over the end.
  frames(5, 20);
  EXPECT_FLOAT_EQ(r->getThumbSprite()->getPositionX(), kCx);
  EXPECT_EQ(r->getThumbSprite()->numberOfRunningActions(), 0u);
}

TEST_F(RockerTest, ANewPressStopsTheSpringBack) {
  QZRocker* r = make();
  touchBegin(kCx + 30, kCy);
  touchEnd(kCx + 30, kCy);
  // 60 ms into a spring-back of 0.5 s, so it is still running when the next press comes.
  frames(3, 20);
  touchBegin(kCx, kCy + 30);
  frames(3, 20);
  // Had the old action kept running, these frames would have pulled the thumb away from its new
  // place at the top of the pad.
  EXPECT_EQ(r->getThumbSprite()->getPosition(), Point(kCx, kCy + kRadius));
  touchEnd(kCx, kCy + 30);
}

TEST_F(RockerTest, ACancelledTouchReleasesTheJoystick) {
  QZRocker* r = make();
  touchBegin(kCx, kCy + 10);
  EXPECT_EQ(r->getDirection(), 0);
  touchCancel(kCx, kCy + 10);
  EXPECT_EQ(r->getDirection(), -1);
  // The press and the cancel: a cancel is reported like a release.
  ASSERT_EQ(directions.size(), 2u);
  EXPECT_EQ(directions[1], -1);
  // 600 ms, longer than the spring-back.
  frames(30, 20);
  EXPECT_EQ(r->getThumbSprite()->getPosition(), Point(kCx, kCy));
}

TEST_F(RockerTest, BackSpriteFadesWithAStillBackSprite) {
  QZRocker* r = make();
  r->setStillBackSprite(centred("green"));
  r->setBackSpriteFade(true, 0.1f, 0.2f);
  engine::Sprite* back = r->getBackSprite();
  engine::Sprite* still = r->getStillBackSprite();
  EXPECT_EQ(back->getOpacity(), 0);
  EXPECT_EQ(still->getPosition(), Point(kCx, kCy));

  touchBegin(kCx, kCy);
  EXPECT_FALSE(still->isVisible());
  // 50 of the 100 ms of the fade-in have passed after these two frames.
  frames(2, 50);  // an action's first frame starts it at its beginning
  EXPECT_GT(back->getOpacity(), 0);
  EXPECT_LT(back->getOpacity(), 255);
  frames(3, 50);
  EXPECT_EQ(back->getOpacity(), 255);
  frame();
  EXPECT_TRUE(near(pixel(int(kCx), int(kCy)), kRed));  // the thumb over the pad

  touchEnd(kCx, kCy);
  // The still sprite switches at once, without waiting for the pad's fade.
  EXPECT_TRUE(still->isVisible());
  // The fade-out takes 200 ms and the first frame starts it, so it is half done here.
  frames(3, 50);
  EXPECT_GT(back->getOpacity(), 0);
  EXPECT_LT(back->getOpacity(), 255);
  frames(3, 50);
  EXPECT_EQ(back->getOpacity(), 0);
}

TEST_F(RockerTest, OpenStartFadeOutPlacesAnUntouchedFollowPadAndFadesItOut) {
  QZRocker* fixed = make(false);
  fixed->openStartFadeOut(0.2f);  // follow mode only
  EXPECT_EQ(fixed->getBackSprite()->numberOfRunningActions(), 0u);

  QZRocker* r = QZRocker::create(centred("red"), centred("blue"), kRadius, true, Point(0, 0));
  scene()->addChild(r);
  r->setFadeTime(0.3f, 0.5f);
  r->openStartFadeOut(0.2f);
  EXPECT_EQ(r->getPosition(), Point(kWidth * 0.5f, kHeight * 0.5f));
  EXPECT_EQ(r->getBackSprite()->getPosition(), Point(kWidth * 0.5f, kHeight * 0.5f));
  // The call sets the fade-in time of 0.3 to zero but leaves the fade-out time; its own 0.2 serves
  // just for this first fade.
  EXPECT_EQ(r->getFadeInTime(), 0.f);
  EXPECT_EQ(r->getFadeOutTime(), 0.5f);
  // One frame to start the action and four of 50 ms for its 0.2 s.
  frames(5, 50);
  EXPECT_EQ(r->getBackSprite()->getOpacity(), 0);
  // A press shows the pad at once (fade-in time 0).
  touchBegin(10, 10);
  EXPECT_EQ(r->getBackSprite()->getOpacity(), 255);
  touchEnd(10, 10);
}

TEST_F(RockerTest, CreationFromFramesAndFailures) {
  EXPECT_EQ(QZRocker::create(frameName("nothing"), frameName("blue"), 10, false, Point()), nullptr);
  EXPECT_EQ(QZRocker::create(nullptr, centred("blue"), 10, false, Point()), nullptr);
  QZRocker* r = QZRocker::create(frameName("red"), frameName("blue"), 12, false, Point(5, 6));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->getRidius(), 12.f);
  // The interact radius starts out equal to the pad's radius.
  EXPECT_EQ(r->getInteractRadius(), 12.f);
  EXPECT_EQ(r->getThumbSprite()->getTag(), QZRocker::kThumbTag);
  EXPECT_EQ(r->getBackSprite()->getZOrder(), 0);
  EXPECT_TRUE(r->isTouchEnabled());
  r->setEnabled(false);
  EXPECT_FALSE(r->isTouchEnabled());
  EXPECT_FALSE(r->isEnabled());
}

}  // namespace
}  // namespace guitest
