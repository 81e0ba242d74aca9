// The look of the base actor: body movie, attached effects, names, tints
// and touch. Their rules come with the look code; until then these change
// nothing.
#include "qzgame/actor/BaseActor.h"

void BaseActor::setNameShow(bool bShow) {
  (void)bShow;
}

void BaseActor::setShowModel(bool bShow) {
  m_bShowModel = bShow;
}

bool BaseActor::onIsTouchSelf(engine::Touch* pTouch) {
  return MapMoveObject::onIsTouchSelf(pTouch);
}

void BaseActor::onSetBodyMovieIndex(int nBody) {
  (void)nBody;
}

MDPFrameCache* BaseActor::onGetBodyMovieByDirectory(int nId) {
  (void)nId;
  return nullptr;
}

void BaseActor::onCheckNeedLoadBodyAction() {}

void BaseActor::onBodyMovieLoaded(const EVENT* pEvent, void* pUserData) {
  (void)pEvent;
  (void)pUserData;
}

void BaseActor::onSpiliterNameStr(const std::string& szName) {
  (void)szName;
}

void BaseActor::nameChanged() {}

void BaseActor::delayForNameChanged() {
  m_dwNameChangeTime = 0;
}

void BaseActor::onUpdateNameOffset() {}

void BaseActor::setBodyColor(uint32_t dwColor) {
  m_dwBodyColor = dwColor;
}

void BaseActor::addSkillEffectByID(int nEffectId, int nMode, int nParam) {
  (void)nEffectId;
  (void)nMode;
  (void)nParam;
}

void BaseActor::updateEffects(uint32_t nNow) {
  (void)nNow;
}
