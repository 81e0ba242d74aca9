/*
 * Keeps a non-player character's body, its two icons and its visibility up to date. Quest state
 * and type arrive through a description, and the quest state also through a message; a changed
 * value replaces the icon and lays both out again. The tick then works at a fixed period,
 * comparing the character's cell with the main player's and moving the icons up and down.
 */
#include "qzgame/actor/StdNPC.h"

#include <cstdio>
#include <cstdlib>

#include "common/base/QZSingleton.h"
#include "platform/render/Sprite.h"
#include "qzcore/core/qzResourceManager.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzcore/mdp/qzMDPAnimation.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/overlay/CNameLabel.h"
#include "qzgame/player/LocalPlayer.h"

StdNPC* StdNPC::createNPC(uint64_t qwServerId) {
  return initAutoreleased(new StdNPC(qwServerId));
}

StdNPC::StdNPC(uint64_t qwServerId)
    : BaseActor(qwServerId),
      m_pMissionIcon(nullptr),
      m_pTypeIcon(nullptr),
      m_dwNextCheckTime(0),
      m_nBobOffset(2),
      m_btMissionState(0),
      m_btNpcType(0) {
  setDisplayOffset1(10);
  setDisplayOffset2(10);
}

StdNPC::~StdNPC() = default;

bool StdNPC::onIsTouchSelf(engine::Touch* pTouch) {
  return BaseActor::onIsTouchSelf(pTouch);
}

void StdNPC::onSetBodyMovieIndex(int nBody) {
  MDPFrameCache* pMovie = QZSingleton<QZResourceManager>::get_instance().getMDPMovie("npc", nBody);
  if (pMovie == nullptr) return;
  setBodyMovie(pMovie);
  // The new movie starts from its first frame, since no action will set a frame later.
  if (m_pBodyAnima) m_pBodyAnima->setFrameIndex(0);
}

// Left empty without calling the base, so an action request cannot disturb the body movie.
void StdNPC::onSetAction(int nAction, int nDirection) {
  (void)nAction;
  (void)nDirection;
}

void StdNPC::onDispatchActorMsg(ActorMessage* pMsg) {
  if (pMsg != nullptr && pMsg->m_nType == 1151) {
    // The parameter is cut to 8 bits, so 256 counts as 0 and removes the icon. The message is not
    // passed on to the base.
    setMissionState(uint8_t(pMsg->m_nParam1));
    return;
  }
  BaseActor::onDispatchActorMsg(pMsg);
}

void StdNPC::onChangeDescription(const CharDescription& desc) {
  CharDescription green = desc;
  green.nNameColor = kNameColor;
  BaseActor::onChangeDescription(green);
  // The comparison uses the full integer and the setter the low byte: 257 differs from a stored 1,
  // but the setter sees 1 and returns at once.
  if (desc.nWing != int32_t(m_btMissionState)) setMissionState(uint8_t(desc.nWing));
  if (desc.nFunc != int32_t(m_btNpcType)) setTypeStatus(uint8_t(desc.nFunc));
}

// The pointer is passed by reference and cleared right after the removal, so the member does not
// keep pointing at the old sprite. The body root's child list holds the new one. A value of 3 puts
// 2 into the file name.
void StdNPC::replaceIcon(engine::Sprite*& pIcon, const char* szFormat, uint8_t btValue) {
  if (pIcon) pIcon->removeFromParent();
  pIcon = nullptr;
  if (btValue == 0) return;
  char szName[96];
  snprintf(szName, sizeof szName, szFormat, int(btValue) - 1);
  engine::SpriteFrame* pFrame = QZUISpriteFrameCache::getInstance()->spriteFrameByName(szName);
  if (pFrame == nullptr) return;  // no frame: no icon
  pIcon = engine::Sprite::createWithSpriteFrame(pFrame);
  if (pIcon && m_pBodyRoot) m_pBodyRoot->addChild(pIcon);
}

void StdNPC::setMissionState(uint8_t btState) {
  if (btState == m_btMissionState) return;
  m_btMissionState = btState;
  replaceIcon(m_pMissionIcon, "ui/small_pic_x_new/NpcMissionState%d.png", btState);
  onIconPosChange();
}

void StdNPC::setTypeStatus(uint8_t btType) {
  if (btType == m_btNpcType) return;
  m_btNpcType = btType;
  replaceIcon(m_pTypeIcon, "ui/small_pic_x_new/NpcType%d.png", btType);
  onIconPosChange();
}

void StdNPC::onIconPosChange() {
  // The type icon is placed first because the quest icon stands on it: a height of 30 puts the
  // quest icon at 120 + 30 + 2 = 152.
  if (m_pTypeIcon) m_pTypeIcon->setPositionY(120);
  if (m_pMissionIcon)
    m_pMissionIcon->setPositionY(
        m_pTypeIcon ? m_pTypeIcon->getPositionY() + m_pTypeIcon->getContentSize().height + 2 : 120);
}

void StdNPC::onTick(uint32_t nNow) {
  BaseActor::onTick(nNow);
  if (nNow < m_dwNextCheckTime) return;
  // Without a main player the distance is measured from cell (0, 0).
  int nx = 0, ny = 0, px = 0, py = 0;
  GetPosition(nx, ny);
  if (const LocalPlayer* pMain = LocalPlayer::getMainPlayer()) pMain->GetPosition(px, py);
  const int dx = std::abs(nx - px), dy = std::abs(ny - py);
  GameMap* pMap = GameMap::shareInstance();
  int hw = pMap->getViewHalfWidth(), hh = pMap->getViewHalfHeight();
  const int w = pMap->getMapWidth(), h = pMap->getMapHeight();
  // Near an edge the view shows more of the map on the other side.
  if (nx < hw) hw += hw - nx;
  // With a half width of 10 on a map 100 wide, a character at 3 is seen from less than 17 cells
  // away, one at 95 from less than 15. This test uses the half width already widened above, so on
  // a narrow map both can add up.
  if (nx > w - hw) hw += std::abs(w - nx - hw);
  if (ny < hh) hh += hh - ny;
  if (ny > h - hh) hh += std::abs(h - ny - hh);
  setVisible(dy < hh && dx < hw);
  m_dwNextCheckTime = nNow + kCheckPeriod;
  // The type icon moves relative to its present place, while the quest icon is placed anew from
  // the name label, at 37 or 33 above it.
  if (m_pTypeIcon) m_pTypeIcon->setPositionY(m_pTypeIcon->getPositionY() + float(m_nBobOffset));
  if (m_pMissionIcon && m_pNameLabel)
    m_pMissionIcon->setPositionY(m_pNameLabel->getPositionY() + float(m_nBobOffset) + 35);
  m_nBobOffset = -m_nBobOffset;
}
