/*
 * Sets up the resources that drawn actors need and builds actors that use them, singly or as a
 * layer of 300. The constructor prepares view, projection, atlases, map, action table and
 * packages, much of it in shared singletons, and the destructor takes most of that down again. The
 * single-actor methods fill in a description and properties that refer to the packages by number;
 * makeCrowd places the results in a grid and adds bars and damage numbers on request. A layer
 * should be released before the ActorCrowd goes, since its actors draw from these resources.
 */
#include "tests/render/ActorCrowd.h"

#include <string>
#include <vector>

#include "platform/engine/AutoreleasePool.h"
#include "platform/render/GLView.h"
#include "platform/render/Mat4.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/GameActions.h"
#include "qzgame/actor/Human.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/actor/StdMonster.h"
#include "qzgame/map/GameMap.h"
#include "tests/actor/ActorFixtures.h"
#include "tests/actor/CharacterFixtures.h"
#include "tests/support/MapWriter.h"

namespace rendertest {

ActorCrowd::ActorCrowd() {
  QZTimeSystem::setClockForTest(qztest::steppedClock);
  m_app.worldTime = 1000;
  engine::GLView* view = engine::GLView::sharedOpenGLView();
  // A view that is already set up keeps its size; 512 x 512 is just for the case where there is
  // none.
  if (!view->isOpenGLReady()) view->setFrameSize(512, 512);
  engine::MatrixStack::reset();
  engine::MatrixStack::loadProjection(engine::Mat4::ortho(0, 512, 0, 512, -1024, 1024));
  actortest::loadUIAtlases(m_dir);
  std::string map = qztest::mapFile(qztest::MapSpec::open(200, 200));
  GameMap::shareInstance()->loadFromData(reinterpret_cast<const unsigned char*>(map.data()),
                                         map.size(), "bench");
  std::vector<actortest::Cmd> row = {
      {"idle", 0, 2, 800}, {"move", 4, 8, 600}, {"hit1", 20, 3, 600}, {"mount", 46, 2, 900}};
  // The same row serves the first and the third list; the second stays empty.
  actortest::registerActionConfig(m_dir, {actortest::rowItem(row)}, {}, {actortest::rowItem(row)});
  // The numbers in these five calls must match the actors below: body 5, weapon 2, swing 3 and
  // mount 4 in human(), body 8 for monsters and base actors.
  actortest::writeSolidPackage(m_dir, "human/model", 5, 50, {255, 0, 0}, 48, 64);
  actortest::writeSolidPackage(m_dir, "weapon", 2, 50, {0, 255, 0}, 16, 64);
  actortest::writeSolidPackage(m_dir, "swing", 3, 50, {255, 255, 0}, 48, 24);
  actortest::writeSolidPackage(m_dir, "mount/model", 4, 50, {0, 0, 255}, 64, 32);
  actortest::writeSolidPackage(m_dir, "monster", 8, 40, {200, 0, 200}, 48, 48);
}

ActorCrowd::~ActorCrowd() {
  // Keep this list in step with the packages written in the constructor. The resource manager is a
  // singleton and would otherwise still know them after m_dir is gone.
  for (const char* p : {"human/model", "weapon", "swing", "mount/model", "monster"})
    QZSingleton<QZResourceManager>::get_instance().unregisterMDPResource(p);
  GameMap::freeShareInstance();
  engine::AutoreleasePool::sharedPool()->clear();
  GameActions::resetForTest();
  QZGameDataProvider::destroyInstance();
  actortest::dropUIAtlases();
}

Human* ActorCrowd::human(uint64_t id, const char* name) {
  Human* h = Human::createHuman(id);
  CharDescription d;
  d.nJob = 1;
  d.nGender = 1;
  d.nBody = 5;
  d.nMoveSpeed = 600;
  d.setName(name);
  h->changeDescription(d);
  QZActorProperty p;
  p.weapon = 2;
  p.swing = 3;
  h->changePropertys(p);
  // Starts from fresh properties, so the second change carries the mount and the ride bit without
  // the weapon and swing values of the first.
  p = QZActorProperty();
  p.mountAppearance = 4;
  p.mountType = 2;
  // state is a bit mask and kStateRide a bit number, hence the shift.
  p.state = 1u << Human::kStateRide;
  h->changePropertys(p);
  h->delayForNameChanged();
  return h;
}

StdMonster* ActorCrowd::monster(uint64_t id, const char* name) {
  StdMonster* m = StdMonster::createMonster(id);
  CharDescription d;
  d.nRace = 1;
  d.nBody = 8;
  d.nMoveSpeed = 600;
  d.setName(name);
  m->changeDescription(d);
  m->delayForNameChanged();
  return m;
}

BaseActor* ActorCrowd::makeActor(Kind kind, uint64_t id) {
  // In memory the separators are single backslashes, which divide the text into three parts.
  if (kind == kHumans) return human(id, "Name\\x\\Guild");
  if (kind == kMonsters) return monster(id, "Wolf");
  BaseActor* a = BaseActor::createActor(id);
  // A base actor is given its movie directly, from the same package and number that monster() asks
  // for through nBody.
  a->setBodyMovie(QZSingleton<QZResourceManager>::get_instance().getMDPMovie("monster", 8));
  a->spiliterNameStr("Wolf");
  a->delayForNameChanged();
  return a;
}

engine::Node* ActorCrowd::crowd(bool baseActors, bool fighting) {
  // One flag switches both extras here, while crowdWithBars asks for the bars alone.
  return makeCrowd(baseActors, fighting, fighting);
}

engine::Node* ActorCrowd::crowdWithBars(bool baseActors) {
  return makeCrowd(baseActors, true, false);
}

// The layer is retained before it is returned, so the caller has to release it.
engine::Node* ActorCrowd::makeCrowd(bool baseActors, bool bars, bool digits) {
  engine::Node* layer = engine::Node::create();
  layer->retain();
  for (int i = 0; i < 300; ++i) {
    // Even indices give monsters and odd ones humans. Ids start at 1, so 0 is not used.
    BaseActor* a = makeActor(baseActors ? kBaseActors
                             : i % 2    ? kHumans
                                        : kMonsters,
                             uint64_t(i + 1));
    a->setAction(ACT_IDLE, i % 8);
    // Twenty to a row, 24 apart across and 28 apart upwards. The last actor, i = 299, is in column
    // 19 and row 14, at (476, 472), still inside the 512 x 512 view.
    a->setPosition(engine::Point(float(20 + (i % 20) * 24), float(80 + (i / 20) * 28)));
    if (bars) {
      QZActorProperty p;
      p.maxHp = 100;
      p.curHp = 60;
      a->changePropertys(p);
      a->setProgressBarVisible(true);
    }
    if (digits) {
      // The amounts run from 100 to 399, and the last flag is set for every fifth actor. The
      // second call follows at once, without waiting for a frame.
      a->makeDamageEffect(100 + i, false, true, 0, false, i % 5 == 0);
      a->doMakeDamageEffect();
    }
    layer->addChild(a);
  }
  return layer;
}

}  // namespace rendertest
