// Configuration, attack rules and buffs of the base actor. Their rules come
// with the configuration code; until then these change nothing.
#include "qzgame/actor/BaseActor.h"

void BaseActor::OnAttacked(BaseActor* pAttacker) {
  (void)pAttacker;
}

void BaseActor::onChangeDescription(const CharDescription& desc) {
  (void)desc;
}

void BaseActor::onChangePropertys(const QZActorProperty& prop) {
  (void)prop;
}

void BaseActor::OnEntityDeath() {}

void BaseActor::addBuff(QZDynamicBuff* pBuff) {
  (void)pBuff;
}

void BaseActor::removeBuff(int nType, int nGroup) {
  (void)nType;
  (void)nGroup;
}

void BaseActor::removeTypedBuff(int nType) {
  (void)nType;
}

void BaseActor::buffAdded(QZDynamicBuff* pBuff) {
  (void)pBuff;
}

void BaseActor::buffDeleted(QZDynamicBuff* pBuff) {
  (void)pBuff;
}

void BaseActor::onChangeKeyBuffCount(int nCount) {
  (void)nCount;
}

bool BaseActor::onIfSendBuffEvent(QZDynamicBuff* pBuff) {
  (void)pBuff;
  return false;
}
