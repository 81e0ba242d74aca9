// What the game script module's package includes: the headers of the
// classes it binds and the members the binding computes or writes by hand.
#pragma once

#include "common/base/time_help.h"
#include "common/log/QZLog.h"
#include "platform/engine/Array.h"
#include "platform/engine/Dictionary.h"
#include "platform/engine/String.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/Texture2D.h"
#include "qzcore/cbp/qzCbpReader.h"
#include "qzcore/core/ITaskContext.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzcore/loader/qzHttpLoader.h"
#include "qzcore/core/qzGameSounds.h"
#include "qzcore/core/qzResourceManager.h"
#include "qzcore/loader/MDPFrameCache.h"
#include "qzcore/loader/MDPPacket.h"
#include "qzcore/loader/QZSprite.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzcore/mdp/ActionCommand.h"
#include "qzcore/mdp/MDPMovie.h"
#include "qzcore/mdp/qzMDPAnimation.h"
#include "platform/share/ShareSDK.h"
#include "platform/share/ShareSDKTypes.h"
#include "qzgame/app/QZDeviceServices.h"
#include "qzgame/app/QZGameApp.h"
#include "qzgame/app/QZGameConstants.h"
#include "qzgame/app/QZScriptUtils.h"
#include "qzgame/app/QZXmlToLua.h"
#include "qzgame/bindings/GameAppMembers.h"
#include "qzgame/bindings/GameCombatMembers.h"
#include "qzgame/bindings/GameGlobalMembers.h"
#include "qzgame/bindings/GameMapMembers.h"
#include "qzgame/bindings/GameStreamMembers.h"
#include "qzgame/bindings/GameActorMembers.h"
#include "qznet/QZNetParser.h"
#include "platform/engine/ScriptBinding.h"
#include "qzgui/base/QZWidget.h"

// The resource manager the scripts reach, the one QZSingleton holds.
inline QZResourceManager* qzResourceManager() {
  return &QZSingleton<QZResourceManager>::get_instance();
}
