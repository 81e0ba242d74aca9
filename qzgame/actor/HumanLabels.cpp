// Player characters: the name, guild and title overlays, their layout, and
// the team rules that hide names and characters from the local player.
#include <algorithm>
#include <cstdio>

#include "platform/render/Sprite.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzgame/actor/Human.h"
#include "qzgame/overlay/CNameLabel.h"
#include "qzgame/overlay/QZProgressHPMPBar.h"
#include "qzgame/player/LocalPlayer.h"

namespace {

// Colours are packed as 0xRRGGBB. Each uint8_t cast keeps the low byte after the shift, so
// 0xFF8000 becomes (255, 128, 0) and bits 24 to 31 are dropped.
engine::Color3B rgb(uint32_t dwColor) {
  return engine::Color3B(uint8_t(dwColor >> 16), uint8_t(dwColor >> 8), uint8_t(dwColor));
}

// szFormat must contain exactly one %d. snprintf cuts a path at 95 characters, and the callers
// treat a null result as "no icon".
engine::SpriteFrame* uiFrame(const char* szFormat, int n) {
  char szName[96];
  snprintf(szName, sizeof szName, szFormat, n);
  return QZUISpriteFrameCache::getInstance()->spriteFrameByName(szName);
}

}  // namespace

// "Bob\x\Wolves\a" gives the name Bob, the guild Wolves and the first extra "a"; the other extras
// become empty. A string without a backslash changes just the name, so the guild and extras keep
// their earlier values.
void Human::onSpiliterNameStr(const std::string& szName) {
  size_t nCut = szName.find('\\');
  m_szCharName = szName.substr(0, nCut);
  if (nCut == std::string::npos) return;
  // Fields after the name: 1 ignored, 2 the guild, 3 to 5 the extras, the
  // rest dropped.
  std::string fields[5];
  for (int i = 0; i < 5 && nCut != std::string::npos; ++i) {
    size_t nNext = szName.find('\\', nCut + 1);
    // When no further backslash exists, npos is passed as the length and takes the rest of the
    // string; nCut then becomes npos and ends the loop.
    fields[i] = szName.substr(nCut + 1, nNext == std::string::npos ? nNext : nNext - nCut - 1);
    nCut = nNext;
  }
  m_strGuildName = fields[1];
  for (int i = 0; i < 3; ++i) m_strNameExtra[i] = fields[2 + i];
}

void Human::delayForNameChanged() {
  m_dwNameChangeTime = 0;
  if (m_pNameLabel) {
    m_pNameLabel->setColor(rgb(m_dwNameColor));
    m_pNameLabel->setString(getShowName().c_str());
  }
  if (m_pGuildLabel) {
    m_pGuildLabel->setColor(rgb(m_nGuildColor));
    m_pGuildLabel->setString(m_strGuildName.c_str());
  }
  // The layout comes last because it measures the labels, whose sizes depend on the strings set
  // above.
  onUpdateNameOffset();
}

// Stacks the overlays upwards from a base height: name, guild above it, then the title icon. It
// needs both labels and the guild icon, while the HP bar and title icon are optional.
void Human::onUpdateNameOffset() {
  if (!m_pNameLabel || !m_pGuildLabel || !m_pGuildIcon) return;
  float fBase = 130;
  if (m_pHPBar && m_pHPBar->isVisible()) {
    if (m_nMainActor && !LocalPlayer::getLocalLogic()) setProgressBarVisible(false);
    m_pHPBar->setPositionY(133);
    fBase = 133;
  }
  // Visibility is read again because the call above can hide the bar, and a hidden bar must not
  // add its height.
  const bool bBar = m_pHPBar && m_pHPBar->isVisible();
  const float fG = m_pGuildLabel->getContentSize().height;
  const float fN = m_pNameLabel->getContentSize().height;
  // Without a bar, fG 20 and fN 24 give 130 + 10 + 24 = 164: guild at 164, name at 144, title at
  // 176. With an empty guild of height 0, the sum is 130 + 12 = 142 and the name takes that line
  // itself. The int cast keeps the text on whole units.
  const float fLine = float(int(fBase + fG / 2 + (fG == 0 ? fN / 2 : fN) +
                                (bBar ? m_pHPBar->getContentSize().height + 5 : 0)));
  if (m_pTitleIcon) m_pTitleIcon->setPosition(engine::Point(0, fLine + fN / 2));
  const float fHalfIcon = m_pGuildIcon->getContentSize().width * m_pGuildIcon->getScaleX() * 0.5f;
  // Both labels move right by half the scaled icon width to make room for the icon on their left;
  // an emptied icon has width 0 and causes no shift.
  m_pGuildLabel->setPosition(engine::Point(fHalfIcon, fLine));
  const float fW =
      std::max(m_pNameLabel->getContentSize().width, m_pGuildLabel->getContentSize().width);
  m_pGuildIcon->setPosition(engine::Point(-fW / 2, fLine - fG / 2));
  m_pNameLabel->setPosition(engine::Point(fHalfIcon, fLine - fG));
}

