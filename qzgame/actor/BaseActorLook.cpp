// The look of the base actor: body movie and placeholder, attached, ground
// and chop effects, tint, scale and fade, names, the show-model switch,
// floating chat text and the touch test.
#include <lua.hpp>

#include <cstdint>

#include "common/base/QZSingleton.h"
#include "common/log/QZLog.h"
#include "platform/engine/Array.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "platform/engine/Touch.h"
#include "platform/render/Sprite.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzcore/core/qzResourceManager.h"
#include "qzcore/loader/MDPFrameCache.h"
#include "qzcore/mdp/qzMDPAnimation.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/GameActions.h"
#include "qzgame/effect/BaseMagicEffect.h"
#include "qzgame/effect/ChopMagicEffect.h"
#include "qzgame/effect/CycleMagicEffect.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/overlay/CNameLabel.h"
#include "qzgame/overlay/QZProgressHPMPBar.h"

namespace {

// Keeps the actor's visible parts in step with its state: the body movie with a placeholder while
// it loads, the name label, and three arrays of effects. setBodyMovie either shows a loaded movie
// at once or waits for the load event, which onBodyMovieLoaded answers. addSkillEffect files an
// effect under attached, ground or chop effects by its mode, and updateEffects ticks or removes
// them later. Name changes are delayed: nameChanged sets a time and delayForNameChanged writes the
// label.
QZEventDispatcher& bus() {
  return QZSingleton<QZEventDispatcher>::get_instance();
}

// Reads the colour as 0xRRGGBB and ignores the top byte: 0xFF8000 gives 255, 128, 0.
engine::Color3B rgb(uint32_t c) {
  return engine::Color3B(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
}

bool showSkillEffects() {
  return g_pCoreApp == nullptr || g_pCoreApp->getShowSkillEffect();
}

// The rectangle of the sprite's shown frame around its anchor.
engine::Rect frameRect(engine::Sprite* pSprite) {
  const engine::Point& off = pSprite->getOffsetPosition();
  const engine::Point& anchor = pSprite->getAnchorPointInPoints();
  const engine::Size& size = pSprite->getTextureRect().size;
  return engine::Rect(float(int(off.x - anchor.x)), float(int(off.y - anchor.y)),
                      float(int(size.width)), float(int(size.height)));
}

// Removes a node from its parent (when it has one), with clean-up.
void detach(engine::Node* pNode) {
  if (pNode->getParent() != nullptr) pNode->removeFromParentAndCleanup(true);
}

// Ticks the effects of the array; finished ones leave their parent and it.
void tickEffects(engine::Array* pEffects, uint32_t nNow) {
  if (pEffects == nullptr) return;
  // The index moves on only past an effect that stays; after a removal the next one has slid into
  // the same place.
  for (unsigned i = 0; i < pEffects->count();) {
    BaseMagicEffect* e = static_cast<BaseMagicEffect*>(pEffects->objectAtIndex(i));
    e->tick(nNow);
    if (!e->isFinished()) {
      ++i;
      continue;
    }
    // Leaves the parent first, while the array still holds the effect.
    detach(e);
    pEffects->removeObjectAtIndex(i);
  }
}

// Stops the effects of the array with the id; how many.
int stopById(engine::Array* pEffects, int nEffectId) {
  int n = 0;
  for (engine::Object* o : *pEffects) {
    BaseMagicEffect* e = static_cast<BaseMagicEffect*>(o);
    if (e->getEffectID() != nEffectId) continue;
    // Stopping does not take the effect out of the array; tickEffects does that once it reports
    // itself finished.
    e->stopEffect();
    ++n;
  }
  return n;
}

bool runningById(engine::Array* pEffects, int nEffectId) {
  for (engine::Object* o : *pEffects) {
    BaseMagicEffect* e = static_cast<BaseMagicEffect*>(o);
    if (e->getEffectID() == nEffectId && !e->isFinished()) return true;
  }
  return false;
}

}  // namespace

// ---- body movie ----

void BaseActor::onSetBodyMovieIndex(int nBody) {
  if (nBody <= 0) return;
  int nId = nBody;
  if (m_bActionBodyMovies) {
    // Entry body * 100 + the action's group: a body past that range names none.
    if (nBody > (INT32_MAX - 99) / 100) {
      QZSingleton<QZLog>::get_instance().error("actor body %d has no action movies", nBody);
      return;
    }
    // Body 12 with action group 3 asks for movie 1203, so a change of action can need another
    // movie; onCheckNeedLoadBodyAction repeats the lookup for that.
    nId = nBody * 100 + StandardActions::getMDPMovieByAction(m_nAction, false);
  }
  MDPFrameCache* pMovie = onGetBodyMovieByDirectory(nId);
  // A movie that cannot be found leaves the present one in place.
  if (pMovie != nullptr) setBodyMovie(pMovie);
}

MDPFrameCache* BaseActor::onGetBodyMovieByDirectory(int nId) {
  return QZSingleton<QZResourceManager>::get_instance().getMDPMovie("monster", nId);
}

void BaseActor::onCheckNeedLoadBodyAction() {
  onSetBodyMovieIndex(m_nBody);
}

// Swaps the body movie and holds one reference to it. A movie still loading, or null, clears the
// frames and brings in the placeholder; the same movie with frames already set changes nothing.
void BaseActor::setBodyMovie(MDPFrameCache* pMovie) {
  if (m_pBodyAnima == nullptr) return;
  if (pMovie == m_pBodyMovie && m_pBodyAnima->getFrames() != nullptr) return;
  // Retained before the old one is released: both can be the same movie, whose last reference
  // might otherwise go.
  if (pMovie != nullptr) pMovie->retain();
  // Removing the handler first keeps it from being registered twice when the movie is set again
  // during loading.
  bus().unregisterEventHandler(uint32_t(QZ_MDP_LOAD_COMPLETE), &BaseActor::onBodyMovieLoaded, this);
  engine::safeRelease(m_pBodyMovie);
  m_pBodyMovie = pMovie;
  if (pMovie != nullptr && pMovie->getLoadComplete()) {
    if (m_pPlaceholder) detach(m_pPlaceholder);
    m_pBodyAnima->setFrames(pMovie->getFrames());
    m_pBodyAnima->setScale(pMovie->getScaleValue());
    return;
  }
  if (m_pPlaceholder && m_pPlaceholder->getParent() == nullptr) addChild(m_pPlaceholder);
  if (pMovie != nullptr)
    bus().registerEventHandler(uint32_t(QZ_MDP_LOAD_COMPLETE), &BaseActor::onBodyMovieLoaded, this);
  m_pBodyAnima->setFrames(nullptr);
}

void BaseActor::onBodyMovieLoaded(const EVENT*, void* pUserData) {
  // The event's argument is not compared: the actor asks its own movie.
  BaseActor* a = static_cast<BaseActor*>(pUserData);
  // The event may be about another movie. The actor then stays registered and waits for the next
  // one.
  if (a == nullptr || a->m_pBodyMovie == nullptr || !a->m_pBodyMovie->getLoadComplete()) return;
  bus().unregisterEventHandler(uint32_t(QZ_MDP_LOAD_COMPLETE), &BaseActor::onBodyMovieLoaded, a);
  if (a->m_pPlaceholder) detach(a->m_pPlaceholder);
  a->m_bRefreshPending = true;
  if (a->m_pBodyAnima) {
    // Frames and scale are set just as setBodyMovie does for a movie that was ready at once.
    a->m_pBodyAnima->setFrames(a->m_pBodyMovie->getFrames());
    a->m_pBodyAnima->setScale(a->m_pBodyMovie->getScaleValue());
  }
}

// ---- tint, scale, fade ----

void BaseActor::setBodyColor(uint32_t dwColor) {
  if (dwColor == m_dwBodyColor) return;
  m_dwBodyColor = dwColor;
  if (m_pBodyAnima)
    m_pBodyAnima->setColor(dwColor == 0 ? engine::Color3B(255, 255, 255) : rgb(dwColor));
}

// Holds until the next movie is put in place, which sets the body's scale from its own value.
void BaseActor::setBodyScale(float fScale) {
  if (m_pBodyAnima) m_pBodyAnima->setScale(fScale);
  if (m_pBodyShadow) m_pBodyShadow->setScale(fScale);
}

// ---- names ----

void BaseActor::onSpiliterNameStr(const std::string& szName) {
  // Splits at the first backslash: "Wolf\Anna" gives the name "Wolf" and the master "Anna".
  // Without one the master name is cleared, so none is left from before.
  size_t n = szName.find('\\');
  if (n == std::string::npos) {
    m_szCharName = szName;
    m_szMasterName.clear();
  } else {
    m_szCharName = szName.substr(0, n);
    m_szMasterName = szName.substr(n + 1);
  }
}

std::string BaseActor::getShowName() const {
  if (m_nRace == 9) return std::string();
  // With the names "Wolf" and "Anna" this shows "Wolf(Anna)".
  if (m_nRace == 4 && !m_szMasterName.empty()) return m_szCharName + "(" + m_szMasterName + ")";
  return m_szCharName;
}

void BaseActor::nameChanged() {
  const bool bShowOthers = g_pCoreApp == nullptr || g_pCoreApp->getShowName();
  if (!bShowOthers && isActor() && !m_nMainActor) return;
  // A pending time is not pushed back, so several changes within 500 lead to one update, and
  // steady changes cannot hold it off.
  if (m_dwNameChangeTime == 0) m_dwNameChangeTime = getTime() + 500;
}

void BaseActor::delayForNameChanged() {
  m_dwNameChangeTime = 0;
  // A hidden label keeps its old text; setNameShow asks for a new update when it shows the label.
  if (m_pNameLabel && m_pNameLabel->isVisible()) {
    m_pNameLabel->setColor(rgb(m_dwNameColor));
    m_pNameLabel->setString(getShowName().c_str());
  }
  onUpdateNameOffset();
}

// Unlike setNameVisible, this also handles the text: showing schedules a refresh, and hiding
// empties the label of monsters and other players' actors.
void BaseActor::setNameShow(bool bShow) {
  if (m_pNameLabel == nullptr) return;
  m_pNameLabel->setVisible(bShow);
  if (bShow)
    nameChanged();
  else if (isMonster() || (isActor() && !m_nMainActor))
    m_pNameLabel->setString("");
}

void BaseActor::setNameVisible(bool bVisible) {
  if (m_pNameLabel) m_pNameLabel->setVisible(bVisible);
}

void BaseActor::onUpdateNameOffset() {
  if (m_pNameLabel == nullptr) return;
  float y = 130;
  const bool bBar = m_pHPBar != nullptr && m_pHPBar->isVisible();
  if (bBar) {
    y = 133;
    m_pHPBar->setPositionY(133);
  }
  const float fBar = bBar ? m_pHPBar->getContentSize().height : 0;
  // The label is placed by its centre, hence half its height. With a label of 20 and a bar of 8
  // that is 133 + 10 + 8 + 5 = 156; without a bar, 130 + 10 + 5 = 145.
  m_pNameLabel->setPositionY(float(int(y + m_pNameLabel->getContentSize().height / 2 + fBar + 5)));
}

void BaseActor::setShowModel(bool bShow) {
  // NPCs and monsters cannot be hidden this way, and their flag stays as it was.
  if (!bShow && (isNPC() || isMonster())) return;
  m_bShowModel = bShow;
  setVisible(bShow);
}

void BaseActor::doSayMessage(int nKind, const char* szText, int nValue1, int nValue2, int nValue3) {
  (void)nKind;
  (void)nValue1;
  (void)nValue2;
  (void)nValue3;
  engine::LuaStack* pStack = engine::LuaEngine::defaultEngine()->getLuaStack();
  lua_State* L = pStack ? pStack->getLuaState() : nullptr;
  // Three slots are needed at once: the table, the function and the text.
  if (L == nullptr || !lua_checkstack(L, 3)) return;
  const int top = lua_gettop(L);
  lua_getglobal(L, "QZFloatMsg");
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "show");
    lua_pushstring(L, szText ? szText : "");
    lua_pcall(L, 1, 0, 0);  // a failing call is ignored
  }
  // Drops whatever is left, be it the table, a value that is no table or an error message, so the
  // stack is as deep as before.
  lua_settop(L, top);
}

