#include "tests/worldsupport/WorldFixture.h"

#include "platform/engine/FileUtils.h"
#include "qzgame/map/GameMap.h"

namespace worldtest {

void WorldFixture::SetUp() {
  engine::FileUtils* files = engine::FileUtils::sharedFileUtils();
  files->setWritablePath(m_Dir.path());
  files->setSearchPaths({m_Dir.path() + "/"});
  m_pApp.reset(new WorldTestApp());
  m_pApp->setWorldTime(1000);
}

void WorldFixture::TearDown() {
  GameMap::freeShareInstance();
  m_pApp.reset();
  engine::FileUtils::sharedFileUtils()->setSearchPaths({});
}

std::string WorldFixture::mapPath(const std::string& name) {
  return "clientdata/map/" + name + ".dkm";
}

std::string WorldFixture::writeMap(const std::string& name, const qztest::MapSpec& spec) {
  m_Dir.write(mapPath(name), qztest::mapFile(spec));
  return mapPath(name);
}

void WorldFixture::loadMap(const qztest::MapSpec& spec, const std::string& name) {
  GameMap::shareInstance()->loadFile(writeMap(name, spec).c_str());
}

void WorldFixture::stepWorld(uint32_t total, uint32_t step,
                             const std::function<void(uint32_t)>& onStep) {
  if (step == 0) step = 1;
  for (uint32_t done = 0; done < total;) {
    uint32_t d = total - done < step ? total - done : step;
    done += d;
    m_pApp->advanceWorldTime(d);
    if (onStep) onStep(m_pApp->getWorldTime());
  }
}

}  // namespace worldtest
