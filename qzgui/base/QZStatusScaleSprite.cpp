/*
 * Redraws one nine-slice sprite with another description when the display state changes, instead
 * of switching between child nodes. m_pInfos is indexed by state and holds a reference to each
 * description. The info setters and setDisplayState both lead to invalidataDisplayState, which
 * picks an entry and passes it to setNineSpriteInfo.
 */
#include "qzgui/base/QZStatusScaleSprite.h"

#include "qzgui/base/QZ9SpriteInfo.h"

namespace QZGUI {

QZStatusScaleSprite* QZStatusScaleSprite::create(QZ9SpriteInfo* up, QZ9SpriteInfo* selected,
                                                 QZ9SpriteInfo* disabled, QZ9SpriteInfo* down) {
  QZStatusScaleSprite* sprite = new QZStatusScaleSprite(up, selected, disabled, down);
  if (!sprite->init()) {
    delete sprite;
    return nullptr;
  }
  sprite->autorelease();
  return sprite;
}

QZStatusScaleSprite::QZStatusScaleSprite(QZ9SpriteInfo* up, QZ9SpriteInfo* selected,
                                         QZ9SpriteInfo* disabled, QZ9SpriteInfo* down)
    : m_nDisplayState(-1), m_pInfos{} {
  // The state is -1 while the slots fill, so none of these setters refreshes; setDisplayState(0)
  // below then refreshes once, with all four in place.
  setUpInfo(up);
  setDownInfo(down);
  setDisabledInfo(disabled);
  setSelectedInfo(selected);
  m_nDisplayState = -1;
  setDisplayState(0);
}

QZStatusScaleSprite::~QZStatusScaleSprite() {
  for (QZ9SpriteInfo*& info : m_pInfos) engine::safeRelease(info);
}

void QZStatusScaleSprite::replaceInfo(int state, QZ9SpriteInfo* info) {
  // Retained before the release, so handing over the description already held cannot destroy it.
  if (info) info->retain();
  engine::safeRelease(m_pInfos[state]);
  m_pInfos[state] = info;
  if (m_nDisplayState == state) invalidataDisplayState();
}

void QZStatusScaleSprite::setUpInfo(QZ9SpriteInfo* info) {
  replaceInfo(0, info);
}

void QZStatusScaleSprite::setDownInfo(QZ9SpriteInfo* info) {
  replaceInfo(1, info);
}

void QZStatusScaleSprite::setDisabledInfo(QZ9SpriteInfo* info) {
  replaceInfo(2, info);
}

void QZStatusScaleSprite::setSelectedInfo(QZ9SpriteInfo* info) {
  replaceInfo(3, info);
}

void QZStatusScaleSprite::setDisplayState(int state) {
  if (state == m_nDisplayState) return;
  m_nDisplayState = state;
  invalidataDisplayState();
}

void QZStatusScaleSprite::invalidataDisplayState() {
  QZ9SpriteInfo* info = m_pInfos[0];
  // State 7, or state 3 with slot 3 empty, keeps the up description; info is null when that is
  // missing too.
  if (m_nDisplayState >= 1 && m_nDisplayState <= 3 && m_pInfos[m_nDisplayState])
    info = m_pInfos[m_nDisplayState];
  setNineSpriteInfo(info);
}

}  // namespace QZGUI