// ---- skill effects ----

BaseMagicEffect* BaseActor::addSkillEffect(MDPFrameCache* pCache, uint16_t wEffectId,
                                           uint8_t btMode, uint32_t dwParam) {
  // Mode 1 plays a chop on the body, 2 and 4 a plain effect, 5 and 6 a cycling one. Null is also
  // the answer for a chop that was added, so callers cannot take it for failure.
  if (!isVisible()) return nullptr;
  BaseMagicEffect* pEffect = nullptr;
  switch (btMode) {
    case 1: {
      if (m_nCurrAttackSpeed == 0) m_nCurrAttackSpeed = m_nHitSpeed;
      int d = getDirection();
      // Directions 5 to 7 are mirrored onto 3 to 1, so 6 counts as 2. Row 0 then serves 0 and 1,
      // row 1 the rest, unless the action has just one direction.
      if (d > 4) d = 8 - d;
      uint8_t row = d <= 1 || m_bCurrActOneDir ? 0 : 1;
      ChopMagicEffect* pChop =
          ChopMagicEffect::createChopEffect(pCache, row, uint32_t(m_nCurrAttackSpeed));
      if (pChop == nullptr || m_pBodyRoot == nullptr) return nullptr;
      m_pBodyRoot->addChild(pChop, 10);
      m_pChopEffects->addObject(pChop);
      return nullptr;
    }
    case 2:
    case 4:
      pEffect = BaseMagicEffect::createWithEffect(wEffectId, pCache, 0, 0, dwParam);
      break;
    case 5:
    case 6:
      pEffect = CycleMagicEffect::createCycleEffect(wEffectId, pCache, 0, 0, dwParam);
      break;
    default:
      return nullptr;
  }
  if (pEffect == nullptr) return nullptr;
  // Mode 5 is left on the map where the actor stands now and does not follow it; the other modes
  // become children and move along.
  if (btMode == 5) {
    pEffect->setPosition(getPosition());
    GameMap::shareInstance()->addUnderObject(pEffect);
    m_pGroundEffects->addObject(pEffect);
  } else {
    addChild(pEffect, int(getChildrenCount()));
    m_pAttachedEffects->addObject(pEffect);
  }
  return pEffect;
}

