/*
 * Builds the whole bubble in the constructor and afterwards only flips which of its two icons is
 * visible. The icons sit at the same point and are found again by child tag, so a state change
 * simply passes over an icon that was never added.
 */
#include "qzgame/app/QZGameRichVoiceSprite.h"

#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzgui/label/QZLabel.h"

namespace {

engine::SpriteFrame* uiFrame(const char* name) {
  return QZUISpriteFrameCache::getInstance()->spriteFrameByName(name);
}

void addIcon(engine::Node* bubble, const char* frameName, int tag, bool visible) {
  engine::SpriteFrame* frame = uiFrame(frameName);
  if (!frame) return;
  engine::Sprite* icon = engine::Sprite::createWithSpriteFrame(frame);
  if (!icon) return;
  icon->setPosition(engine::Point(24, 14));
  icon->setVisible(visible);
  bubble->addChild(icon, 0, tag);
}

}  // namespace

QZGameRichVoiceSprite::QZGameRichVoiceSprite(const char* text) {
  engine::SpriteFrame* background = uiFrame("ui/common_x_new/voicebg.png");
  // A missing frame falls back to an empty sprite, so the icons and the caption still have an
  // initialised parent.
  if (!background || !initWithSpriteFrame(background)) init();
  // The bubble's own tag, as its parent sees it. It cannot clash with the icon of tag 1, since
  // getChildByTag searches only this node's children.
  setTag(1);
  addIcon(this, "ui/common_x_new/voicebg1.png", 1, true);
  addIcon(this, "ui/common_x_new/voicebg2.png", 2, false);
  if (QZGUI::QZLabel* caption = QZGUI::QZLabel::create(text ? text : "", nullptr)) {
    caption->setPosition(engine::Point(46, 4));
    caption->setColor(engine::Color3B(128, 128, 128));
    addChild(caption);
  }
}

QZGameRichVoiceSprite::~QZGameRichVoiceSprite() = default;

QZGameRichVoiceSprite* QZGameRichVoiceSprite::create(const char* text) {
  QZGameRichVoiceSprite* bubble = new QZGameRichVoiceSprite(text);
  bubble->autorelease();
  return bubble;
}

void QZGameRichVoiceSprite::showState(bool playing) {
  if (engine::Node* stopped = getChildByTag(1)) stopped->setVisible(!playing);
  if (engine::Node* shown = getChildByTag(2)) shown->setVisible(playing);
  m_bPlaying = playing;
}

void QZGameRichVoiceSprite::setPlayState() {
  showState(true);
}

void QZGameRichVoiceSprite::setStopState() {
  showState(false);
}