void Human::setGuildInfo(int nState, uint32_t dwColor) {
  engine::SpriteFrame* pFrame =
      nState >= 1 ? uiFrame("ui/common_x_new/guildState%d.png", nState) : nullptr;
  if (m_pGuildIcon) {
    if (pFrame) {
      m_pGuildIcon->setDisplayFrame(pFrame);
    } else {  // no state, or no frame for it: no icon
      m_pGuildIcon->setTexture(nullptr);
      m_pGuildIcon->setTextureRect(engine::Rect(0, 0, 0, 0));
    }
  }
  m_nGuildColor = dwColor;
  nameChanged();
}

void Human::setTitle(int nTitle) {
  m_nTitle = nTitle;
  engine::SpriteFrame* pFrame =
      nTitle != 0 ? uiFrame("ui/charactor_x_new/%d.png", nTitle) : nullptr;
  if (pFrame == nullptr) {  // no title, or no frame for it
    if (m_pTitleIcon) m_pTitleIcon->removeFromParent();
    // The pointer is cleared with the removal, so the next title creates a new sprite instead of
    // using one that may be gone.
    m_pTitleIcon = nullptr;
  } else if (m_pTitleIcon) {
    m_pTitleIcon->setDisplayFrame(pFrame);
  } else {
    m_pTitleIcon = engine::Sprite::createWithSpriteFrame(pFrame);
    if (m_pTitleIcon) {
      m_pTitleIcon->setScale(0.7f);
      m_pTitleIcon->setAnchorPoint(engine::Point(0.5f, 0));
      addChild(m_pTitleIcon, 5);
    }
  }
  // Title 0 needs no new layout, since no other overlay is placed relative to the title icon.
  if (nTitle != 0) onUpdateNameOffset();
}

bool Human::isTeammate(const Human* pOther) const {
  // Team 0 means no team, so two characters that both have 0 are not teammates.
  return pOther != nullptr && m_nTeamID != 0 && m_nTeamID == pOther->m_nTeamID;
}

bool Human::isSlave(const BaseActor* pActor) const {
  if (pActor == nullptr) return false;
  const std::string szOwner = pActor->getMasterName();
  // The empty check keeps an actor without a master from matching a character whose name is still
  // empty.
  return !szOwner.empty() && szOwner == m_szCharName;
}

bool Human::isMainPlayerTeammate() const {
  const LocalPlayer* pMain = LocalPlayer::getMainPlayer();
  return pMain != nullptr && pMain->isTeammate(this);
}

// Hiding applies to race 0 characters outside the local player's team. It blanks just the label
// text, so showing goes through nameChanged to get the stored name and guild written again.
void Human::setNameShow(bool bShow) {
  if (m_nMainActor) return;
  if (bShow) {
    nameChanged();
    return;
  }
  if (m_nRace != 0 || isMainPlayerTeammate()) return;
  if (m_pNameLabel) m_pNameLabel->setString("");
  if (m_pGuildLabel) m_pGuildLabel->setString("");
}

void Human::setShowModel(bool bShow) {
  if (m_nMainActor || isMonster()) return;
  // The request is stored even when a teammate stays visible, so that onChangePropertys can apply
  // it again after a team change.
  m_bShowModel = bShow;
  setVisible(bShow || isMainPlayerTeammate());
}