BaseMagicEffect* BaseActor::addSkillEffectByID(int nEffectId, int nMode, int nParam) {
  // The player's effect setting is checked here and not in addSkillEffect, so a direct call there
  // ignores it.
  if (!isVisible() || !showSkillEffects()) return nullptr;
  MDPFrameCache* pCache =
      QZSingleton<QZResourceManager>::get_instance().getMDPMovie("skilleffect", nEffectId);
  if (pCache == nullptr) return nullptr;
  return addSkillEffect(pCache, uint16_t(nEffectId), uint8_t(nMode), uint32_t(nParam));
}

// Chop effects are not searched; they end by themselves in updateEffects.
int BaseActor::removeSkillEffectByID(int nEffectId) {
  return stopById(m_pAttachedEffects, nEffectId) + stopById(m_pGroundEffects, nEffectId);
}

bool BaseActor::IsExistEffectByID(int nEffectId) const {
  return runningById(m_pAttachedEffects, nEffectId) || runningById(m_pGroundEffects, nEffectId);
}

void BaseActor::updateEffects(uint32_t nNow) {
  tickEffects(m_pAttachedEffects, nNow);
  tickEffects(m_pGroundEffects, nNow);
  if (m_pBodyAnima == nullptr) return;
  // Chops follow the body's frame: a body at frame 43 of an action starting at 40 gives offset 3.
  int nOffset = m_pBodyAnima->getFrameIndex() - m_pBodyAnima->getFrameStart();
  if (nOffset < 0) nOffset = 0;
  for (unsigned i = 0; i < m_pChopEffects->count();) {
    ChopMagicEffect* c = static_cast<ChopMagicEffect*>(m_pChopEffects->objectAtIndex(i));
    // Past its time, or the body action restarted under it.
    if (c->getEndTime() < nNow || c->getLastFrameIndex() > nOffset) {
      detach(c);
      m_pChopEffects->removeObjectAtIndex(i);
      continue;
    }
    // A chop with fewer frames than the body's action stays on its last shown frame until its end
    // time.
    if (c->getFrameCount() > nOffset) c->setFrameIndex(nOffset);
    ++i;
  }
}

// ---- touch ----

bool BaseActor::onIsTouchSelf(engine::Touch* pTouch) {
  if (pTouch == nullptr) return false;
  engine::Sprite* pShown = m_pBodyAnima;
  engine::Rect rect;
  if (m_pBodyAnima != nullptr && m_pBodyAnima->getTexture() != nullptr) {
    const engine::Size& size = m_pBodyAnima->getContentSize();
    // A texture without a size cannot be hit, so the placeholder's size stands in, still measured
    // from the body's anchor.
    if (size.width == 0 || size.height == 0) {
      if (m_pPlaceholder == nullptr) return false;
      const engine::Point& a = m_pPlaceholder->getAnchorPointInPoints();
      const engine::Size& p = m_pPlaceholder->getContentSize();
      rect = engine::Rect(float(int(-a.x)), float(int(-a.y)), float(int(p.width)),
                          float(int(p.height)));
    } else {
      rect = frameRect(m_pBodyAnima);
    }
  } else {
    if (m_pPlaceholder == nullptr) return false;
    pShown = m_pPlaceholder;
    rect = frameRect(m_pPlaceholder);
  }
  // The point is converted by the node the rectangle was built for. A rectangle for an anchor of
  // (30, 10) starts at (-30, -10), with the anchor as origin.
  return rect.containsPoint(pShown->convertTouchToNodeSpaceAR(pTouch));
}
